#pragma once
// A coin of a coin set: the local runner collects it by touching it.
#include "engine/math/Vector.h"
#include "engine/scene/Component.h"
#include "engine/scene/GameObject.h"

namespace Korvel::Tumbra {

class Coin : public engine::Component {
    TUMBRA_COMPONENT(Coin)
public:
    engine::Ref<engine::GameObject> triggerParticleObj; // the pick-up effect
    engine::Transform* scaler = nullptr;
    engine::Transform* coinImageTransform = nullptr;
    float horizontalMoveOffset = 0;
    float verticalMoveOffset = 0;

    void Spawn(engine::Vec3 spawnPosition);

    // Authoring steps.
    void RightMove();
    void LeftMove();
    void UpMove();
    void DownMove();

    void OnTriggerEnter2D(engine::Collider2D& other) override;
    void RemapReferences(const engine::CloneMap& map) override;
};

} // namespace Korvel::Tumbra
