/*
 * Drives an Animator on a small Root and Child hierarchy and checks state changes, normalised
 * time, events, update modes, switching off and on, property tracks and copying. SetUp gives it
 * the machine in kMachine and registers one handler per event name, each appending to
 * counter.calls, so tests read the order and number of events from there. Time moves through
 * engine steps, where 60 frames make one second unless a test changes the simulated frame time, or
 * through a direct call to Advance.
 */
#include <cmath>
#include <string>
#include <vector>

#include "AnimFixture.h"
#include "engine/anim/AnimatedProperty.h"
#include "engine/anim/AnimationEventReceiver.h"

using namespace engine;

namespace {

// Two states; "Loop" counts events at its start and a quarter in, "Once" marks its end.
const char* kMachine = R"({
  "defaultState": "Idle",
  "states": [
    {"name": "Idle", "length": 0.5, "loop": true},
    {"name": "Loop", "length": 1.0, "loop": true,
     "tracks": [{"path": "Child", "property": "position.x", "keys": [[0, 0], [1, 10]]}],
     "events": [{"time": 0, "name": "Begin"}, {"time": 0.25, "name": "Quarter"}]},
    {"name": "Once", "length": 0.5,
     "events": [{"time": 0.5, "name": "End"}]}
  ]
})";

// Keeps event names in firing order, so a test can compare the whole sequence as well as count a
// single name.
struct Counter {
    std::vector<std::string> calls;
    int Count(const std::string& n) const {
        return static_cast<int>(std::count(calls.begin(), calls.end(), n));
    }
};

class AnimatorTest : public AnimTest {
protected:
    void SetUp() override {
        AnimTest::SetUp();
        root = &GameObject::Create("Root");
        child = &GameObject::Create("Child", &root->transform());
        anim = &root->AddComponent<Animator>();
        anim->SetController(Machine(kMachine));
        // The lambda copies n, a pointer to a string literal, so it stays valid after the loop
        // ends. It reaches the counter through the fixture, which therefore has to outlive any
        // step that fires events.
        for (const char* n : {"Begin", "Quarter", "End"})
            anim->RegisterAnimationEvent(n, [this, n] { counter.calls.push_back(n); });
    }
    // Plain pointers to objects that live in the scene. Once a test destroys root, none of the
    // three may be used again.
    GameObject* root = nullptr;
    GameObject* child = nullptr;
    Animator* anim = nullptr;
    Counter counter;
};

TEST_F(AnimatorTest, HashIsStableFnv1a) {
    // Known FNV-1a values: the identifiers game code keeps in constants must not change between runs.
    EXPECT_EQ(Animator::StringToHash(""), static_cast<std::int32_t>(0x811C9DC5u));
    // One round by hand: 0x811C9DC5 xor 0x61, times the prime 0x01000193, modulo 2^32, gives
    // 0xE40C292C. The cast matters because the hash is returned as a signed 32-bit value, negative
    // here.
    EXPECT_EQ(Animator::StringToHash("a"), static_cast<std::int32_t>(0xE40C292Cu));
    EXPECT_NE(Animator::StringToHash("Show"), Animator::StringToHash("Hide"));
}

TEST_F(AnimatorTest, DefaultStateOnEnableAndPlayByNameOrId) {
    // No Play has been called yet; the state comes from "defaultState" in the machine that SetUp
    // assigned.
    EXPECT_TRUE(anim->GetCurrentAnimatorStateInfo(0).IsName("Idle"));
    anim->Play("Once");
    AnimatorStateInfo info = anim->GetCurrentAnimatorStateInfo(0);
    EXPECT_TRUE(info.IsName("Once"));
    // A state answers both to its bare name and to the name prefixed with its layer, while
    // shortNameHash below is the hash of the bare name alone.
    EXPECT_TRUE(info.IsName("Base Layer.Once"));
    EXPECT_FALSE(info.IsName("Idle"));
    EXPECT_EQ(info.shortNameHash, Animator::StringToHash("Once"));
    EXPECT_FLOAT_EQ(info.length, 0.5f);
    EXPECT_FALSE(info.loop);

    anim->Play(Animator::StringToHash("Loop"));
    EXPECT_TRUE(anim->GetCurrentAnimatorStateInfo(0).IsName("Loop"));
    auto clips = anim->GetCurrentAnimatorClipInfo(0);
    ASSERT_EQ(clips.size(), 1u);
    // The machine text has no separate clip entries, so the clip reports the name and loop flag of
    // the state that holds it.
    EXPECT_EQ(clips[0].clip->name, "Loop");
    EXPECT_TRUE(clips[0].clip->loop);
}

