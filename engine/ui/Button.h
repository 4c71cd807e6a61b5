#pragma once
// A pressable element: click listeners, an interactable switch (groups above can switch it off
// too), and a pressed and a disabled look as tints on its target graphic.
#include "engine/scene/Object.h"
#include "engine/ui/EventHandlers.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/UIEvent.h"

namespace engine {

class Button : public Component,
               public IPointerDownHandler,
               public IPointerUpHandler,
               public IPointerClickHandler,
               public IPointerEnterHandler,
               public IPointerExitHandler {
    TUMBRA_COMPONENT(Button)
public:
    UIEvent<> onClick;
    bool interactable = true;
    Color normalColor = Color::White();
    Color pressedColor{0.78f, 0.78f, 0.78f, 1};
    Color disabledColor{0.78f, 0.78f, 0.78f, 0.5f};

    // The graphic tinted by the state; the first graphic on the object unless set.
    Graphic* targetGraphic() const;
    void SetTargetGraphic(Graphic* g) { target_ = Ref<Graphic>(g); }
    // Switched on and not switched off by a group above.
    bool IsInteractable() const;
    bool IsPressed() const { return pressed_ && inside_; }

    void OnPointerDown(PointerEventData& e) override;
    void OnPointerUp(PointerEventData& e) override;
    void OnPointerClick(PointerEventData& e) override;
    void OnPointerEnter(PointerEventData& e) override;
    void OnPointerExit(PointerEventData& e) override;
    void LateUpdate() override;
    void OnDisable() override;
    void RemapReferences(const CloneMap& map) override { map.Apply(target_); }

private:
    void ApplyTint();
    Ref<Graphic> target_;
    bool pressed_ = false;
    bool inside_ = false;
};

} // namespace engine
