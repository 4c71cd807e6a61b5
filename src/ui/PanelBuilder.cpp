/*
 * Creates the bare objects of panels and of the panel manager, inactive while they are being put
 * together.
 */
#include "ui/PanelBuilder.h"

#include "engine/anim/Animator.h"
#include "engine/ui/Button.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/RectTransform.h"
#include "ui/UIBuilder.h"

namespace Korvel::Tumbra {

engine::GameObject& BuildPanelObject(const std::string& name, engine::Transform& parent,
                                     PanelBeginAnimationType beginType) {
    engine::RectTransform& rt = UIBuilder::CreateStretched(name, parent);
    engine::GameObject& go = rt.gameObject();
    // Turned off before components are added, so a panel does not wake until its builder has
    // finished the content and activates it.
    go.SetActive(false);
    go.AddComponent<engine::CanvasGroup>();
    if (beginType == PanelBeginAnimationType::Animator) go.AddComponent<engine::Animator>("anim/Panel");
    return go;
}

UIManager& BuildUIManager(engine::Transform* parent, engine::Button* testButton) {
    engine::GameObject& go = engine::GameObject::Create("UIManager", parent);
    // Kept inactive until testButton is set, so the manager already has it when it wakes.
    go.SetActive(false);
    auto& manager = go.AddComponent<UIManager>();
    manager.testButton = testButton;
    go.SetActive(true);
    return manager;
}

} // namespace Korvel::Tumbra
