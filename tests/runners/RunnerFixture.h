/*
 * Builds a fresh course for each test and records the events raised on it. SetUp creates the bus
 * before the tape, which registers in Awake, then the flow, the pool, the manager, the floor and
 * last the local runner. Tests then call StartRun, Tap or SpawnOne, step the clock and read the
 * tape or the runner. The preferences file and the time scale are shared by the whole process, so
 * both are set right around each test.
 */
#pragma once
// A small stand-in course for the runners: a bus, the game flow, the pool, the runner manager with its
// templates, and a floor of one-unit rows (tagged "GroundDepth", layer "Ground") with the local runner
// standing on it. Tests step the simulated clock.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

#include "cloud/GlobalDataManager.h"
#include "core/EventListener.h"
#include "core/GameConfigData.h"
#include "core/GlobalEventManager.h"
#include "course/GroundDepth.h"
#include "course/ObjectPool.h"
#include "engine/input/Input.h"
#include "engine/log/Log.h"
#include "engine/physics/BoxCollider2D.h"
#include "engine/physics/PhysicsLayers.h"
#include "engine/prefs/Preferences.h"
#include "engine/scene/GameObject.h"
#include "engine/time/Time.h"
#include "flow/GameFlowManager.h"
#include "runners/AIBehaviour.h"
#include "runners/Player.h"
#include "runners/PlayerManager.h"
#include "runners/RunnerEffects.h"
#include "runners/RunnerTemplates.h"
#include "tests/support/FullWorldFixture.h"
#include "util/ConfigAsset.h"
#include "util/Helper.h"
#include "util/Random.h"

// Keeps every event of the listed types with the payloads the runners care about.
class EventTape : public engine::Component, public Korvel::EventListener {
    TUMBRA_COMPONENT(EventTape)
public:
    // Only CollisionGroundDepth fills rows; DeadPlayer leaves them at their defaults and sets id.
    // Events without a payload keep id -1.
    struct Entry {
        Korvel::Tumbra::EventType type;
        Korvel::Tumbra::CollisionGroundDepthData rows;
        int32_t id = -1;
    };
    std::vector<Entry> entries;
    void Awake() override { RegisterEvents(); }
    // Each comparison adds 0 or 1 to the sum.
    int Count(Korvel::Tumbra::EventType t) const {
        int n = 0;
        for (auto& e : entries)
            n += e.type == t;
        return n;
    }
    // Returns copies in order of arrival, so the result stays valid when later events make entries
    // grow.
    std::vector<Entry> Of(Korvel::Tumbra::EventType t) const {
        std::vector<Entry> out;
        for (auto& e : entries)
            if (e.type == t) out.push_back(e);
        return out;
    }

protected:
    void AddEvents() override {
        using Korvel::Tumbra::EventType;
        // Events with data need the handler typed by their payload; the three without data share
        // one loop below, where t is captured by value because the loop variable is gone when the
        // event arrives.
        AddEvent<Korvel::Tumbra::CollisionGroundDepthData>(
            EventType::CollisionGroundDepth, [this](const auto& d) {
                entries.push_back({EventType::CollisionGroundDepth, d, d.id});
            });
        AddEvent<Korvel::Tumbra::DeadPlayerData>(EventType::DeadPlayer, [this](const auto& d) {
            entries.push_back({EventType::DeadPlayer, {}, d.id});
        });
        for (EventType t : {EventType::GameOver, EventType::UseItemSKill, EventType::StartGame})
            AddEvent(t, [this, t] { entries.push_back({t, {}, -1}); });
    }
};

class RunnerTest : public FullWorldTest {
protected:
    // Height of the floor's upper edge. Rows are one unit high and centred at RowTop - 0.5; the
    // runner's centre starts at RowTop plus half its body.
    static constexpr float RowTop = 0;

