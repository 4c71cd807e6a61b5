#pragma once
// Asks for 60 frames per second: the runner's motion is tuned for it and phones default lower.
#include "engine/scene/Component.h"

namespace Korvel::Tumbra {

class TargetFrameSetter : public engine::Component {
    TUMBRA_COMPONENT(TargetFrameSetter)
public:
    static constexpr int TargetFrameRate = 60;

    TargetFrameSetter() = default;
    TargetFrameSetter(const TargetFrameSetter& o) : engine::Component(o) {}
    void Awake() override;
};

} // namespace Korvel::Tumbra
