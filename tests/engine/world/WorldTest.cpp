// Worlds share nothing: two worlds stepped in turn, frame by frame, play exactly as one world alone.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "engine/app/Application.h"
#include "engine/app/DeviceId.h"
#include "engine/log/Log.h"
#include "engine/math/Random.h"
#include "engine/physics/BoxCollider2D.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody2D.h"
#include "engine/prefs/Preferences.h"
#include "engine/resources/Resources.h"
#include "engine/scene/Engine.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/SceneManager.h"
#include "engine/task/Task.h"
#include "engine/time/Time.h"
#include "engine/tween/Tween.h"
#include "engine/world/World.h"

using namespace engine;

namespace {

// What a frame of the script leaves behind, written down exactly.
struct Trace {
    std::vector<std::string> frames;
};

// The script: every frame it draws a random number, now and then throws a box at the others
// (they collide in a walled pen), starts a task that waits a drawn time, and kills the oldest box.
class Director : public Component {
public:
    explicit Director(Trace& trace) : trace_(trace) {}

    void Start() override {
        Tweens::To([this] { return tweened_; }, [this](float v) { tweened_ = v; }, 10.0f, 1.5f)
            .SetEase(Ease::InOutSine)
            .SetLoops(-1, LoopType::Yoyo);
    }

    void Update() override {
        float draw = Random::Value();
        if (draw < 0.3f) Throw();
        if (draw > 0.8f && !boxes_.empty()) {
            Destroy(boxes_.front().Get() ? &boxes_.front()->gameObject() : nullptr);
            boxes_.erase(boxes_.begin());
        }
        if (draw > 0.5f && draw < 0.6f) Waiter(Random::Range(0.05f, 0.5f)).Forget();
        std::ostringstream line;
        line.precision(9);
        line << Time::frameCount() << " draw " << draw << " tween " << tweened_ << " done " << done_
             << " objects " << SceneManager::Instance().ObjectCount();
        for (auto& box : boxes_)
            if (Rigidbody2D* body = box.Get())
                line << " | " << body->GetInstanceID() << " " << body->position().x << ","
                     << body->position().y;
        trace_.frames.push_back(line.str());
    }

private:
    Task<void> Waiter(double seconds) {
        co_await WaitSeconds(seconds);
        ++done_;
    }

    void Throw() {
        auto& go = GameObject::Create("box");
        go.transform().SetPosition({Random::Range(-3.0f, 3.0f), Random::Range(-3.0f, 3.0f), 0});
        go.AddComponent<BoxCollider2D>(Vec2{1, 1});
        auto& body = go.AddComponent<Rigidbody2D>();
        body.SetVelocity({Random::Range(-8.0f, 8.0f), Random::Range(-8.0f, 8.0f)});
        boxes_.emplace_back(&body);
    }

