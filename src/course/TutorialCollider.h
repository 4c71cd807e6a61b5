#pragma once
// The trigger of a tutorial stage: the first runner to reach it before the tutorial is done pauses
// the game for the tutorial jump.
#include "engine/scene/Component.h"

namespace Korvel::Tumbra {

class TutorialCollider : public engine::Component {
    TUMBRA_COMPONENT(TutorialCollider)
public:
    void OnTriggerEnter2D(engine::Collider2D& other) override;
};

} // namespace Korvel::Tumbra
