#pragma once
// A computer runner: it enters beside the local runner with a short tween from beyond the floor,
// then decides at intervals whether to jump (from round 10 on, at hazards in reach or by chance), and
// goes back to its pool when it dies.
#include <array>
#include <memory>

#include "engine/math/Random.h"
#include "runners/BasePlayer.h"

namespace engine {
class CancellationTokenSource;
class Collider2D;
} // namespace engine

namespace Korvel::Tumbra {

class AIConfigData;

class AIBehaviour : public BasePlayer {
    TUMBRA_COMPONENT(AIBehaviour)
public:
    static constexpr float EntryDuration = 0.3f;
    static constexpr int JumpRound = 10;
    static constexpr int JumpChancePercent = 30;
    static constexpr int MirrorChancePercent = 20;

    AIBehaviour() = default;
    AIBehaviour(const AIBehaviour& o);
    ~AIBehaviour() override;

    AIConfigData* aiConfigData = nullptr;
    engine::Transform* skeletonTransform = nullptr;
    const float spawnOffset = 8;

    void Spawn(int32_t newId, engine::Vec3 spawnPosition, engine::Vec2 direction,
               DirectionType directionType);
    engine::Task<void> OnDeadPlayer() override;
    void FixedUpdate() override;
    void Update() override;
    void RemapReferences(const engine::CloneMap& map) override;

    float AILogicDuration() const { return aiLogicDuration; }
    // Jumps this runner made (reports).
    int JumpCount() const { return jumpCount_; }

protected:
    void ShowLandingParticle(engine::Vec3 position) override;
    void ShowJumpParticle(engine::Vec3 position) override;

private:
    engine::Task<void> StartLogicAsync(engine::CancellationToken token);
    void OnEntered();
    int CountHazards(int mask);

    std::unique_ptr<engine::CancellationTokenSource> logicCts;
    int hazardMask = 0; // every hazard of the course's table
    std::array<engine::Collider2D*, 3> raycastHit2DArray{};
    float aiLogicDuration = 0;
    int jumpCount_ = 0;
    engine::RandomStream random_;
};

} // namespace Korvel::Tumbra
