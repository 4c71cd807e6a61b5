/*
 * Keeps track of who is on the course and brings computer runners in and out. Start creates the
 * pools, SpawnAI draws a runner from one and enters it in playerDict, and RemoveAI moves it from
 * there to leftRegistry_, where IsDeadAI can still find it. Both maps hold checked references, so
 * an entry may outlive its runner and is tested before use. Bulk removals walk a snapshot, because
 * RemoveAI erases from the map they would otherwise be iterating.
 */
#include "runners/PlayerManager.h"

#include <exception>
#include <string>

#include "core/Const.h"
#include "course/CourseRunState.h"
#include "course/ObjectPool.h"
#include "engine/log/Log.h"
#include "engine/scene/GameObject.h"
#include "engine/task/Cancellation.h"
#include "runners/AIBehaviour.h"
#include "runners/Player.h"
#include "runners/RunnerEffects.h"
#include "util/Random.h"

namespace Korvel::Tumbra {

void PlayerManager::Start() {
    ObjectPool* pool = ObjectPool::Instance();
    if (!pool) {
        engine::Log::Error("PlayerManager: no ObjectPool in the scene; computer runners and effects are off");
        return;
    }
    // Each key has to match the one used to dequeue and, for effects, the one their PoolKey
    // returns. A template left unset just means that its pool is not created.
    if (jumpPadParticleObj)
        pool->CreateObjectPoolDict<JumpPadParticle>("JumpPadParticle", *jumpPadParticleObj, nullptr, 30);
    if (aiTemplate) pool->CreateObjectPoolDict<BasePlayer>("BasePlayer", *aiTemplate, nullptr, 10);
    if (jumpParticleTemplate)
        pool->CreateObjectPoolDict<PlayerJumpParticle>("jumpParticleName", *jumpParticleTemplate, nullptr,
                                                       30);
    if (playerDeadParticleTemplate)
        pool->CreateObjectPoolDict<PlayerDeadParticle>("PlayerDeadParticle", *playerDeadParticleTemplate,
                                                       nullptr, 10);
    if (giantJumpParticle)
        pool->CreateObjectPoolDict<GiantJumpParticle>("GiantJumpParticle", *giantJumpParticle, nullptr, 10);
}

Player* PlayerManager::GetLocalPlayer() const {
    // Null when nothing is registered under the id, when the runner is gone, or when it is not a
    // Player.
    return dynamic_cast<Player*>(GetPlayer(Const::PlayerId));
}

BasePlayer* PlayerManager::GetPlayer(int32_t id) const {
    auto it = playerDict.find(id);
    return it == playerDict.end() ? nullptr : it->second.Get();
}

void PlayerManager::AddPlayer(int32_t id, BasePlayer& player) {
    playerDict[id] = engine::Ref<BasePlayer>(&player);
    // A pooled runner comes back under the same id; its old entry must go, or its earlier
    // departure would still be on record.
    leftRegistry_.erase(id);
}

void PlayerManager::RemoveAI(int32_t id) {
    auto it = playerDict.find(id);
    if (it == playerDict.end()) return;
    // The local runner is never remembered as a departed one, and neither is a runner that no
    // longer exists.
    if (id != Const::PlayerId && it->second) leftRegistry_[id] = it->second;
    playerDict.erase(it);
}

bool PlayerManager::IsDeadAI(int32_t id) const {
    if (id == Const::PlayerId) return false;
    auto it = leftRegistry_.find(id);
    if (it == leftRegistry_.end()) return false;
    // Answered as a search of the scene would: a runner back in its pool (it stays dead there until it
    // spawns again), destroyed, or out again under another id is no dead runner of this id.
    const BasePlayer* runner = it->second.Get();
    return runner && runner->IsFindable() && runner->Id() == id && runner->PlayerState() == PlayerState::Dead;
}

std::vector<BasePlayer*> PlayerManager::SnapshotLastToFirst() const {
    std::vector<BasePlayer*> out;
    out.reserve(playerDict.size());
    for (auto it = playerDict.rbegin(); it != playerDict.rend(); ++it)
        if (BasePlayer* p = it->second.Get()) out.push_back(p);
    return out;
}

void PlayerManager::Reset() {
    for (BasePlayer* runner : SnapshotLastToFirst()) {
        // Read before ResetGame, so the removal uses the registered id whatever the reset does to
        // the runner.
        const int32_t id = runner->Id();
        runner->ResetGame();
        if (id != Const::PlayerId) RemoveAI(id);
    }
}

void PlayerManager::KillAllComputerRunners(const char* traceLine) {
    for (BasePlayer* runner : SnapshotLastToFirst()) {
        const int32_t id = runner->Id();
        if (id == Const::PlayerId) continue;
        engine::Log::Info(traceLine);
        // The death is started but not awaited. The runner leaves the registry right after, while
        // its death may still be under way, and from then on IsDeadAI answers for it.
        runner->OnDeadPlayer().Forget();
        RemoveAI(id);
    }
}

void PlayerManager::AllKillAI() {
    KillAllComputerRunners("ALLKILLAI");
}

void PlayerManager::AllDeadAI() {
    KillAllComputerRunners("AIIDeadAI");
}

int32_t PlayerManager::GetAliveAICount() const {
    int32_t count = 0;
    for (const auto& [id, ref] : playerDict)
        if (const BasePlayer* p = ref.Get();
            p && id != Const::PlayerId && p->PlayerState() != PlayerState::Dead)
            ++count;
    return count;
}

void PlayerManager::UpdatePlayerSpeed(float speed) {
    for (auto& [id, ref] : playerDict)
        if (BasePlayer* p = ref.Get()) p->SetMoveSpeed(speed);
}

// The pause also follows the last runner: a count of 3 with a delay of 0.5 spawns at 0, 0.5 and 1
// second and finishes at 1.5. Fever is checked before each spawn, so one that begins during a
// pause takes effect when that pause ends. An exception ends the batch with a log line, and
// runners already spawned stay.
engine::Task<void> PlayerManager::SpawnAIAsync(int count, float delay, engine::CancellationTokenSource& cts) {
    try {
        // The token, not the source: the game flow may replace its source while this batch waits.
        engine::CancellationToken token = cts.Token();
        for (int i = 0; i < count; ++i) {
            if (CourseRunState::ItemInEffect() == ItemType::FeverTime) break;
            SpawnAI();
            co_await engine::WaitSeconds(delay, token);
        }
    } catch (const std::exception& e) {
        engine::Log::Info(std::string("e : ") + e.what());
    }
}

void PlayerManager::SpawnAI() {
    ObjectPool* pool = ObjectPool::Instance();
    if (!pool) return;
    BasePlayer* runner = pool->Dequeue<BasePlayer>("BasePlayer");
    if (!runner) return;
    const int32_t id = runner->gameObject().GetInstanceID();
    AddPlayer(id, *runner);
    auto* ai = dynamic_cast<AIBehaviour*>(runner);
    BasePlayer* local = GetPlayer(Const::PlayerId);
    if (!ai || !local) return;
    // Counted only past the checks above, so the total covers runners that were really sent to
    // Spawn.
    ++spawnedAICount_;
    ai->Spawn(id, GetAISpawnPosition(), {local->MoveDirection().x, local->MoveDirection().y},
              local->CurrentDirectionType());
}

// Spreads runners along one axis only, keeping the local runner's other coordinates. With
// spawnPosY at 10 and the local runner at y = 20, an Up or Down runner appears between y = 10 and
// y = 30. Without a local runner the result is the zero vector.
engine::Vec3 PlayerManager::GetAISpawnPosition() const {
    BasePlayer* local = GetPlayer(Const::PlayerId);
    if (!local) return {};
    engine::Vec3 p = local->transform().position();
    switch (local->CurrentDirectionType()) {
    case DirectionType::Up:
    case DirectionType::Down:
        return {p.x, p.y + Random::Range(-spawnPosY, spawnPosY), p.z};
    case DirectionType::Left:
    case DirectionType::Right:
        return {p.x + Random::Range(-spawnPosX, spawnPosX), p.y, p.z};
    default:
        return p;
    }
}

} // namespace Korvel::Tumbra