TEST_F(AnimatorTest, UnknownStateIsLoggedOnceAndKeepsTheCurrentOne) {
    LogCapture log;
    anim->Play("Loop");
    anim->Play("Nope");
    anim->Play("Nope");
    // An id with no matching state has no name to print, so the warning has to carry the number
    // itself.
    anim->Play(12345);
    EXPECT_TRUE(anim->GetCurrentAnimatorStateInfo(0).IsName("Loop"));
    int lines = 0;
    // Counts only lines holding the quoted name, so the separate warning for 12345 does not
    // disturb the total of one for two "Nope" requests.
    for (const auto& l : log.Lines())
        lines += l.text.find("\"Nope\"") != std::string::npos;
    EXPECT_EQ(lines, 1);
    EXPECT_TRUE(log.Contains("12345", LogLevel::Warning));
}

TEST_F(AnimatorTest, NormalisedTimeGrowsAndCountsLoops) {
    anim->Play("Loop");
    // 30 frames are 0.5 s of a 1 s state, so the time reads 0.5 and the track from 0 to 10 gives x
    // = 5. After 60 more frames the time reads 1.5: the whole part counts finished passes and the
    // fraction picks the pose.
    eng().StepFrames(30);
    EXPECT_NEAR(anim->GetCurrentAnimatorStateInfo(0).normalizedTime, 0.5f, 1e-4);
    EXPECT_NEAR(child->transform().localPosition().x, 5.0f, 1e-3);
    eng().StepFrames(60);
    EXPECT_NEAR(anim->GetCurrentAnimatorStateInfo(0).normalizedTime, 1.5f, 1e-4);
    EXPECT_NEAR(child->transform().localPosition().x, 5.0f, 1e-3); // the second pass, half-way again

    // A state that does not loop keeps counting past 1 and holds its last pose.
    anim->Play("Once");
    // 60 frames are 1 s, twice the 0.5 s length, hence 2.0. Play started the new state from zero,
    // so nothing of the 1.5 reached in "Loop" carries over.
    eng().StepFrames(60);
    EXPECT_NEAR(anim->GetCurrentAnimatorStateInfo(0).normalizedTime, 2.0f, 1e-4);
}

TEST_F(AnimatorTest, PlayFromNormalisedTimeAndSpeed) {
    anim->Play("Loop", 0, 0.5f);
    anim->SetSpeed(2);
    eng().StepFrames(15); // 0.25 s at double speed
    // The start at 0.5 plus 0.25 s times speed 2 makes 1.0. The value is reported as 1 and not
    // wrapped back to 0, although the state loops.
    EXPECT_NEAR(anim->GetCurrentAnimatorStateInfo(0).normalizedTime, 1.0f, 1e-4);
}

TEST_F(AnimatorTest, EventsFireOncePerPass) {
    anim->Play("Loop");
    // An event at time 0 has no earlier moment to be crossed from, so the first step after Play
    // has to include the starting point itself.
    eng().Step();
    EXPECT_EQ(counter.Count("Begin"), 1); // the start of the first pass
    EXPECT_EQ(counter.Count("Quarter"), 0);
    // The clock ends near 2.12 (one frame plus 2.1 s), past the start of the third pass but short
    // of its quarter mark at 2.25.
    eng().StepSeconds(2.1);
    // Passes 0, 1 and 2 began; the quarter mark passed in passes 0 and 1 only.
    EXPECT_EQ(counter.Count("Begin"), 3);
    EXPECT_EQ(counter.Count("Quarter"), 2);
}

