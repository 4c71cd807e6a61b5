#pragma once
// The trigger of a ground that asks for the next ground when the local runner passes it going the
// ground's way. It fires once per showing of its ground.
#include "core/Enums.h"
#include "engine/scene/Component.h"

namespace Korvel::Tumbra {

class NextGroundShowChecker : public engine::Component {
    TUMBRA_COMPONENT(NextGroundShowChecker)
public:
    DirectionType directionType = DirectionType::None;

    void OnTriggerEnter2D(engine::Collider2D& other) override;
};

} // namespace Korvel::Tumbra
