#include "bot/AutoPlayer.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "core/ManagerTable.h"
#include "core/PlayerConfigData.h"
#include "core/RunTape.h"
#include "course/HazardTable.h"
#include "engine/input/Input.h"
#include "engine/physics/Physics2D.h"
#include "engine/render/RenderSystem.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/SceneManager.h"
#include "engine/time/Time.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiSystem.h"
#include "flow/GameFlowManager.h"
#include "runners/Player.h"
#include "runners/PlayerManager.h"
#include "runners/RunnerTemplates.h"
#include "ui/ConsentFormScreen.h"
#include "ui/ContinueButton.h"
#include "ui/HouseAdsScreen.h"
#include "ui/KeyPopup.h"
#include "ui/PopupController.h"
#include "ui/ResultPopup.h"
#include "ui/TitlePopup.h"
#include "ui/TouchAlarmPanel.h"
#include "ui/UIManager.h"

namespace Korvel::Tumbra {

namespace {

// Away from the floor, for each direction of the ring.
engine::Vec2 UpOf(DirectionType d) {
    switch (d) {
    case DirectionType::Up:
        return {-1, 0};
    case DirectionType::Down:
        return {1, 0};
    case DirectionType::Left:
        return {0, -1};
    case DirectionType::Right:
        return {0, 1};
    default:
        return {};
    }
}

// Where a jump from here is clear of a thorn's height: the centre's distances along the course from
// the takeoff point at which the body's lower face rises above and falls back below that height.
struct JumpShape {
    float rise = 0.15f;
    float fall = 3.45f;
    float length = 3.6f; // where the centre lands
};

JumpShape Shape() {
    JumpShape s;
    const PlayerConfigData* p = PlayerConfigData::Load();
    const GameFlowManager* flow = ManagerTable::GameFlowManager();
    const float g = flow ? std::abs(flow->GetGravity(DirectionType::Up).x) : 0.0f;
    if (!p || g <= 0) return s;
    // A thorn stands 0.4 high; the margin keeps the feet off its tip.
    constexpr float clearance = 0.45f;
    const float v0 = p->JumpForce(); // the runners' bodies weigh 1
    const float disc = v0 * v0 - 2 * g * clearance;
    const float air = p->DefaultMoveSpeed();
    s.length = air * 2 * v0 / g;
    if (disc > 0) {
        s.rise = air * (v0 - std::sqrt(disc)) / g;
        s.fall = air * (v0 + std::sqrt(disc)) / g;
    } else {
        s.rise = s.fall = s.length / 2;
    }
    return s;
}

} // namespace

void AutoPlayer::Awake() {
    clickHook_ = engine::Engine::Instance().AddHook(
        engine::FramePhase::Animators, [this] { ClickPressed(); }, engine::UiSystem::ClickOrder);
}

bool AutoPlayer::Press(engine::Button* button) {
    if (!button || !button->gameObject().activeInHierarchy() || !button->IsInteractable()) return false;
    pressed_ = engine::Ref<engine::Button>(button);
    return true;
}

void AutoPlayer::ClickPressed() {
    engine::Button* button = pressed_.Get();
    pressed_ = {};
    if (button && button->gameObject().activeInHierarchy() && button->IsInteractable())
        button->onClick.Invoke();
}

void AutoPlayer::Tap(engine::Vec2 screen) {
    const engine::Vec2 window = engine::Screen::ToWindow(screen);
    engine::Input::PushPointerMove(window);
    engine::Input::PushPointerDown(window);
    lift_ = true;
    liftAt_ = window;
}

void AutoPlayer::Update() {
    // A tap lifts on the frame after it went down, so the interface sees a click.
    if (lift_) {
        engine::Input::PushPointerUp(liftAt_);
        lift_ = false;
        return;
    }
    AnswerPopups(engine::Time::unscaledDeltaTime());
    PlayRun();
}

template <class T> T* AutoPlayer::Found(engine::Ref<T>& kept, bool playing) {
    // Only an active one counts, as the scene's own search finds only those.
    if (T* t = kept.Get()) return t->gameObject().activeInHierarchy() ? t : nullptr;
    if (playing) return nullptr;
    kept = engine::Ref<T>(engine::SceneManager::Instance().FindObjectOfType<T>());
    return kept.Get();
}

void AutoPlayer::AnswerPopups(float dt) {
    const engine::Vec2 centre{engine::Screen::width() / 2, engine::Screen::height() / 2};
    PopupController* popups = ManagerTable::PopupController();
    UIManager* ui = ManagerTable::UIManager();
    auto* title = popups ? dynamic_cast<TitlePopup*>(popups->GetPopUp(Key::Popup::Title)) : nullptr;
    auto* result = popups ? dynamic_cast<ResultPopup*>(popups->GetPopUp(Key::Popup::Result)) : nullptr;
    TouchAlarmPanel* prompt = ui ? ui->GetPanel<TouchAlarmPanel>() : nullptr;
    const bool titleUp = title && title->IsOpen();
    const bool resultUp = result && result->IsOpen();
    const bool promptUp = prompt && prompt->gameObject().activeInHierarchy();
    // Neither the consent form nor an advertisement comes up while a run is being played, and looking
    // for them walks every object of the scene; once found they are kept.
    GameFlowManager* flow = ManagerTable::GameFlowManager();
    const bool playing = flow && flow->GameState() == GameState::Start && engine::Time::timeScale() != 0;
    ConsentFormScreen* consent = Found(consent_, playing);
    const bool consentUp = consent && consent->IsFormShown();
    // A rewarded advertisement is watched to its end, then closed.
    HouseAdsScreen* ad = Found(ad_, playing);
    if (ad && ad->IsCardShown()) {
        if (Press(ad->closeButton.Get())) popupWait_ = 0;
        return;
    }
    if (!titleUp && !resultUp && !promptUp && !consentUp) {
        popupWait_ = 0;
        return;
    }
    popupWait_ += dt;
    if (popupWait_ < ReadSeconds) return;
    popupWait_ = 0;
    if (consentUp) {
        Press(consent->acceptButton.Get());
    } else if (promptUp) {
        Tap(centre);
    } else if (resultUp) {
        engine::Button* cont = result->continueButton.Get();
        if (continuesLeft > 0 && result->CanContinue() && Press(cont)) {
            --continuesLeft;
        } else {
            Press(result->homeButton.Get());
        }
    } else if (titleUp) {
        Press(title->playButton.Get());
    }
}

bool AutoPlayer::FindHazardAhead(const Player& player, Span& first, float& nextStart) {
    const engine::Vec2 up = UpOf(player.CurrentDirectionType());
    const engine::Vec3 m = player.MoveDirection();
    const engine::Vec2 along{m.x, m.y};
    const engine::Vec3 p = player.transform().position();
    const float half = RunnerTemplates::BodySize / 2 * player.transform().localScale().x;
    const engine::Vec2 feet = engine::Vec2{p.x, p.y} - up * half;
    const HazardMasks masks = BotHazardMasks();
    const int hazards = masks.hazards;
    // Rays along the floor find the near edge of the first raised hazard, a thorn, (at its middle
    // height) and of the first of any (at the floor).
    float nearest = LookAhead + 1;
    for (const auto& [height, mask] :
         std::array<std::pair<float, int>, 2>{{{0.2f, masks.raised}, {0.0f, hazards}}}) {
        engine::RaycastHit2D hit = engine::Physics2D::Raycast(feet + up * height, along, LookAhead, mask);
        if (hit) nearest = std::min(nearest, hit.distance);
    }
    if (nearest > LookAhead) return false;
    // Overlap probes walk on from there: hazards closer together than a runner's length are one
    // stretch; the next hazard after it is where the next takeoff must come before.
    constexpr float step = 0.05f;
    constexpr float mergeGap = 0.5f;
    auto hazardAt = [&](float d) {
        return engine::Physics2D::OverlapCircle(feet + along * d + up * 0.1f, 0.1f, hazards) != nullptr;
    };
    first = {nearest, nearest};
    float d = nearest;
    for (; d <= LookAhead + mergeGap; d += step) {
        if (hazardAt(d))
            first.end = d;
        else if (d - first.end > mergeGap)
            break;
    }
    nextStart = LookAhead + 1;
    for (; d <= LookAhead; d += step)
        if (hazardAt(d)) {
            nextStart = d;
            break;
        }
    return true;
}

void AutoPlayer::PlayRun() {
    PlayerManager* manager = ManagerTable::PlayerManager();
    GameFlowManager* flow = ManagerTable::GameFlowManager();
    Player* player = manager ? manager->GetLocalPlayer() : nullptr;
    if (!player || !flow || flow->GameState() != GameState::Start || engine::Time::timeScale() == 0) return;
    if (!persona.Skilled()) SeedForRun();
    if (player->PlayerState() != PlayerState::Move || !player->gameObject().activeInHierarchy()) {
        // Off the ground: whatever lies ahead after the landing is a stretch to react to anew.
        reacting_ = false;
        airborne_ = true;
        return;
    }
    if (airborne_) {
        airborne_ = false;
        landedAt_ = engine::Time::time();
    }
    Span span;
    float nextStart = 0;
    if (!FindHazardAhead(*player, span, nextStart)) {
        reacting_ = false;
        return;
    }
    const JumpShape shape = Shape();
    const float half = RunnerTemplates::BodySize / 2 * player->transform().localScale().x;
    // Takeoff points (distances ahead) from which the body passes over the stretch: its front must
    // not reach the stretch before it has risen, its back must have left it before it comes down.
    const float latest = span.start - half - shape.rise;
    const float earliest = span.end + half - shape.fall;
    // Centred when the way after the stretch is clear; as early as is safe when another hazard
    // follows soon, so the landing leaves room for the next takeoff.
    const float speed = player->MoveSpeed();
    const float reaction = 0.25f * speed;
    const bool crowded = nextStart - (earliest + shape.length) < reaction + shape.rise + half;
    const float margin = 0.2f * (latest - earliest);
    const float takeoff = earliest < latest && crowded ? earliest + margin : (earliest + latest) / 2;
    // The tap reaches the runner a frame later, run at the ground speed.
    const double dt = engine::Time::deltaTime() > 0 ? engine::Time::deltaTime() : 1.0 / 60;
    const float latency = speed * static_cast<float>(dt);
    if (!persona.Skilled()) return PlayAsPersona(span, takeoff, latency, speed);
    if (takeoff <= latency) {
        Tap({engine::Screen::width() / 2, engine::Screen::height() / 2});
        ++jumpTaps_;
    }
}

void AutoPlayer::SeedForRun() {
    const RunTape& tape = RunTape::Current();
    if (!tape.InRun() || tape.RunNumber() == seededRun_) return;
    seededRun_ = tape.RunNumber();
    // Apart from the game's own stream, which is seeded with the run's seed itself.
    random_ = engine::RandomStream(tape.RunSeed() ^ 0x5EED0F7AB07ull);
    reacting_ = false;
}

void AutoPlayer::PlayAsPersona(const Span& span, float takeoff, float latency, float speed) {
    const double now = engine::Time::time();
    // A stretch that starts further ahead than the last one did is a new one (the course turned a
    // corner, or the one before was passed on foot); the same one only comes nearer.
    constexpr float newStretch = 0.25f;
    if (!reacting_ || span.start > lastStart_ + newStretch) {
        reacting_ = true;
        tapped_ = false;
        // The persona watches the course ahead all along, so the stretch has been in view since it
        // came within sight; but it acts on it only once it is on its feet again.
        seenAt_ = std::max(landedAt_, now - std::max(0.0f, LookAhead - span.start) / std::max(speed, 1.0f));
        retrying_ = false;
        DrawReaction();
    }
    lastStart_ = span.start;
    if (tapped_) return;
    // Aimed at the skilled takeoff; late by as much as this reaction is slower than the persona's
    // usual one (early when faster); and never sooner than the reaction after the stretch came into
    // view and after the last landing (the time to react after a landing that the course allows for).
    // A second try after a missed tap goes as soon as the persona has seen that nothing happened.
    const float late = speed * (reaction_ - persona.reactionMean);
    if ((!retrying_ && takeoff > latency - late) || now - seenAt_ < reaction_) return;
    if (misses_) {
        ++missedTaps_;
        retrying_ = true;
        seenAt_ = now;
        DrawReaction();
        return;
    }
    tapped_ = true;
    Tap({engine::Screen::width() / 2, engine::Screen::height() / 2});
    ++jumpTaps_;
}

void AutoPlayer::DrawReaction() {
    // A normal draw by Box-Muller, kept to what a person awake does.
    const float u1 = std::max(random_.Value(), 1e-6f), u2 = random_.Value();
    const float normal = std::sqrt(-2 * std::log(u1)) * std::cos(6.2831853f * u2);
    reaction_ = std::clamp(persona.reactionMean + persona.reactionSpread * normal, 0.05f,
                           persona.reactionMean + 3 * persona.reactionSpread);
    misses_ = random_.Value() < persona.missRate;
}

} // namespace Korvel::Tumbra
