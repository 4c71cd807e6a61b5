#pragma once
// Plays a run's tape into a fresh game scene: at each tick it presses what the person or the bot
// pressed then (play on the title, the touch prompt, the continue's reward) at the point of the tick
// where the interface would have, just before it routes its own clicks. Jumps are taken by the local
// runner itself from the tape.
#include "engine/scene/Component.h"
#include "engine/scene/Engine.h"
#include "flow/InGameScene.h"

namespace Korvel::Tumbra {

class RunReplayer : public engine::Component {
    TUMBRA_COMPONENT(RunReplayer)
public:
    InGameScene scene;

    RunReplayer() = default;
    RunReplayer(const RunReplayer& o) : engine::Component(o), scene(o.scene) {}
    void Awake() override;

private:
    void PressDueInputs();
    engine::FrameHook hook_;
};

} // namespace Korvel::Tumbra
