/*
 * Connects the course to a test in both directions. What the course posts goes over the bus to a
 * listener, which hands it to the recorder, where it becomes a Posted that a test can compare.
 * What the course asks about the run or a runner is answered from plain fields of TestRunState and
 * TestRunner, which the test sets as it likes. SetUp makes the bus, recorder, run and data manager
 * before the test body, and time passes when the test calls Frames or Seconds.
 */
#pragma once
// The course in an empty world on the simulated clock: an event bus with a recorder of what the course
// posts, a stand-in for the run (item in effect, rounds), a stand-in runner body the test drives, and
// the tutorial flag in a preferences file of the test's own.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

#include "cloud/GlobalDataManager.h"
#include "core/GlobalEventManager.h"
#include "course/CourseBuilder.h"
#include "course/CourseRunState.h"
#include "course/CourseRunner.h"
#include "engine/physics/BoxCollider2D.h"
#include "engine/physics/PhysicsLayers.h"
#include "engine/physics/Rigidbody2D.h"
#include "engine/prefs/Preferences.h"
#include "engine/scene/GameObject.h"
#include "tests/support/FullWorldFixture.h"
#include "util/Random.h"

namespace course_test {

using namespace Korvel::Tumbra;

// A field whose payload did not come with the event keeps its default, so an id of -1 is told
// apart from runner 0.
struct Posted {
    EventType type;
    int id = -1;                                   // DeadPlayer
    DirectionType direction = DirectionType::None; // ShowNextGround, HidePreviousGroundDepth
    ItemType item = ItemType::None;                // UseItem
};

// Keeps events in the order they arrive, so posted.back() is the latest. The recorder never clears
// the list, so counts add up over the whole test.
class EventRecorder : public engine::Component {
public:
    std::vector<Posted> posted;
    // The payload's own type decides which field is filled, not the event type; an event with none
    // of these payloads is still recorded.
    void OnEvent(EventType type, engine::Component*, Korvel::EventPayload payload) {
        Posted p{type};
        if (auto* dead = payload.As<DeadPlayerData>()) p.id = dead->id;
        if (auto* d = payload.As<DirectionType>()) p.direction = *d;
        if (auto* use = payload.As<UseItemData>()) p.item = use->itemType;
        posted.push_back(p);
    }
    int Count(EventType type) const {
        int n = 0;
        for (auto& p : posted)
            n += p.type == type;
        return n;
    }
};

// The overrides read the fields at the moment of the call, so a change by the test counts from the
// next question on.
class TestRunState : public engine::Component, public CourseRunState {
public:
    ItemType item = ItemType::None;
    int32_t rounds = 0;
    ItemType CurrentItemType() const override { return item; }
    int32_t UserRoundCount() const override { return rounds; }
};

// A runner body: a dynamic box tagged "Player" that the test moves, with what the course reads of a runner.
class TestRunner : public engine::Component, public CourseRunner {
public:
    int32_t id = 0;
    bool local = true;
    PlayerState state = PlayerState::Move;
    DirectionType direction = DirectionType::Right;
    float moveSpeed = 6;
    // Counts the calls only; direction stays as it is until the test sets it.
    int turns = 0;
    int defaultSpeedCalls = 0;
    std::vector<engine::Vec3> flights;

    int32_t Id() const override { return id; }
    PlayerState GetPlayerState() const override { return state; }
    DirectionType CurrentDirectionType() const override { return direction; }
    bool IsLocalPlayer() const override { return local; }
    void ChangeDirection() override { ++turns; }
    void SetMoveSpeed(float speed) override { moveSpeed = speed; }
    // Goes back to the speed a new runner starts with. The counter shows that the course asked for
    // it, which the speed alone could not.
    void SetDefaultMoveSpeed() override {
        moveSpeed = 6;
        ++defaultSpeedCalls;
    }
    // Notes the landing point and leaves the body where it is, so no flight takes place.
    void DoMoveToJumpEndPosition(engine::Vec3 end) override { flights.push_back(end); }

