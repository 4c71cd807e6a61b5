/*
 * Drives a runner through its states: Spawn while it stands, Jump while airborne, Move on the
 * floor, Dead after a death. The physics step shifts the position along the course and builds the
 * fall up in the body's velocity, while the frame step watches for the landing that turns Jump
 * into Move. Run vector, jump vector, floor ray, gravity and rig angle all follow from
 * currentDirectionType, so a turn or reset sets that first. Row contacts, leaving the play area
 * and item landings go out as events, and the stored row decides which contacts are news.
 */
#include "runners/BasePlayer.h"

#include <cmath>

#include "audio/GlobalSoundManager.h"
#include "audio/KeySound.h"
#include "core/Const.h"
#include "core/GlobalEventManager.h"
#include "core/GlobalManagerTable.h"
#include "core/ManagerTable.h"
#include "core/PlayerConfigData.h"
#include "course/CourseRunState.h"
#include "course/GroundDepth.h"
#include "engine/log/Log.h"
#include "engine/physics/BoxCollider2D.h"
#include "engine/physics/Collision2D.h"
#include "engine/physics/Physics2D.h"
#include "engine/physics/PhysicsLayers.h"
#include "engine/physics/Rigidbody2D.h"
#include "engine/scene/GameObject.h"
#include "engine/time/Time.h"
#include "engine/tween/TransformTweens.h"
#include "runners/PlayerAnimation.h"
#include "runners/RunnerFlow.h"
#include "util/Helper.h"

