#pragma once
// A trigger that reports the local runner passing it; nothing in the game listens to the report.
#include "engine/scene/Component.h"

namespace Korvel::Tumbra {

class HideGroundDepthChecker : public engine::Component {
    TUMBRA_COMPONENT(HideGroundDepthChecker)
public:
    void OnTriggerEnter2D(engine::Collider2D& other) override;
};

} // namespace Korvel::Tumbra
