/*
 * Runs the local runner through a round: GameStart sets the pose and the marker, then Update steps
 * it and polls for a jump while FixedUpdate applies the physics. Two inherited fields steer the
 * rest: currentDirectionType picks the gravity and the side a jump-pad flight lands on, and
 * itemType picks the landing effect and the giant's landing offset. The tweens are kept as members
 * so that a later call can stop or test one begun earlier. A death leaves the runner inactive at
 * the origin; PlaceAtStart and ShowStandAnimation undo the two.
 */
#include "runners/Player.h"

#include "audio/GlobalSoundManager.h"
#include "audio/KeySound.h"
#include "core/Const.h"
#include "core/GlobalManagerTable.h"
#include "core/ManagerTable.h"
#include "core/PlayerConfigData.h"
#include "core/RunTape.h"
#include "course/GroundDepth.h"
#include "course/MapManager.h"
#include "course/ObjectPool.h"
#include "engine/input/Input.h"
#include "engine/log/Log.h"
#include "engine/physics/Rigidbody2D.h"
#include "engine/render/RenderTweens.h"
#include "engine/render/Renderer.h"
#include "engine/scene/GameObject.h"
#include "engine/tween/TransformTweens.h"
#include "runners/PlayerAnimation.h"
#include "runners/PlayerManager.h"
#include "runners/RunnerEffects.h"
#include "runners/RunnerFlow.h"

