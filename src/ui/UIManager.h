#pragma once
// The game scene's one manager of panels: opens and closes them by type (a panel matches when it is
// of the type or derived from it; the first in scene order wins) and remembers which it opened.
#include <any>
#include <functional>
#include <string>
#include <typeinfo>
#include <vector>

#include "engine/scene/Component.h"
#include "engine/scene/Object.h"
#include "ui/BasePanel.h"

namespace engine {
class Button;
}

namespace Korvel::Tumbra {

class UIManager : public engine::Component {
    TUMBRA_COMPONENT(UIManager)
public:
    UIManager() = default;
    UIManager(const UIManager& o) : engine::Component(o), testButton(o.testButton) {}

    // The debug button that opens the tuning panel; set in the scene.
    engine::Ref<engine::Button> testButton;

    // Every panel of the loaded scenes, inactive ones included, taken at the first query that finds
    // the list empty and kept afterwards.
    const std::vector<engine::Ref<BasePanel>>& UIPanelList();

    template <class T> T* OpenPanel(const std::any& data = {}, std::function<void()> done = {}) {
        return dynamic_cast<T*>(OpenFound(FindPanel<T>(), typeid(T), data, std::move(done)));
    }
    template <class T> void ClosePanel(std::function<void()> done = {}) {
        CloseFound(FindPanel<T>(), typeid(T), std::move(done));
    }
    template <class T> T* GetPanel() { return dynamic_cast<T*>(FindPanel<T>()); }
    template <class T> bool HasPanel() { return FindPanel<T>() != nullptr; }
    template <class T> bool IsOpenedPanel() const {
        for (const auto& panel : openedPanelList)
            if (dynamic_cast<T*>(panel.Get())) return true;
        return false;
    }
    void CloseAllPanel();

    // The debug button's action: the first panel whose class is named so (the tuning panel lives in a
    // later part of the interface, so it is found by name).
    BasePanel* OpenPanelByTypeName(const std::string& typeName);
    const std::vector<engine::Ref<BasePanel>>& OpenedPanelList() const { return openedPanelList; }

    void Awake() override;

private:
    template <class T> BasePanel* FindPanel() {
        for (const auto& panel : UIPanelList())
            if (dynamic_cast<T*>(panel.Get())) return panel.Get();
        return nullptr;
    }
    BasePanel* OpenFound(BasePanel* panel, const std::type_info& type, const std::any& data,
                         std::function<void()> done);
    void CloseFound(BasePanel* panel, const std::type_info& type, std::function<void()> done);
    bool IsInOpenedList(const BasePanel* panel) const;
    void RemoveFromOpenedList(const BasePanel* panel);

    std::vector<engine::Ref<BasePanel>> uiPanelList;
    std::vector<engine::Ref<BasePanel>> openedPanelList;
};

// The class name without its namespaces ("Korvel::Tumbra::MainPanel" -> "MainPanel").
std::string ShortTypeName(const std::type_info& type);

} // namespace Korvel::Tumbra