TEST_F(AnimatorTest, EventsFireWhenAFrameJumpsOverThem) {
    // The engine caps a frame at 0.1 s; a 0.1 s frame still jumps over the mark at 0.25.
    eng().SetSimulatedFrameTime(0.1);
    anim->Play("Loop");
    // Two frames reach 0.2, still before the mark; the third spans 0.2 to 0.3 and has to fire it
    // although no frame lands on 0.25.
    eng().StepFrames(2);
    EXPECT_EQ(counter.Count("Quarter"), 0);
    eng().Step();
    EXPECT_EQ(counter.calls, (std::vector<std::string>{"Begin", "Quarter"}));

    // Longer jumps (driven directly): every pass crossed fires its own events.
    counter.calls.clear();
    anim->Advance(0.9f); // 0.3 -> 1.2: the next pass has begun, its quarter (1.25) is still ahead
    EXPECT_EQ(counter.calls, (std::vector<std::string>{"Begin"}));
    counter.calls.clear();
    anim->Advance(3.0f); // 1.2 -> 4.2: passes begin at 2, 3 and 4; quarters at 1.25, 2.25 and 3.25
    EXPECT_EQ(counter.Count("Begin"), 3);
    EXPECT_EQ(counter.Count("Quarter"), 3);
}

TEST_F(AnimatorTest, EndEventOfAOneShotStateFiresOnce) {
    anim->Play("Once");
    // The event sits exactly at the state's length, so it must fire on reaching the end. The clock
    // then runs on to four times the length, and none of those later frames may fire it again.
    eng().StepSeconds(2);
    EXPECT_EQ(counter.Count("End"), 1);
    // The state is already current here. Play still resets its time, which is what lets the end be
    // crossed a second time.
    anim->Play("Once"); // playing it again restarts it
    eng().StepSeconds(1);
    EXPECT_EQ(counter.Count("End"), 2);
}

TEST_F(AnimatorTest, HandlerThatSwitchesStateStopsTheOldStatesEvents) {
    // Registering a name again replaces the handler from SetUp. If both ran, "Begin" would be in
    // calls twice and the comparison below would fail.
    anim->RegisterAnimationEvent("Begin", [this] {
        counter.calls.push_back("Begin");
        anim->Play("Once");
    });
    eng().SetSimulatedFrameTime(0.4);
    anim->Play("Loop");
    eng().Step();
    EXPECT_EQ(counter.calls, (std::vector<std::string>{"Begin"}));
    // The Play made inside the handler holds after the step: the update that fired the event does
    // not put "Loop" back.
    EXPECT_TRUE(anim->GetCurrentAnimatorStateInfo(0).IsName("Once"));
}

class Receiver : public Component, public IAnimationEventReceiver {
public:
    // The return value tells the animator whether the event was handled. Answering false for other
    // names is what lets "Begin" end up in the log as unknown.
    bool OnAnimationEvent(const std::string& name) override {
        if (name != "Quarter") return false;
        ++quarters;
        return true;
    }
    int quarters = 0;
};

TEST_F(AnimatorTest, ReceiversAnswerAndUnknownEventsAreLoggedOnce) {
    // The callbacks from SetUp have to go first, or they would handle both events and neither the
    // receiver nor the warning would be put to the test.
    anim->UnregisterAnimationEvent("Quarter");
    anim->UnregisterAnimationEvent("Begin");
    auto& receiver = root->AddComponent<Receiver>();
    LogCapture log;
    anim->Play("Loop");
    eng().StepSeconds(2.5);
    // 2.5 s cross the quarter marks at 0.25, 1.25 and 2.25. "Begin" also comes up three times, at
    // 0, 1 and 2, yet leaves a single line in the log.
    EXPECT_EQ(receiver.quarters, 3);
    int lines = 0;
    for (const auto& l : log.Lines())
        lines += l.text.find("\"Begin\"") != std::string::npos;
    EXPECT_EQ(lines, 1);
}

