#pragma once
// The prompt shown when the installed game is older than the published minimum: its one button
// opens the game's store page and quits.
#include <string>

#include "engine/scene/Object.h"
#include "ui/PopUp.h"

namespace engine {
class Button;
}

namespace Korvel::Tumbra {

class StorePopup : public PopUp {
    TUMBRA_COMPONENT(StorePopup)
public:
    StorePopup() = default;
    StorePopup(const StorePopup& o) : PopUp(o), confirmButton(o.confirmButton), storeURL(o.storeURL) {}

    engine::Ref<engine::Button> confirmButton;
    // The store application's link to the game (a deployment setting).
    std::string storeURL;

    void OpenPopUp(const PopupValues* values = nullptr) override;
    void RemapReferences(const engine::CloneMap& map) override;
};

} // namespace Korvel::Tumbra
