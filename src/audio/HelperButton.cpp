/*
 * Wires buttons so that a click runs a sound first and then an action, with the pointer overload
 * forwarding to the reference one.
 */
#include "audio/HelperButton.h"

#include "audio/GlobalSoundManager.h"
#include "audio/KeySound.h"
#include "core/GlobalManagerTable.h"
#include "engine/ui/Button.h"
#include "engine/ui/CanvasScaler.h"
#include "engine/ui/RectTransform.h"

namespace Korvel {

// The lambda captures nothing and looks the manager up at each click, so a button wired before the
// manager exists still gets its sound later.
const std::function<void()>& DefaultClickSoundAction() {
    static const std::function<void()> action = [] {
        // Screens may be shown before the sound manager exists (tests, a failed boot): stay silent.
        if (GlobalSoundManager* sound = GlobalManagerTable::SoundManager())
            sound->PlaySFX(Key::Sound::Common_ClickButton, 1.0f, false, 1.0f);
    };
    return action;
}

void SafeOneAddListener(engine::Button& button, std::function<void()> action,
                        std::function<void()> soundAction) {
    button.onClick.RemoveAllListeners();
    button.onClick.AddListener(soundAction ? std::move(soundAction) : DefaultClickSoundAction());
    // An empty action is left out, since calling an empty std::function throws.
    if (action) button.onClick.AddListener(std::move(action));
}

void SafeOneAddListener(engine::Button* button, std::function<void()> action,
                        std::function<void()> soundAction) {
    if (button) SafeOneAddListener(*button, std::move(action), std::move(soundAction));
}

} // namespace Korvel
