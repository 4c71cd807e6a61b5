#pragma once
// Builds the popups that frame a run, under a popup controller's holder (inside the addPopups step
// of BuildPopupController), in the game's style.
#include <string>

#include "ui/ResultPopup.h"
#include "ui/TitlePopup.h"

namespace engine {
class Transform;
}

namespace Korvel::Tumbra {

TitlePopup& AddTitlePopup(engine::Transform& holder);
// shareURL: the store page's web address that the share button hands out.
ResultPopup& AddResultPopup(engine::Transform& holder, const std::string& shareURL);

} // namespace Korvel::Tumbra
