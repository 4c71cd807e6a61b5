#pragma once
// Keeps the screen awake for as long as the game runs: a one-touch game is watched, not touched, for
// long stretches.
#include "engine/scene/Component.h"

namespace Korvel::Tumbra {

class NeverSleepSetter : public engine::Component {
    TUMBRA_COMPONENT(NeverSleepSetter)
public:
    NeverSleepSetter() = default;
    NeverSleepSetter(const NeverSleepSetter& o) : engine::Component(o) {}
    void Awake() override;
};

} // namespace Korvel::Tumbra
