#pragma once
// Builds the popups that frame a run, under a popup controller's holder (inside the addPopups step
// of BuildPopupController), in the game's style.
#include <optional>
#include <string>

#include "ui/ResultPopup.h"
#include "ui/TitlePopup.h"

namespace engine {
class Transform;
}

namespace Korvel::Tumbra {

TitlePopup& AddTitlePopup(engine::Transform& holder);
class ToastMessage;

// The signed-in player's id; none when nobody is signed in.
std::optional<std::string> SignedInUserId();

// shareURL: the store page's web address that the share button hands out; toast: the notice for a
// share the system refused.
ResultPopup& AddResultPopup(engine::Transform& holder, const std::string& shareURL,
                            ToastMessage* toast = nullptr);

} // namespace Korvel::Tumbra
