#pragma once
// The autoplay bot (--autoplay): plays the game through the same taps a person makes, so headless
// runs and demos exercise the whole game. It allows the consent form when it asks, presses play on
// the title, taps the touch prompts, and on the result popup takes a continue while it has some left
// and goes home otherwise. In a run it
// looks ahead of the local runner with ray and overlap queries and taps so that each jump is centred
// over the hazard ahead, as a skilled player times it. A persona other than the skilled one aims the
// same way but taps as a person does: no sooner than its reaction after the hazard came into view
// and after its last landing, off its aim by its reaction's spread; now and then a tap is lost, and
// the persona taps again once it has seen that nothing happened. Its draws
// come from a stream of its own seeded by the run, so a run stays the same for the same seed, persona and
// content, and the game's own draws are left as they are.
#include "bot/BotPersona.h"
#include "engine/math/Random.h"
#include "engine/math/Vector.h"
#include "engine/scene/Component.h"
#include "engine/scene/Engine.h"
#include "engine/scene/Object.h"

namespace engine {
class Button;
}

namespace Korvel::Tumbra {

class ConsentFormScreen;
class HouseAdsScreen;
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
    BotPersona persona;

    AutoPlayer() = default;
    AutoPlayer(const AutoPlayer& o)
        : engine::Component(o), continuesLeft(o.continuesLeft), persona(o.persona) {}
    void Awake() override;
    void Update() override;

    // Jumps the bot asked for (reports).
    int JumpTaps() const { return jumpTaps_; }
    // Taps the persona meant to make that the game never got.
    int MissedTaps() const { return missedTaps_; }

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
    // The persona's tap for the stretch ahead, given the skilled bot's takeoff (distance ahead) and
    // the distance the runner covers before a tap reaches it.
    void PlayAsPersona(const Span& span, float takeoff, float latency, float speed);
    void SeedForRun();
    // The persona's reaction to the next tap it means, and whether that tap will be missed.
    void DrawReaction();
    void Tap(engine::Vec2 screen);
    // Presses a button the way a person's click does: where the interface routes its clicks in the
    // frame, not in the middle of the frame steps. False when it cannot be pressed now.
    bool Press(engine::Button* button);
    void ClickPressed();
    // The object of the scene, kept once found; while a run is being played it is not looked for.
    template <class T> T* Found(engine::Ref<T>& kept, bool playing);

    float popupWait_ = 0;
    bool lift_ = false;
    engine::Vec2 liftAt_;
    int jumpTaps_ = 0;
    int missedTaps_ = 0;
    // The persona's state: its stream, the run it was seeded for, and the stretch it is reacting to.
    engine::RandomStream random_;
    int seededRun_ = -1;
    bool reacting_ = false, tapped_ = false, misses_ = false, airborne_ = false, retrying_ = false;
    float lastStart_ = 0;
    double seenAt_ = 0, landedAt_ = 0;
    float reaction_ = 0;
    engine::Ref<engine::Button> pressed_;
    engine::Ref<ConsentFormScreen> consent_;
    engine::Ref<HouseAdsScreen> ad_;
    engine::FrameHook clickHook_;
};

} // namespace Korvel::Tumbra