    void SetUp() override {
        FullWorldTest::SetUp();
        // Drops the loaded config so that values changed by an earlier test do not carry over.
        Korvel::ConfigAsset<Korvel::Tumbra::GameConfigData>::Unload();
        // A fixed seed repeats the same random choices on every run.
        Korvel::Random::Seed(7);
        // The process id keeps test processes running side by side from sharing one file;
        // DeleteAll clears what an earlier process with the same id may have left.
        prefsFile_ = std::filesystem::temp_directory_path() /
                     ("tumbra-runner-prefs-" + std::to_string(::getpid()) + ".json");
        engine::Preferences::Instance().Open(prefsFile_);
        engine::Preferences::Instance().DeleteAll();
        data = &engine::GameObject::Create("Data").AddComponent<Korvel::GlobalDataManager>();
        // A touch makes the runner jump only when the tutorial counts as shown, so that is the
        // starting state here.
        data->SetIsShowTutorial(true);

        auto& bus = engine::GameObject::Create("Bus");
        bus.AddComponent<Korvel::GlobalEventManager>();
        tape = &engine::GameObject::Create("Tape").AddComponent<EventTape>();
        auto& flowGo = engine::GameObject::Create("GameFlow");
        flow = &flowGo.AddComponent<Korvel::Tumbra::GameFlowManager>();
        flow->gameConfigData = Korvel::Tumbra::GameConfigData::Instance();
        engine::GameObject::Create("ObjectPool").AddComponent<Korvel::Tumbra::ObjectPool>();

        using Korvel::Tumbra::RunnerTemplates;
        auto& managerGo = engine::GameObject::Create("PlayerManager");
        // The object stays inactive while the templates are assigned and is switched on
        // afterwards, so the manager becomes active with its fields filled.
        managerGo.SetActive(false);
        manager = &managerGo.AddComponent<Korvel::Tumbra::PlayerManager>();
        manager->aiTemplate = &RunnerTemplates::MakeAITemplate();
        manager->jumpParticleTemplate =
            &RunnerTemplates::MakeEffectTemplate<PlayerJumpParticle>("Jump", "#FFFFFF");
        manager->playerDeadParticleTemplate = &RunnerTemplates::MakeDeathBurstTemplate("Dead");
        manager->giantJumpParticle =
            &RunnerTemplates::MakeEffectTemplate<Korvel::Tumbra::GiantJumpParticle>("Giant", "#FFD000");
        manager->jumpPadParticleObj =
            &RunnerTemplates::MakeEffectTemplate<Korvel::Tumbra::JumpPadParticle>("Pad", "#40FF40");
        managerGo.SetActive(true);

        // Centres run from -19.5 to 59.5, which gives an unbroken floor from x = -20 to x = 60.
        for (int i = -20; i < 60; ++i)
            floor.push_back(&Row("Floor" + std::to_string(i), {i + 0.5f, RowTop - 0.5f}));
        player = RunnerTemplates::MakePlayer({0, RowTop + Korvel::Tumbra::RunnerTemplates::BodySize / 2, 0})
                     .GetComponent<Korvel::Tumbra::Player>();
        eng().StepFrames(2);
    }
    void TearDown() override {
        // The scale is global, so a test that slowed or stopped time would otherwise affect the
        // next one.
        engine::Time::SetTimeScale(1);
        FullWorldTest::TearDown();
        std::filesystem::remove(prefsFile_);
    }

    // A one-unit row of the course.
    engine::GameObject& Row(const std::string& name, engine::Vec2 centre, engine::Vec2 size = {1, 1}) {
        // The position is the middle of the row, not its top: with height 1, a centre at y = -0.5
        // puts the upper edge at 0.
        auto& go = engine::GameObject::Create(name);
        go.transform().SetPosition({centre.x, centre.y, 0});
        go.SetTag("GroundDepth");
        go.SetLayer(engine::LayerMask::NameToLayer("Ground"));
        go.AddComponent<engine::BoxCollider2D>(size);
        go.AddComponent<Korvel::Tumbra::GroundDepth>();
        return go;
    }
    // The layer's name also names the object. The box is half a unit wide and high, so a centre at
    // y = 0.25 rests it on the floor.
    engine::GameObject& Hazard(const char* layer, engine::Vec2 centre) {
        auto& go = engine::GameObject::Create(layer);
        go.transform().SetPosition({centre.x, centre.y, 0});
        go.SetLayer(engine::LayerMask::NameToLayer(layer));
        go.AddComponent<engine::BoxCollider2D>(engine::Vec2{0.5f, 0.5f}, engine::Vec2{}, true);
        return go;
    }
    // Starts the local runner's run and lets it land.
    void StartRun(int round = 0) {
        player->GameStart(round);
        eng().StepSeconds(0.5);
        // A failed ASSERT returns from this helper only; the calling test goes on.
        ASSERT_EQ(player->PlayerState(), Korvel::Tumbra::PlayerState::Move);
    }
    static void Tap() {
        // Press and release are both queued before a frame runs, so the caller must step a frame
        // for the tap to be seen.
        engine::Input::PushPointerDown({10, 10});
        engine::Input::PushPointerUp({10, 10});
    }
    // The computer runner the manager just brought in.
    Korvel::Tumbra::AIBehaviour* SpawnOne() {
        // Compares the manager's runners with a copy taken before the spawn and returns the one
        // whose id is new. The result is null when none was added or when the new one is not an
        // AIBehaviour.
        auto before = manager->playerDict;
        manager->SpawnAI();
        for (auto& [id, ref] : manager->playerDict)
            if (!before.count(id)) return dynamic_cast<Korvel::Tumbra::AIBehaviour*>(ref.Get());
        return nullptr;
    }
    Korvel::GlobalEventManager& Bus() {
        // The lookup's result is dereferenced unchecked, so call this only while the Bus object
        // from SetUp exists.
        return *engine::SceneManager::Instance().FindObjectOfType<Korvel::GlobalEventManager>();
    }

    // These pointers do not own their objects; they are set in SetUp, and TearDown deletes nothing
    // through them.
    EventTape* tape = nullptr;
    Korvel::Tumbra::GameFlowManager* flow = nullptr;
    Korvel::GlobalDataManager* data = nullptr;
    Korvel::Tumbra::PlayerManager* manager = nullptr;
    Korvel::Tumbra::Player* player = nullptr;
    // In order from left to right: floor[20] is the row from x = 0 to x = 1.
    std::vector<engine::GameObject*> floor;
    std::filesystem::path prefsFile_;
};