    Trace& trace_;
    std::vector<Ref<Rigidbody2D>> boxes_;
    float tweened_ = 0;
    int done_ = 0;
};

// A world with physics, a pen of four walls and the director, its random numbers seeded.
std::unique_ptr<World> Build(Trace& trace, uint64_t seed) {
    auto world = std::make_unique<World>();
    World::Scope scope(*world);
    world->Install<PhysicsWorld>();
    SceneManager::Instance().CreateScene("Pen");
    Random::InitState(seed);
    const Vec3 walls[] = {{0, -5, 0}, {0, 5, 0}, {-5, 0, 0}, {5, 0, 0}};
    for (int i = 0; i < 4; ++i) {
        auto& wall = GameObject::Create("wall");
        wall.transform().SetPosition(walls[i]);
        wall.AddComponent<BoxCollider2D>(i < 2 ? Vec2{11, 1} : Vec2{1, 11});
    }
    GameObject::Create("director").AddComponent<Director>(trace);
    return world;
}

constexpr int kFrames = 240;

TEST(WorldTest, TwoWorldsSteppedInTurnPlayAsOneWorldAlone) {
    Log::SetConsole(false);
    Trace alone;
    {
        auto world = Build(alone, 1234);
        world->StepFrames(kFrames);
    }
    Trace first, second;
    auto a = Build(first, 1234);
    auto b = Build(second, 1234);
    for (int i = 0; i < kFrames; ++i) {
        a->Step();
        b->Step();
    }
    ASSERT_EQ(alone.frames.size(), static_cast<size_t>(kFrames));
    // The script must really exercise what it compares: boxes that move, tasks that end.
    EXPECT_NE(alone.frames.back().find(" | "), std::string::npos);
    EXPECT_EQ(alone.frames.back().find(" done 0 "), std::string::npos);
    for (int i = 0; i < kFrames; ++i) {
        ASSERT_EQ(first.frames[i], alone.frames[i]) << "frame " << i;
        ASSERT_EQ(second.frames[i], alone.frames[i]) << "frame " << i;
    }
}

// What a program sets up for a world (its content folder, its user folder and the device id kept
// there, what it asked of the device without a display) stays that world's.
TEST(WorldTest, TwoWorldsKeepTheirOwnContentFolderAndApplicationState) {
    Log::SetConsole(false);
    const std::filesystem::path scratch =
        std::filesystem::temp_directory_path() / ("tumbra-world-test-" + std::to_string(::getpid()));
    const std::filesystem::path folders[] = {scratch / "a", scratch / "b"};
    World a, b;
    World* worlds[] = {&a, &b};
    for (int i = 0; i < 2; ++i) {
        World::Scope current(*worlds[i]);
        std::filesystem::create_directories(folders[i]);
        Resources::SetContentRoot(folders[i] / "content");
        Application::SetUserDataDir(folders[i]);
        Application::SetClipboardText("clip " + std::to_string(i));
        (void)Application::OpenURL("https://example.org/" + std::to_string(i));
        Application::SetScreenSleep(i == 1);
    }
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        World::Scope current(*worlds[i]);
        EXPECT_EQ(Resources::ContentRoot(), folders[i] / "content");
        EXPECT_EQ(Resources::Resolve("Data/x", ".json"), folders[i] / "content" / "Data" / "x.json");
        EXPECT_EQ(Application::UserDataDir(), folders[i]);
        EXPECT_EQ(Application::ClipboardText(), "clip " + std::to_string(i));
        EXPECT_EQ(Application::LastOpenedURL(), "https://example.org/" + std::to_string(i));
        EXPECT_EQ(Application::IsScreenNeverSleeping(), i == 1);
        // The machine's id when it has one, else the one kept in this world's own folder.
        std::string expected = ComputeDeviceId("/etc/machine-id", folders[i]);
        if (expected.empty()) expected = ComputeDeviceId("/var/lib/dbus/machine-id", folders[i]);
        EXPECT_EQ(Application::DeviceId(), expected);
    }
    // A world given no content folder of its own reads the default one.
    World c;
    World::Scope current(c);
    EXPECT_NE(Resources::ContentRoot(), folders[0] / "content");
    EXPECT_NE(Resources::ContentRoot(), folders[1] / "content");
    std::filesystem::remove_all(scratch);
}

TEST(WorldTest, AWorldTearsDownItsObjectsBeforeItsModulesAndLeavesNoCurrentWorld) {
    Log::SetConsole(false);
    LogCapture log;
    Trace trace;
    {
        auto world = Build(trace, 7);
        world->StepFrames(30);
    }
    EXPECT_FALSE(log.Contains("outlived their world"));
    EXPECT_EQ(World::TryCurrent(), nullptr);
}

TEST(WorldTest, AModuleThatIsNotInstalledStopsTheProgramNamingIt) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_DEATH(
        {
            World world;
            PhysicsWorld::Instance();
        },
        "no module .*PhysicsWorld");
    EXPECT_DEATH(Preferences::Instance(), "no world is current");
}

} // namespace