TEST_F(AnimatorTest, TimeScaleStopsGameTimeButNotRealTime) {
    anim->Play("Loop");
    Time::SetTimeScale(0);
    eng().StepFrames(30);
    EXPECT_FLOAT_EQ(anim->GetCurrentAnimatorStateInfo(0).normalizedTime, 0);
    // The mode changes while the state is playing. Time that passed under the zero scale is not
    // made up: the next 30 frames add 0.5 to a clock still at 0, crossing the quarter mark once.
    anim->SetUpdateMode(AnimatorUpdateMode::UnscaledTime);
    eng().StepFrames(30);
    EXPECT_NEAR(anim->GetCurrentAnimatorStateInfo(0).normalizedTime, 0.5f, 1e-4);
    EXPECT_EQ(counter.Count("Quarter"), 1);
}

TEST_F(AnimatorTest, SwitchedOffDoesNotAdvanceAndRestartsOnTheDefaultState) {
    anim->Play("Loop");
    eng().StepFrames(30);
    anim->SetEnabled(false);
    eng().StepFrames(30);
    // State info stays readable while the animator is off and shows the time at which it stopped.
    EXPECT_NEAR(anim->GetCurrentAnimatorStateInfo(0).normalizedTime, 0.5f, 1e-4);
    EXPECT_EQ(counter.Count("Quarter"), 1);

    anim->SetEnabled(true);
    EXPECT_TRUE(anim->GetCurrentAnimatorStateInfo(0).IsName("Idle"));

    // Kept state: switching back on resumes where it was.
    anim->Play("Loop");
    eng().StepFrames(30);
    anim->SetKeepAnimatorStateOnDisable(true);
    anim->SetEnabled(false);
    anim->SetEnabled(true);
    eng().StepFrames(6);
    // 30 frames before and 6 after make 36/60 = 0.6. A restart on "Idle", which is 0.5 s long,
    // would read 0.2 instead.
    EXPECT_NEAR(anim->GetCurrentAnimatorStateInfo(0).normalizedTime, 0.6f, 1e-4);
}

TEST_F(AnimatorTest, PlayWhileInactiveIsKeptForActivation) {
    root->SetActive(false);
    // A request made while the object is inactive is stored and wins over the default state on
    // activation. It is used up by that activation, as the second round below shows.
    anim->Play("Once");
    root->SetActive(true);
    EXPECT_TRUE(anim->GetCurrentAnimatorStateInfo(0).IsName("Once"));
    // Deactivated and activated again without a request: the default state.
    root->SetActive(false);
    root->SetActive(true);
    EXPECT_TRUE(anim->GetCurrentAnimatorStateInfo(0).IsName("Idle"));
}

// Records what a colour track writes.
class Tint : public Component, public AnimatedProperty {
public:
    // The channel number is used directly as the index, so it must lie in 0 to 3. The colour test
    // reads red at 0 and alpha at 3.
    void SetAnimatedValue(AnimatedChannel ch, float v) override { values[static_cast<int>(ch)] = v; }
    // Colour values run from 0 to 1, so a remaining -1 shows a channel that no track has written.
    float values[4] = {-1, -1, -1, -1};
};