namespace Korvel::Tumbra {

// The tween handles keep their defaults, so a copy never holds the source's running tweens. The
// marker pointer is still the source's until RemapReferences has run.
Player::Player(const Player& o) : BasePlayer(o), meSpriteRenderer(o.meSpriteRenderer) {}

void Player::RemapReferences(const engine::CloneMap& map) {
    BasePlayer::RemapReferences(map);
    map.Apply(meSpriteRenderer);
}

// In a replay the answer comes from the tape alone and the devices are not read; otherwise a live
// press is noted on the tape. Update asks only in the Move and Jump states, so a press in another
// state is not recorded.
bool Player::JumpPressed() {
    RunTape& tape = RunTape::Current();
    if (tape.Replaying()) return tape.Take(RunInput::Jump);
    const bool pressed = engine::Input::GetPrimaryPointerDown() ||
                         engine::Input::GetKeyDown(engine::KeyCode::Space) ||
                         engine::Input::GetKeyDown(engine::KeyCode::UpArrow);
    if (pressed) tape.Note(RunInput::Jump);
    return pressed;
}

void Player::Start() {
    BasePlayer::Start();
    id = Const::PlayerId;
    // GetLocalPlayer and the spawning of computer runners look the runner up under this id.
    if (PlayerManager* manager = ManagerTable::PlayerManager()) manager->AddPlayer(Const::PlayerId, *this);
    currentGravity = GravityFor(DirectionType::Right);
}

void Player::FixedUpdate() {
    PhysicsStep();
    // The flight carries the runner to its landing point; a pull gathered on the way would throw it
    // through the new floor when the flight ends.
    if (flightTween_.IsActive())
        if (engine::Rigidbody2D* rb = Rigidbody()) rb->SetVelocity({0, 0});
}

void Player::Update() {
    if (playerState != PlayerState::Move && playerState != PlayerState::Jump) return;
    FrameStep();
    CheckPlayArea();
    if (JumpPressed()) Jump();
}

void Player::GameStart(int userRoundCount) {
    BasePlayer::GameStart(userRoundCount);
    if (auto* anim = PlayerAnimation()) anim->Play(::PlayerAnimation::AnimationState::Stand);
    if (userRoundCount >= Const::ShowMeImageRoundCount) {
        HideMeImage();
    } else if (meSpriteRenderer) {
        // A fade still running would lower the opacity again and, on completion, hide the marker
        // just shown.
        markerFade_.Kill();
        meSpriteRenderer->gameObject().SetActive(true);
        meSpriteRenderer->SetOpacity(1);
    }
}

bool Player::IsMarkerShown() const {
    return meSpriteRenderer && meSpriteRenderer->gameObject().activeSelf();
}

void Player::HideMeImage() {
    // The marker's object stays active until its fade completes, so IsMarkerShown alone would let
    // a second call restart the fade.
    if (!IsMarkerShown() || markerFade_.IsActive()) return;
    engine::Renderer* marker = meSpriteRenderer;
    markerFade_ = engine::DOFade(*marker, 0, MarkerFade);
    markerFade_.OnComplete([marker] {
        // Opacity goes back to 1 while the marker is being hidden, so whoever activates it next
        // gets a visible picture.
        marker->SetOpacity(1);
        marker->gameObject().SetActive(false);
    });
}

void Player::OnUseItem(::Korvel::Tumbra::ItemType type) {
    itemType = type;
    useItem = true;
    // The type is recorded first: without config data the runner does not grow, yet its landings
    // and jump-pad flights still count as giant.
    if (type != ItemType::Gigantism || !playerConfigData) return;
    scaleTween_.Kill();
    scaleTween_ = engine::DOScale(transform(), playerConfigData->GiantismScale(), GiantTween);
    scaleTween_.SetEase(engine::Ease::OutBack);
}

void Player::CompleteUseItem(::Korvel::Tumbra::ItemType type) {
    if (type == ItemType::Gigantism) {
        // Only the growth stops: a jump-pad flight under way goes on to its landing point.
        scaleTween_.Kill();
        scaleTween_ = engine::DOScale(transform(), 1.0f, GiantTween);
    }
    // Cleared whichever type is passed, so the next landing is an ordinary one even while the body
    // is still shrinking.
    useItem = false;
    itemType = ItemType::None;
}

void Player::ShowJumpParticle(engine::Vec3 position) {
    ObjectPool* pool = ObjectPool::Instance();
    if (!pool) return;
    if (auto* effect = pool->Dequeue<PlayerJumpParticle>("jumpParticleName"))
        effect->Show(position, rigTransform ? rigTransform->localEulerAngles() : engine::Vec3{});
}

void Player::ShowLandingParticle(engine::Vec3 position) {
    if (itemType != ItemType::Gigantism) {
        ShowJumpParticle(position);
        return;
    }
    ObjectPool* pool = ObjectPool::Instance();
    if (!pool) return;
    if (auto* effect = pool->Dequeue<GiantJumpParticle>("GiantJumpParticle")) {
        engine::Vec3 rig = rigTransform ? rigTransform->localEulerAngles() : engine::Vec3{};
        // The giant's burst ignores the position passed in and prefers the rig's own particle
        // point, falling back to the runner's transform.
        engine::Transform* point = jumpParticlePointTransform ? jumpParticlePointTransform : &transform();
        effect->Show(point->position(), {rig.x, rig.y, GetRotateZ()});
    }
}

DirectionType Player::GetOppositeDirectionType() const {
    switch (currentDirectionType) {
    case DirectionType::Up:
        return DirectionType::Down;
    case DirectionType::Down:
        return DirectionType::Up;
    case DirectionType::Left:
        return DirectionType::Right;
    case DirectionType::Right:
        return DirectionType::Left;
    default:
        engine::Log::Error("Failed get opposite directionType");
        return DirectionType::None;
    }
}

void Player::DoMoveToJumpEndPosition(engine::Vec3 jumpEndPosition) {
    if (engine::Rigidbody2D* rb = Rigidbody()) rb->SetVelocity({0, 0});
    if (itemType == ItemType::Gigantism) {
        // Must come before the direction is flipped below, since the cases name the side the
        // runner is leaving. A giant leaving Right for a point at y = 4 lands at y = 3.5.
        switch (currentDirectionType) {
        case DirectionType::Up:
            jumpEndPosition.x += GiantJumpPadOffset;
            break;
        case DirectionType::Down:
            jumpEndPosition.x -= GiantJumpPadOffset;
            break;
        case DirectionType::Left:
            jumpEndPosition.y += GiantJumpPadOffset;
            break;
        case DirectionType::Right:
            jumpEndPosition.y -= GiantJumpPadOffset;
            break;
        default:
            break;
        }
    }
    // Flipped before the calls below, so that the ground shown, the gravity and the later hiding
    // of a stage all go by the new side.
    currentDirectionType = GetOppositeDirectionType();
    MapManager* map = ManagerTable::MapManager();
    if (map) map->ShowGroundStageByJump(currentDirectionType, transform().position());
    currentGravity = GravityFor(currentDirectionType);
    DoRotateRigTransform();
    // The runner may be destroyed before the delay ends, so the callback holds a checked reference
    // instead of this. It reads the direction when it fires, not the one held now.
    engine::Ref<Player> self(this);
    engine::Tweens::DelayedCall(
        HideStageDelay,
        [self] {
            if (!self) return;
            if (MapManager* m = ManagerTable::MapManager()) m->HideGroundStage(self->currentDirectionType);
        },
        true);
    // FixedUpdate tests this handle and holds the velocity at zero for as long as the flight
    // lasts.
    flightTween_ = engine::DOMove(transform(), jumpEndPosition, FlightDuration);
    ChangeMoveDirection();
    currentGroundDepth.Reset();
    if (RunnerFlow* flow = RunnerFlow::Find()) flow->UpdateRound();
    if (auto* sound = GlobalManagerTable::SoundManager()) sound->PlaySFX(Key::Sound::JumpItem, 1, false, 1);
}

engine::Task<void> Player::OnDeadPlayer() {
    if (!CanDie()) co_return;
    engine::Ref<Player> self(this);
    // The burst goes off on the frame of the hit, with the death sound and the shake.
    if (ObjectPool* pool = ObjectPool::Instance()) {
        if (auto* effect = pool->Dequeue<PlayerDeadParticle>("PlayerDeadParticle"))
            effect->Show(transform().position(), rigTransform ? rigTransform->eulerAngles() : engine::Vec3{});
    }
    co_await BasePlayer::OnDeadPlayer();
    // The runner may have been destroyed during the wait; no member may be touched before this
    // check.
    if (!self) co_return;
    if (engine::Rigidbody2D* rb = Rigidbody()) rb->SetVelocity({0, 0});
    if (auto* anim = PlayerAnimation()) anim->SetStandAnimation();
    gameObject().SetActive(false);
    markerFade_.Kill();
    if (meSpriteRenderer) meSpriteRenderer->gameObject().SetActive(false);
    // The scaling and the flight both run on this transform. They have to stop before the reset
    // below, or they would go on writing over the position and scale it sets.
    engine::Tweens::Kill(&transform());
    transform().SetPosition({0, 0, 0});
    transform().SetLocalScale({1, 1, 1});
    if (rigTransform) {
        engine::Tweens::Kill(rigTransform);
        rigTransform->SetLocalEulerAngles({0, 0, 0});
    }
}

void Player::ShowStandAnimation() {
    // Death deactivates the object, so it is switched on again here.
    gameObject().SetActive(true);
    if (auto* anim = PlayerAnimation()) anim->SetStandAnimation();
}

void Player::PlaceAtStart() {
    // The rows under it are found again from the contacts the new physics begins.
    currentGroundDepth.Reset();
    transform().SetPosition(initPosition);
    if (engine::Rigidbody2D* rb = Rigidbody()) rb->SetVelocity({0, 0});
}

void Player::ResetGame() {
    BasePlayer::ResetGame();
}

} // namespace Korvel::Tumbra
