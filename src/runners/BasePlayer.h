#pragma once
// What every runner shares: it runs along its course direction at a set speed (a position change, not
// a velocity), is pulled to its floor by its own gravity, jumps, lands when a short ray finds the
// floor, reports the rows it touches, turns onto the next direction, and dies and resets.
#include <cstdint>
#include <memory>

#include "core/Enums.h"
#include "core/EventType.h"
#include "course/CourseRunner.h"
#include "engine/math/Vector.h"
#include "engine/scene/Component.h"
#include "engine/task/Task.h"
#include "engine/tween/Tween.h"

namespace engine {
class GameObject;
class Rigidbody2D;
class Transform;
} // namespace engine

class PlayerAnimation;

namespace Korvel::Tumbra {

class PlayerConfigData;

class BasePlayer : public engine::Component, public CourseRunner {
public:
    // Seconds after a turn during which row contacts are ignored (real time).
    static constexpr float ChangeDirectionGuard = 0.5f;
    static constexpr float RotateDuration = 0.3f;
    static constexpr float DeathWait = 0.3f;
    // Beyond this distance from the middle on either axis a runner has left the play area.
    static constexpr float PlayAreaLimit = 100;

    // Set by the runner's template.
    PlayerConfigData* playerConfigData = nullptr;
    engine::Transform* rigTransform = nullptr;
    engine::Transform* jumpParticlePointTransform = nullptr;
    engine::Transform* landingParticlePointTransform = nullptr;
    engine::Vec3 initPosition;
    // Written by the level steps of the game flow and by moving walkways.
    float moveSpeed = 0;

    ::Korvel::Tumbra::PlayerState PlayerState() const { return playerState; }
    int32_t Id() const { return id; }
    engine::Vec3 MoveDirection() const { return {moveDirection.x, moveDirection.y, 0}; }
    ::Korvel::Tumbra::DirectionType CurrentDirectionType() const { return currentDirectionType; }
    float MoveSpeed() const { return moveSpeed; }
    ::PlayerAnimation* PlayerAnimation();
    engine::Rigidbody2D* Rigidbody();
    engine::Vec2 CurrentGravity() const { return currentGravity; }
    ::Korvel::Tumbra::ItemType ItemType() const { return itemType; }
    bool UseItem() const { return useItem; }
    bool IsChangingDirection() const { return isChangingDirection; }
    const engine::Ref<GroundDepth>& CurrentGroundDepth() const { return currentGroundDepth; }

    // What the course's hazards, devices and triggers read of a runner.
    ::Korvel::Tumbra::PlayerState GetPlayerState() const override { return playerState; }
    bool IsLocalPlayer() const override { return false; }
    void DoMoveToJumpEndPosition(engine::Vec3) override {}

    void Jump();
    void ChangeDirection();
    void SetMoveSpeed(float speed) { moveSpeed = speed; }
    void SetDefaultMoveSpeed();
    void KillPlayer();

    virtual void ResetGame();
    // A runner already dead, or off the course (inactive), has no death to run.
    bool CanDie() const;
    // Returns at once when the runner cannot die.
    virtual engine::Task<void> OnDeadPlayer();
    virtual void GameStart(int userRoundCount);

    void Start() override;
    void FixedUpdate() override;
    void Update() override;
    void OnCollisionEnter2D(const engine::Collision2D& collision) override;
    void RemapReferences(const engine::CloneMap& map) override;

    // The table angle of a direction about the view axis; 0 outside the table.
    static float GetRotateZ(::Korvel::Tumbra::DirectionType direction);

protected:
    BasePlayer() = default;
    BasePlayer(const BasePlayer& o);

    virtual void ShowLandingParticle(engine::Vec3 position) = 0;
    virtual void ShowJumpParticle(engine::Vec3 position) = 0;

    bool GroundCheck();
    // Zero vector, with an error line, outside the table.
    engine::Vec2 GetJumpDirection(::Korvel::Tumbra::DirectionType direction) const;
    engine::Vec2 GetMoveDirection(::Korvel::Tumbra::DirectionType direction) const;
    // Right, with an error line, outside the table.
    static ::Korvel::Tumbra::DirectionType GetNextDirectionType(::Korvel::Tumbra::DirectionType direction);
    float GetRotateZ() const { return GetRotateZ(currentDirectionType); }
    void DoRotateRigTransform();
    void ChangeMoveDirection();
    void ChangePlayerState(::Korvel::Tumbra::PlayerState state) { playerState = state; }
    void UseJumpSkillByItem();
    // The gravity the game flow gives for a direction (zero without a game flow).
    static engine::Vec2 GravityFor(::Korvel::Tumbra::DirectionType direction);
    // The shared frame step: landing detection while airborne.
    void FrameStep();
    // The shared physics step: the run along the course and the pull to the floor.
    void PhysicsStep();
    void Land();
    // Reports the runner dead, once, when it has left the play area (fallen off the course).
    void CheckPlayArea();
    // Whether the row lies wholly behind the runner's middle along its direction.
    bool IsBehind(const engine::GameObject& row) const;
    // How far the row's middle lies ahead of the runner's middle along its direction.
    float OffsetAlong(const engine::GameObject& row) const;
    // Whether the row lies nearer under the runner's middle than the other one.
    bool IsNearerMiddle(const engine::GameObject& row, const engine::GameObject& than) const;

    ::Korvel::Tumbra::PlayerState playerState = ::Korvel::Tumbra::PlayerState::Spawn;
    ::Korvel::Tumbra::DirectionType currentDirectionType = ::Korvel::Tumbra::DirectionType::Right;
    int32_t id = 0;
    engine::Vec2 moveDirection{1, 0};
    float jumpElapsed = 0;
    bool setUpBySpawn = false;
    bool isChangingDirection = false;
    engine::Ref<GroundDepth> currentGroundDepth;
    int groundLayerMask = 0;
    engine::Vec2 currentGravity;
    bool useItem = false;
    ::Korvel::Tumbra::ItemType itemType = ::Korvel::Tumbra::ItemType::None;
    bool isForceKill = false; // its leaving the play area was reported
    bool isArriving = false;  // the stored row was found in the physics step now being told

private:
    engine::Task<void> DeactivateNextFrame();

    ::PlayerAnimation* playerAnimation = nullptr;
    engine::Rigidbody2D* rigidbody = nullptr;
    engine::Tween rotateTween_;
    engine::Tween changeGuard_;
};

} // namespace Korvel::Tumbra
