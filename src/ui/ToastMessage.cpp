/*
 * Runs a toast as a chain: Show fades the group in, its completion calls Hide, and Hide waits out
 * the hold before it fades the group out and deactivates it. With the default duration that is 1.5
 * s in, 2 s held and 1.5 s out, 5 s in all.
 */
#include "ui/ToastMessage.h"

#include "engine/scene/GameObject.h"
#include "engine/tween/Tween.h"
#include "engine/ui/Button.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "engine/ui/UITweens.h"

namespace Korvel::Tumbra {

void ToastMessage::RemapReferences(const engine::CloneMap& map) {
    map.Apply(canvasGroup);
    map.Apply(messageText);
}

void ToastMessage::Show() {
    engine::CanvasGroup* group = canvasGroup.Get();
    if (!group) return;
    // Alpha is zeroed before the object is activated, so the toast does not flash at its previous
    // opacity.
    group->alpha = 0;
    group->gameObject().SetActive(true);
    // The hold delay is bound to the toast, not to the group, so a second Show leaves it running.
    engine::Tweens::Kill(group);
    engine::DOFade(*group, 1.0f, fadeDuration).OnComplete([this] { Hide(); });
}

void ToastMessage::Show(const std::string& message) {
    if (engine::Text* label = messageText.Get()) label->SetText(message);
    Show();
}

void ToastMessage::Hide() {
    engine::Tweens::DelayedCall(
        HoldSeconds,
        [this] {
            engine::CanvasGroup* group = canvasGroup.Get();
            if (!group) return;
            engine::DOFade(*group, 0.0f, fadeDuration).OnComplete([this] {
                if (engine::CanvasGroup* g = canvasGroup.Get()) {
                    g->gameObject().SetActive(false);
                    g->alpha = 0;
                }
            });
        },
        true)
        .SetTarget(*this);
}

} // namespace Korvel::Tumbra
