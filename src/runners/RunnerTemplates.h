#pragma once
// Builds the runner objects the scene and its pools are made of: the local runner, the computer
// runner template and the four effect templates. A runner is a square body that never rotates, with a
// rig child turned to the current floor and the skeleton standing on the rig's floor side.
#include <string>

#include "engine/math/Vector.h"

#include "engine/scene/GameObject.h"

namespace Korvel::Tumbra {

class RunnerTemplates {
public:
    // Side of the runner's square body, world units: one row of the course, the runner the stages are
    // checked to be fair for. The skeleton's feet sit on its floor side.
    static constexpr float BodySize = 0.5f;
    static constexpr const char* SkeletonResource = "anim/runner_skeleton";

    // The local runner, active, at its start position on the first ground.
    static engine::GameObject& MakePlayer(engine::Vec3 initPosition, engine::Transform* parent = nullptr);
    // The computer runner template, inactive (its pool makes the copies).
    static engine::GameObject& MakeAITemplate(engine::Transform* parent = nullptr);
    // An effect template of the given component type, inactive.
    template <class Effect>
    static engine::GameObject& MakeEffectTemplate(const std::string& name, const char* colorHex);
    // The death burst: a cloud of pieces in the runner's and the thorns' colours, drawn above the course
    // and the runners. Inactive.
    static engine::GameObject& MakeDeathBurstTemplate(const std::string& name);
    static constexpr int DeathBurstPieces = 18;
    static constexpr int DeathBurstOrder = 30;

private:
    static engine::GameObject& MakeRunner(const std::string& name, const char* layer,
                                          engine::Transform* parent);
    static engine::GameObject& MakeEffectObject(const std::string& name, const char* colorHex);
};

template <class Effect>
engine::GameObject& RunnerTemplates::MakeEffectTemplate(const std::string& name, const char* colorHex) {
    engine::GameObject& go = MakeEffectObject(name, colorHex);
    go.AddComponent<Effect>();
    return go;
}

} // namespace Korvel::Tumbra
