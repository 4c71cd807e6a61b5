/*
 * Moves a tile in and out of its row by changing one local coordinate. Placements and slides first
 * ask CellMovementAxis which coordinate that is, then kill the running tween, so the latest call
 * decides where the tile ends. Show and Hide jump there at once, while the animated forms return
 * the tween to the caller.
 */
#include "course/Cell.h"

#include "engine/scene/GameObject.h"
#include "engine/tween/TransformTweens.h"

namespace Korvel::Tumbra {

int CellMovementAxis(GroundType groundType) {
    switch (groundType) {
    case GroundType::Up:
    case GroundType::Down:
        return 1;
    case GroundType::Left:
    case GroundType::Right:
        return 0;
    }
    // Reached by a value outside the four; callers take a negative axis as "do not move".
    return -1;
}

namespace {
engine::Vec3 WithAxis(engine::Vec3 p, int axis, float value) {
    (axis == 0 ? p.x : p.y) = value;
    return p;
}
} // namespace

engine::Vec2 Cell::Size() const {
    return boxCollider2D ? boxCollider2D->size() : engine::Vec2{};
}

void Cell::StopMoving() {
    engine::Tweens::Kill(&transform());
}

void Cell::SetPosition(float showPos, GroundType groundType) {
    int axis = CellMovementAxis(groundType);
    if (axis < 0) return;
    StopMoving();
    transform().SetLocalPosition(WithAxis(transform().localPosition(), axis, showPos));
}

void Cell::Show(GroundType groundType) {
    SetPosition(0, groundType);
    gameObject().SetActive(true);
}

void Cell::Hide(float pos, GroundType groundType) {
    SetPosition(pos, groundType);
    gameObject().SetActive(false);
}

engine::Tween Cell::ShowAnimation(float duration, GroundType groundType) {
    int axis = CellMovementAxis(groundType);
    // Done before the axis test, so a tile of an unknown ground type still appears, just without a
    // tween.
    gameObject().SetActive(true);
    if (axis < 0) return {};
    StopMoving();
    return axis == 0 ? engine::DOLocalMoveX(transform(), 0, duration)
                     : engine::DOLocalMoveY(transform(), 0, duration);
}

// With pos 3 a Right tile slides to x = 3, a Left one to x = -3, and Up and Down tiles to y = -3.
// Hide applies no such sign change and uses pos as given.
engine::Tween Cell::HideAnimation(float pos, float duration, GroundType groundType) {
    int axis = CellMovementAxis(groundType);
    if (axis < 0) return {};
    // The Right ground's cells leave toward +pos, the other three toward -pos.
    float target = groundType == GroundType::Right ? pos : -pos;
    StopMoving();
    engine::Tween tween = axis == 0 ? engine::DOLocalMoveX(transform(), target, duration)
                                    : engine::DOLocalMoveY(transform(), target, duration);
    // The callback runs after this method has returned, so it holds a Ref that it can test instead
    // of a bare this.
    engine::Ref<engine::GameObject> self(&gameObject());
    tween.OnComplete([self] {
        if (self) self->SetActive(false);
    });
    return tween;
}

void Cell::Nudge(engine::Vec3 delta) {
    transform().SetLocalPosition(transform().localPosition() + delta);
}

void Cell::LeftMove() {
    Nudge({-Size().x, 0, 0});
}
void Cell::RightMove() {
    Nudge({Size().x, 0, 0});
}
void Cell::UpMove() {
    Nudge({0, Size().y, 0});
}
void Cell::DownMove() {
    Nudge({0, -Size().y, 0});
}

} // namespace Korvel::Tumbra
