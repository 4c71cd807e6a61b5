/*
 * Shrinks a target transform on press and tweens it back to its idle scale on exit, click or drag.
 * Awake settles the target, the idle scale and the drag distance; a press then sets a flag that
 * makes Update watch the pointer until SpringBack clears it.
 */
#include "audio/ControlScaleOnClick.h"

#include "engine/input/Input.h"
#include "engine/render/RenderSystem.h"
#include "engine/tween/TransformTweens.h"

namespace Korvel::Tumbra {

namespace {
bool NearlyZero(engine::Vec3 v) {
    // Compares squared lengths: 1e-10 stands for a length of 1e-5.
    return v.SqrMagnitude() < 1e-10f;
}
} // namespace

void ControlScaleOnClick::Awake() {
    // On a screen 1080 wide this gives 10.8.
    dragCheckAmount = engine::Screen::width() * 0.01f;
    if (!targetTrans) targetTrans = &transform();
    targetObject = engine::Ref<engine::GameObject>(&targetTrans->gameObject());
    if (NearlyZero(idleScale)) idleScale = targetTrans->localScale();
}

// A target inside the cloned objects is swapped for its copy; one outside them stays shared with
// the original.
void ControlScaleOnClick::RemapReferences(const engine::CloneMap& map) {
    if (!targetTrans) return;
    if (engine::GameObject* copy = map.Find(&targetTrans->gameObject())) targetTrans = &copy->transform();
}

// The raw pointer can't tell that its object is gone, so the reference is checked first. Before
// Awake this gives null as well.
engine::Transform* ControlScaleOnClick::Target() const {
    return targetObject ? targetTrans : nullptr;
}

void ControlScaleOnClick::OnPointerDown(engine::PointerEventData& e) {
    engine::Transform* target = Target();
    if (!target) return;
    isPointerDown = true;
    pointerDownPos = engine::Vec3(e.position.x, e.position.y, 0);
    // Ends a spring-back still running, which would otherwise write the same scale as the new
    // tween.
    engine::Tweens::Kill(target);
    // Starts from idleScale, not the current scale, so quick repeated presses don't shrink the
    // target further each time.
    engine::DOScale(*target, idleScale * punchScale, TweenSeconds);
}

void ControlScaleOnClick::Update() {
    if (!isPointerDown) return;
    // Press positions are screen coordinates; the input device reports window pixels.
    const engine::Vec2 now = engine::Screen::FromWindow(engine::Input::PointerPosition());
    if (engine::Vec3::Distance(engine::Vec3(now.x, now.y, 0), pointerDownPos) > dragCheckAmount) SpringBack();
}

void ControlScaleOnClick::OnPointerExit(engine::PointerEventData&) {
    SpringBack();
}
void ControlScaleOnClick::OnPointerClick(engine::PointerEventData&) {
    SpringBack();
}
void ControlScaleOnClick::OnPointerUp(engine::PointerEventData&) {
    SpringBack();
}

void ControlScaleOnClick::SpringBack() {
    engine::Transform* target = Target();
    if (!target) return;
    isPointerDown = false;
    engine::Tweens::Kill(target);
    engine::DOScale(*target, idleScale, TweenSeconds);
}

} // namespace Korvel::Tumbra
