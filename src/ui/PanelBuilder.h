#pragma once
// Builds panels and the panel manager from code: a panel is a full-canvas element whose group takes
// the opacity of its entry animation (data/anim/Panel), inactive until opened.
#include <string>

#include "engine/scene/GameObject.h"
#include "ui/BasePanel.h"
#include "ui/PanelBeginAnimationType.h"
#include "ui/UIManager.h"

namespace engine {
class Button;
}

namespace Korvel::Tumbra {

// The panel's object, stretched over parent and inactive, with its group and (for the Animator
// begin type) the shared entry animation. Content goes under the returned object.
engine::GameObject& BuildPanelObject(const std::string& name, engine::Transform& parent,
                                     PanelBeginAnimationType beginType);

template <class T>
T& BuildPanel(const std::string& name, engine::Transform& parent,
              PanelBeginAnimationType beginType = PanelBeginAnimationType::Animator) {
    engine::GameObject& go = BuildPanelObject(name, parent, beginType);
    T& panel = go.AddComponent<T>();
    panel.panelBeginAnimationType = beginType;
    return panel;
}

// The scene's manager; the debug button (may be null) opens the tuning panel.
UIManager& BuildUIManager(engine::Transform* parent, engine::Button* testButton);

} // namespace Korvel::Tumbra
