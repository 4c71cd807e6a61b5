#pragma once
// Builds, in the game's style, the screens around the services: the settings popup (both variants)
// and the store prompt under a popup controller's holder, and the advertisement and consent screens
// on canvases of their own above everything.
#include <string>

#include "ui/ConsentFormScreen.h"
#include "ui/HouseAdsScreen.h"
#include "ui/SettingPopUp.h"
#include "ui/StorePopup.h"

namespace engine {
class Transform;
}

namespace Korvel::Tumbra {

class ToastMessage;

// name: Key::Popup::Setting or Key::Popup::SettingPopup_GDPR; both have the privacy options button,
// shown while the consent service offers its form.
SettingPopUp& AddSettingPopup(engine::Transform& holder, const std::string& name, ToastMessage* toast);
StorePopup& AddStorePopup(engine::Transform& holder, const std::string& storeURL);
HouseAdsScreen& BuildHouseAdsScreen();
ConsentFormScreen& BuildConsentFormScreen();

} // namespace Korvel::Tumbra
