#pragma once
// Press feedback of a control: it shrinks a little while pressed and springs back when the press is
// released on it, leaves it, or turns into a drag of more than 1 % of the screen width.
#include "engine/math/Vector.h"
#include "engine/scene/Component.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Object.h"
#include "engine/ui/EventHandlers.h"

namespace Korvel::Tumbra {

class ControlScaleOnClick : public engine::Component,
                            public engine::IPointerDownHandler,
                            public engine::IPointerExitHandler,
                            public engine::IPointerClickHandler {
    TUMBRA_COMPONENT(ControlScaleOnClick)
public:
    static constexpr float TweenSeconds = 0.1f;

    ControlScaleOnClick() = default;
    ControlScaleOnClick(const ControlScaleOnClick& o)
        : engine::Component(o), punchScale(o.punchScale), targetTrans(o.targetTrans), idleScale(o.idleScale) {
    }

    float punchScale = 0.95f;
    // The transform to scale; the own one when left empty.
    engine::Transform* targetTrans = nullptr;
    // The size at rest; the target's scale at creation when left at zero.
    engine::Vec3 idleScale{};

    // Pointer notices of the control.
    void OnPointerDown(engine::PointerEventData& e) override;
    void OnPointerExit(engine::PointerEventData& e) override;
    void OnPointerClick(engine::PointerEventData& e) override;
    // Not subscribed to release notices (a release off the control is already a leave): runs only
    // when called.
    void OnPointerUp(engine::PointerEventData& e);

    bool IsPointerDown() const { return isPointerDown; }
    float DragCheckAmount() const { return dragCheckAmount; }

    void Awake() override;
    void Update() override;
    void RemapReferences(const engine::CloneMap& map) override;

private:
    engine::Transform* Target() const;
    void SpringBack();

    bool isPointerDown = false;
    engine::Vec3 pointerDownPos{};
    float dragCheckAmount = 0;
    engine::Ref<engine::GameObject> targetObject; // notices the target's destruction
};

} // namespace Korvel::Tumbra
