/*
 * Chooses the settings variant at the moment of the press and opens it through the popup
 * controller, if there is one.
 */
#include "ui/SettingButton.h"

#include "core/GlobalManagerTable.h"
#include "core/ManagerTable.h"
#include "services/GDPRManager.h"
#include "ui/KeyPopup.h"
#include "ui/PopupController.h"

namespace Korvel::Tumbra {

// A missing consent manager counts as no form and gives the plain settings.
const char* SettingButton::PopupName() {
    const GDPRManager* consent = GlobalManagerTable::GDPRManager();
    return consent && consent->CanOpenPrivacyOptionForm() ? Key::Popup::SettingPopup_GDPR
                                                          : Key::Popup::Setting;
}

void SettingButton::Start() {
    engine::Button::Start();
    onClick.AddListener([] {
        if (PopupController* popups = ManagerTable::PopupController()) popups->OpenPopUp(PopupName());
    });
}

} // namespace Korvel::Tumbra
