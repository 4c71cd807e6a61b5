#pragma once
// One square tile of a row. It moves only along its ground's movement axis (local y for the Up and
// Down grounds, local x for Left and Right) and is in place at coordinate 0 on that axis.
#include "core/Enums.h"
#include "engine/math/Vector.h"
#include "engine/physics/BoxCollider2D.h"
#include "engine/scene/Component.h"
#include "engine/scene/Object.h"
#include "engine/tween/Tween.h"

namespace Korvel::Tumbra {

class Cell : public engine::Component {
    TUMBRA_COMPONENT(Cell)
public:
    engine::Ref<engine::BoxCollider2D> boxCollider2D;

    engine::Vec2 Size() const;

    void SetPosition(float showPos, GroundType groundType);
    void Show(GroundType groundType);
    void Hide(float pos, GroundType groundType);
    // The tween that moves the cell into place (empty for a ground type outside the four).
    engine::Tween ShowAnimation(float duration, GroundType groundType);
    engine::Tween HideAnimation(float pos, float duration, GroundType groundType);

    // Authoring steps: one collider width (x) or height (y), unscaled.
    void LeftMove();
    void RightMove();
    void UpMove();
    void DownMove();

    void RemapReferences(const engine::CloneMap& map) override { map.Apply(boxCollider2D); }

private:
    // A new movement replaces the one still running, so an old hide never switches a shown cell off.
    void StopMoving();
    void Nudge(engine::Vec3 delta);
};

// The local axis along which a ground's cells move: 1 for y, 0 for x, -1 for none.
int CellMovementAxis(GroundType groundType);

} // namespace Korvel::Tumbra
