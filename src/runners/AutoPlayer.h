#pragma once
// The autoplay bot (--autoplay): plays the game through the same taps a person makes, so headless
// runs and demos exercise the whole game. It allows the consent form when it asks, presses play on
// the title, taps the touch prompts, and on the result popup takes a continue while it has some left
// and goes home otherwise. In a run it
// looks ahead of the local runner with ray and overlap queries and taps so that each jump is centred
// over the hazard ahead, as a skilled player times it.
#include "engine/math/Vector.h"
#include "engine/scene/Component.h"
#include "engine/scene/Engine.h"
#include "engine/scene/Object.h"

namespace engine {
class Button;
}

namespace Korvel::Tumbra {

class Player;

class AutoPlayer : public engine::Component {
    TUMBRA_COMPONENT(AutoPlayer)
public:
    // Real seconds a popup or prompt stays up before the bot answers it, as a person would read it.
    static constexpr float ReadSeconds = 0.6f;
    // How far ahead of the runner hazards are looked for, world units.
    static constexpr float LookAhead = 7.0f;

    // Continues the bot may still take.
    int continuesLeft = 0;

    AutoPlayer() = default;
    AutoPlayer(const AutoPlayer& o) : engine::Component(o), continuesLeft(o.continuesLeft) {}
    void Awake() override;
    void Update() override;

    // Jumps the bot asked for (reports).
    int JumpTaps() const { return jumpTaps_; }

    // A stretch of hazards ahead, in distances from the runner's centre along its direction.
    struct Span {
        float start = 0, end = 0;
    };
    // The first stretch of hazards ahead (hazards closer together than a runner are one), and where
    // the next hazard after it starts (beyond LookAhead when none); false when the way is clear.
    static bool FindHazardAhead(const Player& player, Span& first, float& nextStart);

private:
    void AnswerPopups(float dt);
    void PlayRun();
    void Tap(engine::Vec2 screen);
    // Presses a button the way a person's click does: where the interface routes its clicks in the
    // frame, not in the middle of the frame steps. False when it cannot be pressed now.
    bool Press(engine::Button* button);
    void ClickPressed();

    float popupWait_ = 0;
    bool lift_ = false;
    engine::Vec2 liftAt_;
    int jumpTaps_ = 0;
    engine::Ref<engine::Button> pressed_;
    engine::FrameHook clickHook_;
};

} // namespace Korvel::Tumbra
