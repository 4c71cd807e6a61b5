#pragma once
// The trigger in a gap of a stage: a runner that falls into it dies. Switched off while the gap's
// bridge is out.
#include "engine/physics/BoxCollider2D.h"
#include "engine/scene/Component.h"

namespace Korvel::Tumbra {

class DeadZone : public engine::Component {
    TUMBRA_COMPONENT(DeadZone)
public:
    engine::Ref<engine::BoxCollider2D> _boxCollider2D;

    void SetColliderSizeAndOffset(engine::Vec2 size, engine::Vec2 offset);
    void OnTriggerEnter2D(engine::Collider2D& other) override;
    void RemapReferences(const engine::CloneMap& map) override { map.Apply(_boxCollider2D); }
};

} // namespace Korvel::Tumbra
