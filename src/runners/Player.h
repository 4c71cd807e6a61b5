#pragma once
// The runner the person plays (id 0): it jumps on a touch anywhere, also over the interface, shows a
// marker during the first rounds, can grow giant, rides jump pads, and its death ends the run.
#include "engine/math/Vector.h"
#include "engine/tween/Tween.h"
#include "runners/BasePlayer.h"

namespace engine {
class Renderer;
}

namespace Korvel::Tumbra {

class Player : public BasePlayer {
    TUMBRA_COMPONENT(Player)
public:
    // A giant runner lands this much further from the new floor after a jump-pad flight.
    static constexpr float GiantJumpPadOffset = 0.5f;
    static constexpr float MarkerFade = 0.5f;
    static constexpr float GiantTween = 0.3f;
    static constexpr float FlightDuration = 1.0f;
    static constexpr float HideStageDelay = 0.3f;

    Player() = default;
    Player(const Player& o);

    // The marker picture over the runner.
    engine::Renderer* meSpriteRenderer = nullptr;

    void ResetGame() override;
    engine::Task<void> OnDeadPlayer() override;
    void GameStart(int userRoundCount) override;
    void Start() override;
    void FixedUpdate() override;
    void Update() override;

    void ShowStandAnimation();
    // Back on the start of the course, at rest, as a fresh scene has it.
    void PlaceAtStart();
    void HideMeImage();
    void OnUseItem(::Korvel::Tumbra::ItemType type);
    void CompleteUseItem(::Korvel::Tumbra::ItemType type);
    void DoMoveToJumpEndPosition(engine::Vec3 jumpEndPosition) override;
    bool IsLocalPlayer() const override { return true; }
    ::Korvel::Tumbra::DirectionType GetOppositeDirectionType() const;
    bool IsMarkerShown() const;

    void RemapReferences(const engine::CloneMap& map) override;

protected:
    void ShowLandingParticle(engine::Vec3 position) override;
    void ShowJumpParticle(engine::Vec3 position) override;

private:
    // A touch, a click, or a jump key pressed during this frame.
    static bool JumpPressed();

    engine::Tween markerFade_;
    engine::Tween scaleTween_;
    engine::Tween flightTween_;
};

} // namespace Korvel::Tumbra