namespace Korvel::Tumbra {

namespace {
// One direction with what follows from it. Up, for example, runs along +y and jumps toward -x, so
// its floor lies on the +x side and the rig stands at 90 degrees.
struct DirectionRow {
    DirectionType direction;
    engine::Vec2 move;
    engine::Vec2 jump;
    float rotateZ;
    DirectionType next;
};
// The ring runs Right -> Up -> Left -> Down; the jump direction points away from the floor.
constexpr DirectionRow kDirections[] = {
    {DirectionType::Up, {0, 1}, {-1, 0}, 90, DirectionType::Left},
    {DirectionType::Down, {0, -1}, {1, 0}, 270, DirectionType::Right},
    {DirectionType::Left, {-1, 0}, {0, -1}, 180, DirectionType::Down},
    {DirectionType::Right, {1, 0}, {0, 1}, 0, DirectionType::Up},
};
const DirectionRow* Row(DirectionType d) {
    for (const auto& r : kDirections)
        if (r.direction == d) return &r;
    return nullptr;
}

// A transform outside the cloned hierarchy has no entry in the map, so the pointer keeps its old
// target.
void RemapTransform(const engine::CloneMap& map, engine::Transform*& t) {
    if (!t) return;
    if (engine::GameObject* copy = map.Find(&t->gameObject())) t = &copy->transform();
}
} // namespace

// Copies the template's settings and pose but no run state: tweens, cached components, the stored
// row, the jump timer and the item and guard flags start from their defaults. The three transform
// pointers still point into the source until RemapReferences moves them to the copy.
BasePlayer::BasePlayer(const BasePlayer& o)
    : engine::Component(o), playerConfigData(o.playerConfigData), rigTransform(o.rigTransform),
      jumpParticlePointTransform(o.jumpParticlePointTransform),
      landingParticlePointTransform(o.landingParticlePointTransform), initPosition(o.initPosition),
      moveSpeed(o.moveSpeed), playerState(o.playerState), currentDirectionType(o.currentDirectionType),
      id(o.id), moveDirection(o.moveDirection), currentGravity(o.currentGravity) {}

void BasePlayer::RemapReferences(const engine::CloneMap& map) {
    RemapTransform(map, rigTransform);
    RemapTransform(map, jumpParticlePointTransform);
    RemapTransform(map, landingParticlePointTransform);
}

::PlayerAnimation* BasePlayer::PlayerAnimation() {
    if (!playerAnimation) playerAnimation = GetComponent<::PlayerAnimation>();
    return playerAnimation;
}

engine::Rigidbody2D* BasePlayer::Rigidbody() {
    if (!rigidbody) rigidbody = GetComponent<engine::Rigidbody2D>();
    return rigidbody;
}

engine::Vec2 BasePlayer::GetMoveDirection(DirectionType direction) const {
    if (const DirectionRow* r = Row(direction)) return r->move;
    engine::Log::Error("Failed get GetMoveDirection " + Helper::EnumToString(currentDirectionType));
    return {};
}

engine::Vec2 BasePlayer::GetJumpDirection(DirectionType direction) const {
    if (const DirectionRow* r = Row(direction)) return r->jump;
    engine::Log::Error("Failed get GetJumpDirection " + Helper::EnumToString(currentDirectionType));
    return {};
}

DirectionType BasePlayer::GetNextDirectionType(DirectionType direction) {
    if (const DirectionRow* r = Row(direction)) return r->next;
    engine::Log::Error("Failed get direction " + Helper::EnumToString(direction));
    return DirectionType::Right;
}

float BasePlayer::GetRotateZ(DirectionType direction) {
    const DirectionRow* r = Row(direction);
    return r ? r->rotateZ : 0.0f;
}

engine::Vec2 BasePlayer::GravityFor(DirectionType direction) {
    if (RunnerFlow* flow = RunnerFlow::Find()) return flow->GetGravity(direction);
    return {};
}

void BasePlayer::SetDefaultMoveSpeed() {
    if (playerConfigData) moveSpeed = playerConfigData->DefaultMoveSpeed();
}

// Reads currentDirectionType, so it has to follow any change of it; PhysicsStep and the row tests
// work with the vector stored here.
void BasePlayer::ChangeMoveDirection() {
    moveDirection = GetMoveDirection(currentDirectionType);
}

// Turns the rig from whatever angle it has now, which may be halfway through an earlier turn, so
// that tween is killed before the angle is read.
void BasePlayer::DoRotateRigTransform() {
    if (!rigTransform) return;
    rotateTween_.Kill();
    // The tween takes the short way round (270 -> 360, not 270 -> 0) and settles on the table angle.
    const float target = GetRotateZ();
    engine::Vec3 from = rigTransform->localEulerAngles();
    // From 270 to a target of 0 the difference is -270, which becomes +90, so the tween runs to
    // 360. From 0 to 90 it stays +90.
    float delta = std::fmod(target - from.z, 360.0f);
    if (delta > 180) delta -= 360;
    if (delta < -180) delta += 360;
    engine::Transform* rig = rigTransform;
    rotateTween_ = engine::DOLocalRotate(*rig, {from.x, from.y, from.z + delta}, RotateDuration);
    // Ending on the table angle (0 rather than 360) keeps the stored angle from growing by a full
    // circle with each lap.
    rotateTween_.OnComplete([rig, target] {
        engine::Vec3 e = rig->localEulerAngles();
        rig->SetLocalEulerAngles({e.x, e.y, target});
    });
}

void BasePlayer::Start() {
    // Set before the early return below, because GroundCheck needs the mask for runners set up by
    // their spawn too.
    groundLayerMask = engine::LayerMask::GetMask({"Ground"});
    // A computer runner taken from the pool for the first time was set up by its spawn before its
    // first frame: its speed and pose stay as the spawn chose them.
    if (setUpBySpawn) return;
    SetDefaultMoveSpeed();
    if (auto* anim = PlayerAnimation()) anim->Play(::PlayerAnimation::AnimationState::Stand);
}

// Moves the runner by hand along the course and leaves the rigidbody's velocity to carry the jump
// and the fall. In the air the configured default speed applies, so a moveSpeed changed by a level
// or walkway counts only on the floor. Standing and dead runners get neither run nor gravity.
void BasePlayer::PhysicsStep() {
    // The contacts of the step before have all been told.
    isArriving = false;
    float speed = 0;
    if (playerState == PlayerState::Jump) {
        speed = playerConfigData ? playerConfigData->DefaultMoveSpeed() : 0.0f;
    } else if (playerState == PlayerState::Move) {
        speed = moveSpeed;
    } else {
        return;
    }
    const float dt = engine::Time::deltaTime();
    engine::Transform& t = transform();
    engine::Vec3 p = t.position();
    t.SetPosition({p.x + moveDirection.x * speed * dt, p.y + moveDirection.y * speed * dt, p.z});
    // The gravity vector is subtracted, so it has to point away from the floor to pull the runner
    // down onto it.
    if (engine::Rigidbody2D* rb = Rigidbody()) rb->SetVelocity(rb->velocity() - currentGravity * dt);
}

void BasePlayer::FixedUpdate() {
    PhysicsStep();
}

// Lands the runner once the jump delay has passed and the ray finds the floor. Without the delay
// the ray could still reach the floor just left and end the jump at once. With a delay of 0.09 s
// and frames of 0.02 s, the first ray is cast in the fifth frame.
void BasePlayer::FrameStep() {
    if (playerState != PlayerState::Jump) return;
    jumpElapsed += engine::Time::deltaTime();
    const float delay = playerConfigData ? playerConfigData->JumpDelay() : 0.0f;
    if (jumpElapsed >= delay && GroundCheck()) Land();
}

void BasePlayer::Update() {
    FrameStep();
}

// Clears the timer so that the next jump counts its delay from zero, and sets Move before the item
// event goes out. Run follows from the end of the Landing animation, and only the local runner is
// heard.
void BasePlayer::Land() {
    jumpElapsed = 0;
    playerState = PlayerState::Move;
    engine::Transform* point = landingParticlePointTransform ? landingParticlePointTransform : &transform();
    ShowLandingParticle(point->position());
    if (id == Const::PlayerId)
        if (auto* sound = GlobalManagerTable::SoundManager())
            sound->PlaySFX(Key::Sound::Landing, 1, false, 1);
    if (auto* anim = PlayerAnimation()) {
        anim->Play(::PlayerAnimation::AnimationState::Landing,
                   [anim] { anim->Play(::PlayerAnimation::AnimationState::Run); });
    }
    if (useItem) UseJumpSkillByItem();
}

// Casts from the body toward the floor, which is the opposite of the jump direction: a runner
// going Up jumps toward -x, so its ray goes toward +x. Gigantism lengthens the ray by the same
// scale setting. Without a body or config the answer is false, and an airborne runner stays in
// Jump.
bool BasePlayer::GroundCheck() {
    engine::Rigidbody2D* rb = Rigidbody();
    if (!rb || !playerConfigData) return false;
    float distance = playerConfigData->GroundCheckDist();
    if (itemType == ItemType::Gigantism) distance *= playerConfigData->GiantismScale();
    return static_cast<bool>(engine::Physics2D::Raycast(
        rb->position(), -GetJumpDirection(currentDirectionType), distance, groundLayerMask));
}

// Does nothing in mid-air, so there is no double jump, or while IsShowTutorial() is false. The
// state changes first; from then on PhysicsStep uses the air speed and FrameStep counts toward the
// landing. The impulse is added to the velocity the body already has.
void BasePlayer::Jump() {
    if (playerState == PlayerState::Jump || !CourseRunState::IsShowTutorial()) return;
    playerState = PlayerState::Jump;
    if (engine::Rigidbody2D* rb = Rigidbody()) {
        const float force = playerConfigData ? playerConfigData->JumpForce() : 0.0f;
        rb->AddForce(GetJumpDirection(currentDirectionType) * force, engine::ForceMode2D::Impulse);
    }
    if (auto* anim = PlayerAnimation()) anim->Play(::PlayerAnimation::AnimationState::Jump);
    engine::Transform* point = jumpParticlePointTransform ? jumpParticlePointTransform : &transform();
    ShowJumpParticle(point->position());
    if (id == Const::PlayerId)
        if (auto* sound = GlobalManagerTable::SoundManager()) sound->PlaySFX(Key::Sound::Jump, 1, false, 1);
}

// Called on landing while useItem is set; item types other than Gigantism post nothing.
void BasePlayer::UseJumpSkillByItem() {
    if (itemType != ItemType::Gigantism) return;
    if (auto* bus = ManagerTable::EventManager())
        bus->PostNotification(EventType::UseItemSKill, this, itemType);
}

// Keeps track of the row underfoot and reports each move to a new one. The first row after a death
// has no row before it, so it is stored without an event and opens the arriving phase, which lasts
// until the next physics step.
void BasePlayer::OnCollisionEnter2D(const engine::Collision2D& collision) {
    if (isChangingDirection || !collision.gameObject) return;
    engine::GameObject& touched = *collision.gameObject;
    if (!touched.CompareTag("GroundDepth")) return;
    GroundDepth* row = touched.GetComponent<GroundDepth>();
    if (!row) return;
    if (!currentGroundDepth) {
        currentGroundDepth = engine::Ref<GroundDepth>(row);
        isArriving = true;
        return;
    }
    // Coming down again on the row it jumped from is no progress, so nothing is posted.
    if (currentGroundDepth.Get() == row) {
        engine::Log::Info("same ground depth");
        return;
    }
    // A runner that appears on the course (standing again after a death, landing from a flight)
    // touches the rows on either side of its own in the same step. Its row is the one under its
    // middle; the others are not rows it has moved on to (taking one would hide the row it stands on).
    if (isArriving) {
        if (IsNearerMiddle(touched, currentGroundDepth->gameObject()))
            currentGroundDepth = engine::Ref<GroundDepth>(row);
        return;
    }
    // A body that comes down across two rows may report the one behind last. A row that lies wholly
    // behind the runner's middle is one it is leaving, not a new one (taking it would hide the row
    // ahead, under the runner's feet).
    if (IsBehind(touched)) return;
    // Built while currentGroundDepth still holds the row being left, so the event carries both the
    // new row and the old one.
    CollisionGroundDepthData data{id, engine::Ref<GroundDepth>(row), currentGroundDepth,
                                  currentDirectionType};
    if (auto* bus = ManagerTable::EventManager())
        bus->PostNotification(EventType::CollisionGroundDepth, this, data);
    currentGroundDepth = engine::Ref<GroundDepth>(row);
}

// Projects the gap between the two middles onto the run direction. For a runner at (2, 0) and a
// row at (5, -1) this gives 3 when running Right and -3 when running Left.
float BasePlayer::OffsetAlong(const engine::GameObject& row) const {
    const engine::Vec3 c = row.transform().position();
    const engine::Vec3 p = transform().position();
    return (c.x - p.x) * moveDirection.x + (c.y - p.y) * moveDirection.y;
}

bool BasePlayer::IsNearerMiddle(const engine::GameObject& row, const engine::GameObject& than) const {
    constexpr float same = 1e-3f;
    // Offsets of 0.5 and -0.5 tie within the tolerance, and the row at 0.5 wins because it is
    // ahead.
    const float a = OffsetAlong(row), b = OffsetAlong(than);
    // On the line between two rows, the one ahead is the one the runner goes on along.
    if (std::fabs(std::fabs(a) - std::fabs(b)) < same) return a > b;
    return std::fabs(a) < std::fabs(b);
}

bool BasePlayer::IsBehind(const engine::GameObject& row) const {
    const auto* box = row.GetComponent<engine::BoxCollider2D>();
    if (!box) return false;
    const engine::Vec3 c = row.transform().position();
    const engine::Vec3 p = transform().position();
    const engine::Vec2 size = box->size();
    const float halfAlong =
        0.5f * (std::fabs(size.x * moveDirection.x) + std::fabs(size.y * moveDirection.y));
    return (c.x - p.x) * moveDirection.x + (c.y - p.y) * moveDirection.y + halfAlong < 0;
}

// Turns the runner onto the next side of the ring. The direction changes first because gravity,
// run vector and rig angle are read from it.
void BasePlayer::ChangeDirection() {
    currentDirectionType = GetNextDirectionType(currentDirectionType);
    currentGravity = GravityFor(currentDirectionType);
    ChangeMoveDirection();
    DoRotateRigTransform();
    isChangingDirection = true;
    // The fall speed built up toward the old floor would otherwise become sideways motion along
    // the new one.
    if (engine::Rigidbody2D* rb = Rigidbody()) rb->SetVelocity({0, 0});
    // Restarts the guard: a timer left from an earlier turn would lift it too soon.
    changeGuard_.Kill();
    changeGuard_ = engine::Tweens::DelayedCall(
        ChangeDirectionGuard, [this] { isChangingDirection = false; }, true);
    changeGuard_.SetTarget(*this);
    if (id == Const::PlayerId)
        if (RunnerFlow* flow = RunnerFlow::Find()) flow->UpdateRound();
}

void BasePlayer::ResetGame() {
    playerState = PlayerState::Spawn;
    // Nothing of the run before carries into the next: a jump half counted would land it early.
    jumpElapsed = 0;
    // Killing the timer also drops the call that would lower the flag, so the flag is cleared by
    // hand.
    changeGuard_.Kill();
    isChangingDirection = false;
    useItem = false;
    itemType = ItemType::None;
    SetDefaultMoveSpeed();
    transform().SetPosition(initPosition);
    currentDirectionType = DirectionType::Right;
    ChangeMoveDirection();
    currentGravity = GravityFor(currentDirectionType);
    if (auto* anim = PlayerAnimation()) anim->SetStandAnimation();
    // A runner already inactive needs no routine to switch it off.
    if (!gameObject().activeInHierarchy()) return;
    StartRoutine([this] { return DeactivateNextFrame(); });
}

engine::Task<void> BasePlayer::DeactivateNextFrame() {
    co_await engine::NextFrame();
    gameObject().SetActive(false);
}

bool BasePlayer::CanDie() const {
    return playerState != PlayerState::Dead && gameObject().activeInHierarchy();
}

// Runs the death: the body goes kinematic for the wait, then dynamic again for the next run. Dead
// is set before the wait, so a second call meanwhile fails CanDie and returns at once. Forgetting
// the row makes the next contact count as an arrival.
engine::Task<void> BasePlayer::OnDeadPlayer() {
    if (!CanDie()) co_return;
    engine::Rigidbody2D* rb = Rigidbody();
    if (rb) rb->SetBodyType(engine::RigidbodyType2D::Kinematic);
    if (auto* anim = PlayerAnimation()) anim->Play(::PlayerAnimation::AnimationState::Die);
    currentGroundDepth.Reset();
    itemType = ItemType::None;
    useItem = false;
    playerState = PlayerState::Dead;
    // Taken before the wait, since afterwards this object may be gone and its members must not be
    // read until the reference has been checked.
    engine::Ref<BasePlayer> self(this);
    try {
        co_await engine::WaitSeconds(DeathWait, GetCancellationTokenOnDestroy());
    } catch (const engine::OperationCanceled&) {
    }
    // A runner deactivated during the wait still gets its body back; one destroyed (or being
    // destroyed, which is what ended the wait) is left alone.
    if (!self || gameObject().IsDestroyPending()) co_return;
    if (rb) rb->SetBodyType(engine::RigidbodyType2D::Dynamic);
}

// Posts the death as an event and leaves the state alone; isForceKill stops a repeat in the
// following frames until GameStart clears it. The limits are exclusive: a runner at exactly 100 is
// still inside.
void BasePlayer::CheckPlayArea() {
    // A runner already dead was reported once; a standing one has not started.
    if (isForceKill || playerState == PlayerState::Dead || playerState == PlayerState::Spawn) return;
    const engine::Vec3 p = transform().position();
    if (p.x > PlayAreaLimit || p.x < -PlayAreaLimit || p.y > PlayAreaLimit || p.y < -PlayAreaLimit) {
        isForceKill = true;
        DeadPlayerData data{id};
        if (auto* bus = ManagerTable::EventManager())
            bus->PostNotification(EventType::DeadPlayer, this, data);
    }
}

// Starts the death without waiting for it; the call is virtual, so a derived runner's own death
// runs.
void BasePlayer::KillPlayer() {
    OnDeadPlayer().Forget();
}

// Begins the run as if in mid-jump: gravity pulls the runner to the floor, and the usual landing
// check then switches it to Move.
void BasePlayer::GameStart(int) {
    playerState = PlayerState::Jump;
    isForceKill = false;
}

} // namespace Korvel::Tumbra
