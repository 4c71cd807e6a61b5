/*
 * Fades a full-screen cover in and out through its canvas group and reports when each fade has
 * ended. Opening activates the object and raises the alpha to 1; closing lowers it to 0 and then
 * deactivates the object. With no group both happen at once, and the callbacks still run.
 */
#include "ui/LoadingPopup.h"

#include "engine/log/Log.h"
#include "engine/scene/GameObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "engine/ui/UITweens.h"

namespace Korvel::Tumbra {

float LoadingPopup::FadeTime(const PopupValues* values) {
    if (!values || values->empty()) return DefaultFadeTime;
    auto it = values->find("duration");
    if (it == values->end()) return DefaultFadeTime;
    // The pointer form of any_cast gives null on a type mismatch instead of throwing, and it does
    // not convert: 0.5f is taken, while 0.5 (a double) or 1 (an int) ends in the default.
    if (const float* seconds = std::any_cast<float>(&it->second)) return *seconds;
    // A caller's mistake must not leave the screen covered or uncovered for ever.
    engine::Log::Error(std::string("Loading popup: \"duration\" is not a single-precision number (") +
                       it->second.type().name() + "); using 0.2 s");
    return DefaultFadeTime;
}

void LoadingPopup::Init() {
    if (isInit) return;
    isInit = true;
    if (engine::CanvasGroup* group = popUpCanvasGroup.Get()) group->alpha = 0;
    gameObject().SetActive(false);
}

void LoadingPopup::OpenPopUp(const PopupValues* values) {
    if (IsOpen()) return;
    const float fadeTime = FadeTime(values);
    engine::CanvasGroup* group = popUpCanvasGroup.Get();
    // Cleared before activation, so the cover cannot flash up at its old opacity.
    if (group) group->alpha = 0;
    gameObject().SetActive(true);
    if (!group) {
        InvokeOnOpened();
        return;
    }
    engine::DOFade(*group, 1.0f, fadeTime).OnComplete([this] { InvokeOnOpened(); });
}

void LoadingPopup::ClosePopUp(const PopupValues* values) {
    if (!IsOpen() || closeSequence.IsActive()) return;
    const float fadeTime = FadeTime(values);
    engine::CanvasGroup* group = popUpCanvasGroup.Get();
    auto finish = [this] {
        // Deactivated first, so the closed callbacks find the cover already gone.
        gameObject().SetActive(false);
        InvokeOnClosed();
    };
    if (!group) {
        finish();
        return;
    }
    group->alpha = 1;
    closeSequence = engine::DOFade(*group, 0.0f, fadeTime).OnComplete(finish);
}

} // namespace Korvel::Tumbra