    static TestRunner& Create(engine::Vec2 at, int32_t id = 0, bool local = true) {
        auto& go = engine::GameObject::Create(local ? "Player" : "AI");
        // Both kinds of runner carry this tag; the layer, the object's name and IsLocalPlayer tell
        // them apart.
        go.SetTag("Player");
        go.SetLayer(engine::LayerMask::NameToLayer(local ? "Player" : "AI"));
        // Placed before the body and collider are added, so they are not first made at the origin.
        go.transform().SetPosition(at);
        auto& body = go.AddComponent<engine::Rigidbody2D>();
        body.SetFixedRotation(true);
        go.AddComponent<engine::BoxCollider2D>(engine::Vec2{0.5f, 0.5f});
        auto& runner = go.AddComponent<TestRunner>();
        runner.id = id;
        runner.local = local;
        return runner;
    }
    // Jumps straight to the place without passing what lies between; contacts follow once frames
    // are stepped.
    void MoveTo(engine::Vec2 at) { transform().SetPosition(at); }
};

class CourseTest : public FullWorldTest {
protected:
    void SetUp() override {
        FullWorldTest::SetUp();
        prefsDir_ = std::filesystem::temp_directory_path() /
                    ("tumbra-course-" + std::to_string(::getpid()) + "-" +
                     ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(prefsDir_);
        // Opened before the data manager exists, so the tutorial flag set below goes to this
        // test's own file.
        engine::Preferences::Instance().Open(prefsDir_ / "prefs.json");
        data = &engine::GameObject::Create("Data").AddComponent<Korvel::GlobalDataManager>();
        // Tests start with the tutorial done; one that needs it must clear the flag itself.
        SetTutorialDone(true);
        auto& busObj = engine::GameObject::Create("Bus");
        bus = &busObj.AddComponent<Korvel::GlobalEventManager>();
        recorder = &busObj.AddComponent<EventRecorder>();
        // Listens to each event number from 0 to 13. An event type with a higher number would go
        // unrecorded until this bound is raised.
        for (int t = 0; t <= 13; ++t)
            subscriptions.push_back(
                bus->AddListener(static_cast<EventType>(t),
                                 [rec = recorder](EventType e, engine::Component* s, Korvel::EventPayload p) {
                                     rec->OnEvent(e, s, p);
                                 }));
        run = &engine::GameObject::Create("Run").AddComponent<TestRunState>();
    }
    void TearDown() override {
        // Dropped while the bus still exists; the base class then takes down the world, and the
        // folder goes last.
        subscriptions.clear();
        FullWorldTest::TearDown();
        std::filesystem::remove_all(prefsDir_);
    }
    void SetTutorialDone(bool done) { data->SetIsShowTutorial(done); }
    // The shipped course, laid from seed 7, which the course tests' expectations are written for.
    // A course that fails to build is a fatal failure of the caller's set-up.
    void BuildShippedCourse(BuiltCourse& out) {
        // Seeded right before building, so random draws made earlier in the test cannot change the
        // layout.
        Korvel::Random::Seed(7);
        common::Result<BuiltCourse> built = BuildCourseFromContent();
        // ASSERT returns from this function only and needs it to be void, hence the out parameter,
        // which is left untouched on failure.
        ASSERT_TRUE(built) << built.Error().message;
        out = *built;
    }
    void Frames(int n) { eng().StepFrames(n); }
    void Seconds(double s) { eng().StepSeconds(s); }

    // These pointers refer to components of the test's world and own nothing, so they are not to
    // be used after TearDown.
    Korvel::GlobalEventManager* bus = nullptr;
    std::vector<Korvel::Subscription> subscriptions;
    EventRecorder* recorder = nullptr;
    TestRunState* run = nullptr;
    Korvel::GlobalDataManager* data = nullptr;

private:
    std::filesystem::path prefsDir_;
};

} // namespace course_test
