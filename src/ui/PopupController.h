#pragma once
// Holds the popups placed below it, opens them by name with named parameters, keeps the open ones on
// a stack (the newest drawn over the rest) and reports a popup that closes while another is above it.
// One controller lives with the app (isGlobal: the loading screen), one in the game scene.
#include <any>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "engine/scene/Component.h"
#include "engine/scene/Object.h"
#include "ui/PopUp.h"

namespace Korvel::Tumbra {

class PopupController : public engine::Component {
    TUMBRA_COMPONENT(PopupController)
public:
    using ValuePairs = std::vector<std::pair<std::string, std::any>>;

    PopupController() = default;
    // A copy collects the popups of its own hierarchy when it is created.
    PopupController(const PopupController& o)
        : engine::Component(o), isGlobal(o.isGlobal), settingPopup(o.settingPopup) {}

    bool isGlobal = false;
    engine::Ref<PopUp> settingPopup;

    void OpenPopUp(const std::string& popUpName, const ValuePairs& valuePairs = {});
    PopUp* GetPopUp(const std::string& popUpType) const;
    bool ClosePopUp();
    void ClosePopupAll();
    PopUp* TopActivePopup() const;
    bool IsGlobal() const { return isGlobal; }
    // Bottom first.
    std::vector<PopUp*> OpenedPopups() const;

    void Awake() override;
    void RemapReferences(const engine::CloneMap& map) override { map.Apply(settingPopup); }

    // The error line for a popup that closes while another is on top.
    static std::string OutOfOrderCloseText(const std::string& closing, const std::string& top);

private:
    void OnOpenedPopup(PopUp& popup);
    void OnClosedPopup(PopUp& popup);

    std::unordered_map<std::string, engine::Ref<PopUp>> popupDictionary;
    std::vector<engine::Ref<PopUp>> openedPopupStack; // back() is the top
};

} // namespace Korvel::Tumbra
