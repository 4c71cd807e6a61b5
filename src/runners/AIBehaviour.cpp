/*
 * Drives a computer runner from its entry to its return to the pool. Spawn resets the body and
 * slides it in from beside the course; when that movement completes, OnEntered starts the logic
 * routine, which jumps near hazards or by chance. OnDeadPlayer stops the routine, waits for the
 * base class's death, clears the pose and puts the runner back. logicCts ties these together:
 * Spawn makes it, the routine carries its token and death cancels it. The runner's own choices are
 * drawn from random_, seeded anew at each Spawn.
 */
#include "runners/AIBehaviour.h"

#include <limits>

#include <exception>
#include <string>

#include "core/AIConfigData.h"
#include "core/Const.h"
#include "core/GlobalEventManager.h"
#include "core/ManagerTable.h"
#include "course/CourseRunState.h"
#include "course/HazardTable.h"
#include "course/ObjectPool.h"
#include "engine/log/Log.h"
#include "engine/physics/BoxCollider2D.h"
#include "engine/physics/Physics2D.h"
#include "engine/physics/Rigidbody2D.h"
#include "engine/scene/GameObject.h"
#include "engine/task/Cancellation.h"
#include "engine/tween/TransformTweens.h"
#include "runners/PlayerAnimation.h"
#include "runners/PlayerManager.h"
#include "runners/RunnerEffects.h"
#include "util/Helper.h"
#include "util/Random.h"

