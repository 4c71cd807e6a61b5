#pragma once
// Wiring a button with exactly one click behaviour, preceded by the click sound. It lives here, not
// with the helpers of util, because the click sound is the sound manager's, a layer above util.
#include <functional>

namespace engine {
class Button;
}

namespace Korvel {

// Removes every click action of the button, then adds soundAction (the shared click sound when it is
// empty) and action, in this order. A null button is ignored.
void SafeOneAddListener(engine::Button& button, std::function<void()> action,
                        std::function<void()> soundAction = {});
void SafeOneAddListener(engine::Button* button, std::function<void()> action,
                        std::function<void()> soundAction = {});
// The click sound of every button of a panel or popup; one action shared by all of them.
const std::function<void()>& DefaultClickSoundAction();

} // namespace Korvel
