#pragma once
// The registry of every runner by id (the local runner under 0, a computer runner under its object's
// identifier), the pools of computer runners and effects, the spawning of computer runners beside
// the local runner, the speed of all runners, and the bulk removals.
#include <cstdint>
#include <map>
#include <vector>

#include "engine/math/Vector.h"
#include "engine/scene/Component.h"
#include "engine/scene/Object.h"
#include "engine/task/Task.h"

namespace engine {
class CancellationTokenSource;
class GameObject;
} // namespace engine

namespace Korvel::Tumbra {

class AIBehaviour;
class BasePlayer;
class Player;

class PlayerManager : public engine::Component {
    TUMBRA_COMPONENT(PlayerManager)
public:
    // Templates, kept inactive; each pool holds copies of one.
    engine::GameObject* aiTemplate = nullptr;
    engine::GameObject* jumpParticleTemplate = nullptr;
    engine::GameObject* playerDeadParticleTemplate = nullptr;
    engine::GameObject* giantJumpParticle = nullptr;
    engine::GameObject* jumpPadParticleObj = nullptr;
    std::map<int32_t, engine::Ref<BasePlayer>> playerDict;
    float spawnPosY = 10;
    float spawnPosX = 5;

    Player* GetLocalPlayer() const;
    BasePlayer* GetPlayer(int32_t id) const;
    void RemoveAI(int32_t id);
    // Whether the id is a computer runner that has died and is on its way back to its pool (taken out
    // of the registry already).
    bool IsDeadAI(int32_t id) const;
    void AddPlayer(int32_t id, BasePlayer& player);
    void Reset();
    void AllKillAI();
    void AllDeadAI();
    int32_t GetAliveAICount() const;
    void UpdatePlayerSpeed(float speed);
    // Adds count runners one after another with the pause after each; stops at once during fever.
    engine::Task<void> SpawnAIAsync(int count, float delay, engine::CancellationTokenSource& cts);
    void SpawnAI();
    engine::Vec3 GetAISpawnPosition() const;
    // Computer runners brought onto the course since the scene started (reports).
    int32_t SpawnedAICount() const { return spawnedAICount_; }

    void Start() override;

private:
    // The live runners of the registry, from the highest id down, taken before a bulk change.
    std::vector<BasePlayer*> SnapshotLastToFirst() const;
    void KillAllComputerRunners(const char* traceLine);

    int32_t spawnedAICount_ = 0;
    // The computer runners taken out of the registry, by the id they had: a death report that comes
    // after the runner left asks after them at every contact. One entry an id, and a pooled runner
    // comes back under the same id, so this holds at most one entry per pooled runner.
    std::map<int32_t, engine::Ref<BasePlayer>> leftRegistry_;
};

} // namespace Korvel::Tumbra