namespace Korvel::Tumbra {

namespace {
// Where a computer runner enters from: beyond the floor of its direction.
engine::Vec2 EntryOffset(DirectionType direction, float offset) {
    // The offset runs along x for Up and Down and along y for Left and Right: 3 gives (-3, 0) for
    // Down and (0, 3) for Left. An unlisted direction gives none, so the runner starts on its
    // final spot.
    switch (direction) {
    case DirectionType::Up:
        return {offset, 0};
    case DirectionType::Down:
        return {-offset, 0};
    case DirectionType::Left:
        return {0, offset};
    case DirectionType::Right:
        return {0, -offset};
    default:
        return {};
    }
}
} // namespace

AIBehaviour::AIBehaviour(const AIBehaviour& o)
    : BasePlayer(o), aiConfigData(o.aiConfigData), skeletonTransform(o.skeletonTransform) {}

AIBehaviour::~AIBehaviour() = default;

// A cloned runner first holds the original's skeleton. It is switched to the copy here, or
// mirroring the clone would turn the original.
void AIBehaviour::RemapReferences(const engine::CloneMap& map) {
    BasePlayer::RemapReferences(map);
    if (skeletonTransform)
        if (engine::GameObject* copy = map.Find(&skeletonTransform->gameObject()))
            skeletonTransform = &copy->transform();
}

void AIBehaviour::Spawn(int32_t newId, engine::Vec3 spawnPosition, engine::Vec2 direction,
                        DirectionType directionType) {
    id = newId;
    setUpBySpawn = true;
    // Its own stream, drawn from the run's in the order runners come in: what it decides then does not
    // depend on the order the runners on the course take their turns in.
    random_ = engine::RandomStream(static_cast<uint64_t>(Random::Range(0, std::numeric_limits<int>::max())));
    isForceKill = false;
    // Death switches the collider off, so a runner coming back from the pool needs it on again.
    if (auto* body = GetComponent<engine::BoxCollider2D>()) body->SetEnabled(true);
    moveDirection = direction;
    gameObject().SetName(std::to_string(newId));
    currentDirectionType = directionType;
    float localSpeed = moveSpeed;
    if (PlayerManager* manager = ManagerTable::PlayerManager())
        if (BasePlayer* local = manager->GetPlayer(Const::PlayerId)) localSpeed = local->MoveSpeed();
    // The speed stays within 0.5 of the local runner's: at 5 it falls between 4.5 and 5.5. With no
    // local runner the range is centred on this runner's own current speed.
    moveSpeed = random_.Range(localSpeed - 0.5f, localSpeed + 0.5f);
    playerState = PlayerState::Spawn;
    jumpElapsed = 0;
    // A pooled runner may come back with the velocity it had when it was put away.
    if (engine::Rigidbody2D* rb = Rigidbody()) rb->SetVelocity({0, 0});
    engine::Vec2 offset = EntryOffset(directionType, spawnOffset);
    transform().SetPosition({spawnPosition.x + offset.x, spawnPosition.y + offset.y, spawnPosition.z});
    // A movement left over on this transform would pull against the entry, so it is ended first.
    engine::Tweens::Kill(&transform());
    // The callback holds a Ref, not a bare pointer, because the runner may be destroyed before the
    // entry completes.
    engine::DOMove(transform(), spawnPosition, EntryDuration)
        .SetEase(engine::Ease::OutBack)
        .OnComplete([self = engine::Ref<AIBehaviour>(this)] {
            if (self) self->OnEntered();
        });
    // Drawn once for each spawn: it is this runner's fixed pause between decisions, so runners do
    // not all decide in step.
    if (aiConfigData)
        aiLogicDuration = random_.Range(aiConfigData->AILogicProcessMinDuration(),
                                        aiConfigData->AILogicProcessMaxDuration());
    if (rigTransform) rigTransform->SetLocalEulerAngles({0, 0, GetRotateZ(directionType)});
    currentGravity = GravityFor(directionType);
    gameObject().SetActive(true);
    if (auto* anim = PlayerAnimation()) anim->Play(::PlayerAnimation::AnimationState::Jump);
    hazardMask = BotHazardMasks().hazards;
    // A new source for each life, since death cancels the old one and its token would stop the new
    // routine at its first wait.
    Helper::CreateCancellationTokenSourceSafe(logicCts);
    // The draw stands first in the condition, so the random stream moves on equally with or
    // without a skeleton. The half turn about y is undone at death.
    if (random_.Range(0, 100) < MirrorChancePercent && skeletonTransform)
        skeletonTransform->SetLocalEulerAngles({0, 180, 0});
}

void AIBehaviour::OnEntered() {
    playerState = PlayerState::Move;
    if (auto* anim = PlayerAnimation()) anim->Play(::PlayerAnimation::AnimationState::Run);
    // Without a usable source the routine could not be stopped later, so it is not started.
    if (!logicCts || logicCts->IsDisposed()) return;
    engine::CancellationToken token = logicCts->Token();
    StartRoutine([this, token] { return StartLogicAsync(token); });
}

// Hits land in a member array whose size is passed as the limit, which spares an allocation at
// each decision. Without configuration the radius is 0.
int AIBehaviour::CountHazards(int mask) {
    engine::Vec3 p = transform().position();
    const float radius = aiConfigData ? aiConfigData->CheckRadiusRange() : 0.0f;
    return engine::Physics2D::OverlapCircleNonAlloc({p.x, p.y}, radius, raycastHit2DArray.data(),
                                                    static_cast<int>(raycastHit2DArray.size()), mask);
}

// Repeats until its token is cancelled, deciding and then waiting. Before JumpRound it makes no
// decisions and only waits, checking the round again after each pause.
engine::Task<void> AIBehaviour::StartLogicAsync(engine::CancellationToken token) {
    const float idleWait = aiConfigData ? aiConfigData->AILogicProcessMaxDuration() : 1.0f;
    try {
        while (true) {
            if (CourseRunState::Rounds() >= JumpRound) {
                const int hazards = CountHazards(hazardMask);
                // Drawn even when a hazard already settles the matter, so each decision uses
                // exactly one number and later draws do not shift with what was nearby.
                const int draw = random_.Range(0, 100);
                if (hazards > 0 || draw < JumpChancePercent) Jump();
                co_await engine::WaitSeconds(aiLogicDuration, token);
            } else {
                co_await engine::WaitSeconds(idleWait, token);
            }
        }
    } catch (const engine::OperationCanceled&) {
        // Cancellation is the normal end and posts nothing, since OnDeadPlayer cancels when the
        // death is already being handled.
        co_return;
    } catch (const std::exception& e) {
        engine::Log::Error(e.what());
    }
    // Reached only after some other exception: a runner whose logic has failed is reported dead
    // under its id instead of running on without decisions.
    DeadPlayerData data{id};
    if (auto* bus = ManagerTable::EventManager()) bus->PostNotification(EventType::DeadPlayer, this, data);
}

void AIBehaviour::FixedUpdate() {
    PhysicsStep();
}

void AIBehaviour::Update() {
    FrameStep();
    CheckPlayArea();
}

void AIBehaviour::ShowJumpParticle(engine::Vec3 position) {
    // Jumps are counted here, with the effect, and the count rises even when there is no pool to
    // supply one.
    ++jumpCount_;
    ShowLandingParticle(position);
}

void AIBehaviour::ShowLandingParticle(engine::Vec3 position) {
    ObjectPool* pool = ObjectPool::Instance();
    if (!pool) return;
    if (auto* effect = pool->Dequeue<PlayerJumpParticle>("jumpParticleName"))
        effect->Show(position, rigTransform ? rigTransform->localEulerAngles() : engine::Vec3{});
}

engine::Task<void> AIBehaviour::OnDeadPlayer() {
    // A second report of the same death must not hand the runner back to its pool twice.
    if (!CanDie()) co_return;
    // Stopped before the wait below, so the routine cannot make a dying runner jump.
    Helper::CancelAsyncSafe(logicCts);
    // Removed from the registry at once: a hazard that touched the dying body again would report a
    // runner nobody knows any more.
    if (auto* body = GetComponent<engine::BoxCollider2D>()) body->SetEnabled(false);
    // Taken before the wait because this object may be gone afterwards; the check that follows
    // must ask self before touching any member.
    engine::Ref<AIBehaviour> self(this);
    co_await BasePlayer::OnDeadPlayer();
    // Destroyed during the wait (a scene change, the game closing): nothing goes back to the pool.
    if (!self || gameObject().IsDestroyPending()) co_return;
    if (ObjectPool* pool = ObjectPool::Instance()) {
        if (auto* effect = pool->Dequeue<PlayerDeadParticle>("PlayerDeadParticle"))
            effect->Show(transform().position(), rigTransform ? rigTransform->eulerAngles() : engine::Vec3{});
    }
    // Ended before the reset, or an entry still under way would move the runner off the origin
    // again.
    engine::Tweens::Kill(&transform());
    transform().SetPosition({0, 0, 0});
    transform().SetLocalScale({1, 1, 1});
    if (rigTransform) rigTransform->SetLocalEulerAngles({0, 0, 0});
    if (skeletonTransform) skeletonTransform->SetLocalEulerAngles({0, 0, 0});
    // Uses the id of the life now ending, so it comes before the pool can hand the runner out
    // under a new one.
    if (PlayerManager* manager = ManagerTable::PlayerManager()) manager->RemoveAI(id);
    // Last of all, because once in the pool the runner may be taken and spawned again, and any
    // later reset would spoil its new life.
    if (ObjectPool* pool = ObjectPool::Instance()) pool->Enqueue<BasePlayer>("BasePlayer", this);
}

} // namespace Korvel::Tumbra
