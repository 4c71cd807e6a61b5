/*
 * Points the popup's button at the store link each time the popup opens, and remaps the button
 * reference when the popup is cloned.
 */
#include "ui/StorePopup.h"

#include "engine/app/Application.h"
#include "engine/ui/Button.h"

namespace Korvel::Tumbra {

void StorePopup::RemapReferences(const engine::CloneMap& map) {
    PopUp::RemapReferences(map);
    map.Apply(confirmButton);
}

void StorePopup::OpenPopUp(const PopupValues* values) {
    PopUp::OpenPopUp(values);
    engine::Button* button = confirmButton.Get();
    if (!button) return;
    // A second opening must not leave two handlers on the button.
    button->onClick.RemoveAllListeners();
    button->onClick.AddListener([url = storeURL] {
        engine::Application::OpenURL(url);
        engine::Application::Quit();
    });
}

} // namespace Korvel::Tumbra