TEST_F(AnimatorTest, TracksDriveChildrenByPath) {
    auto& arm = GameObject::Create("Arm", &child->transform());
    auto& badge = GameObject::Create("Badge", &root->transform());
    auto& tint = arm.AddComponent<Tint>();
    // Replaces the machine from SetUp. It names no default state and nothing calls Play, so its
    // only state starts by itself. Paths are relative to the animator's object, and the empty path
    // means that object.
    anim->SetController(Machine(R"({"states": [{"name": "Pose", "length": 1, "tracks": [
        {"path": "Child/Arm", "property": "rotation", "keys": [[0, 0], [1, 90]]},
        {"path": "Child/Arm", "property": "scale", "interpolation": "step", "keys": [[0, 1], [0.5, 2]]},
        {"path": "Child/Arm", "property": "color", "keys": [[0, "#000000FF"], [1, "#FF0000"]]},
        {"path": "Badge", "property": "active", "keys": [[0, true], [0.5, false]]},
        {"path": "", "property": "position.y", "keys": [[0, 0, "OutQuad"], [1, 1]]},
        {"path": "Missing", "property": "alpha", "keys": [[0, 1]]}]}]})"));
    // Capturing starts after SetController, so the one line expected for "Missing" must be written
    // while the tracks are applied, and not again in the 45 frames that follow.
    LogCapture log;
    eng().StepFrames(15); // 0.25 s
    // A quarter of the way from 0 to 90 degrees is 22.5. The step track on the scale still holds
    // its first key, since the second one only takes over at 0.5.
    EXPECT_NEAR(arm.transform().localEulerAngles().z, 22.5f, 1e-3);
    EXPECT_FLOAT_EQ(arm.transform().localScale().x, 1);
    EXPECT_NEAR(tint.values[0], 0.25f, 1e-4);
    // "#FF0000" gives no alpha and is read as opaque, so blending from an alpha of FF stays at 1
    // throughout.
    EXPECT_FLOAT_EQ(tint.values[3], 1);
    EXPECT_TRUE(badge.activeSelf());
    // The ease written on the first key shapes the stretch up to the next one: 1 - 0.75 * 0.75 =
    // 0.4375, where a straight line would give 0.25.
    EXPECT_NEAR(root->transform().localPosition().y, 1 - 0.75f * 0.75f, 1e-4); // out-quad at 0.25
    eng().StepFrames(30);                                                      // 0.75 s
    // A single number in a scale key drives both axes: x was checked at the first key, y is
    // checked here at the second.
    EXPECT_FLOAT_EQ(arm.transform().localScale().y, 2);
    EXPECT_FALSE(badge.activeSelf());
    int missing = 0;
    for (const auto& l : log.Lines())
        missing += l.text.find("\"Missing\"") != std::string::npos;
    EXPECT_EQ(missing, 1);
}

TEST_F(AnimatorTest, CopiesStartOnTheDefaultStateWithoutTheOriginalsCallbacks) {
    anim->Play("Once");
    // The original goes inactive before copying and stays so. Its own "End" therefore cannot reach
    // the counter, and anything counted later could only come from the copy.
    root->SetActive(false);
    GameObject& copy = Instantiate(*root);
    copy.SetActive(true);
    auto* copied = copy.GetComponent<Animator>();
    ASSERT_NE(copied, nullptr);
    EXPECT_TRUE(copied->GetCurrentAnimatorStateInfo(0).IsName("Idle"));
    copied->Play("Once");
    LogCapture log;
    // One second is enough for the copy to pass the end of "Once" at 0.5 s. Having no handler, it
    // logs the event as unknown instead of calling back into this fixture.
    eng().StepSeconds(1);
    EXPECT_EQ(counter.Count("End"), 0);
    EXPECT_TRUE(log.Contains("\"End\"", LogLevel::Warning));
}

TEST_F(AnimatorTest, NanSpeedHoldsThePoseInsteadOfSamplingOutsideTheKeys) {
    anim->Play("Loop");
    eng().StepFrames(15);
    float x = child->transform().localPosition().x;
    // NaN plus any number stays NaN, so one bad step let into the clock would spoil it for good,
    // and comparisons against key times would all be false.
    anim->SetSpeed(std::nanf(""));
    eng().StepFrames(3);
    EXPECT_FLOAT_EQ(child->transform().localPosition().x, x);
    anim->SetSpeed(1);
    eng().StepFrames(15);
    // 15 frames before and 15 after make 0.5; the three frames with the NaN speed add nothing, and
    // the clock is still usable.
    EXPECT_NEAR(anim->GetCurrentAnimatorStateInfo(0).normalizedTime, 0.5f, 1e-4);
}

TEST_F(AnimatorTest, DestroyedDuringItsOwnEventIsSafe) {
    // The handler destroys the object whose animator is calling it at that moment, so the update
    // must cope with losing its owner part-way.
    anim->RegisterAnimationEvent("Begin", [this] { Destroy(root); });
    anim->Play("Loop");
    eng().StepFrames(3);
    // Looks the animator up through the scene, because anim points at a destroyed component by
    // now.
    EXPECT_EQ(SceneManager::Instance().FindObjectOfType<Animator>(true), nullptr);
}

} // namespace
