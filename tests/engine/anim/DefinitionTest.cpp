/*
 * Checks the JSON definitions behind animators and skeletons: how the parser reports mistakes, how
 * the library copes with broken or absent files, and whether the shipped definitions hold the
 * states and events the game relies on. The parser cases work on text alone. ContentFolderTest
 * instead points Resources at a scratch folder and clears the AnimationLibrary on the way in and
 * out, so definitions from one content root do not answer for another.
 */
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "AnimFixture.h"
#include "engine/anim/AnimationLibrary.h"
#include "engine/anim/SkeletonPlayer.h"
#include "engine/resources/Resources.h"

using namespace engine;

namespace {

// One rejected definition. The text has to be well-formed JSON, since nlohmann's parse runs first
// and throws on broken syntax; only its meaning may be wrong.
struct BadCase {
    const char* what;
    const char* text;
    const char* field; // named in the message
};

class DefinitionTest : public AnimTest {};

TEST_F(DefinitionTest, MalformedMachinesNameTheFieldAndLeaveNothingPlayable) {
    // The field is a path with indices from zero, so "keys[1]" is the key that comes earlier than
    // the one before it. 1e39 is a valid double but exceeds the largest float, about 3.4e38, so it
    // has to be caught when narrowing. A "next" on a looping state is refused because a loop has
    // no end to move on from.
    const BadCase cases[] = {
        {"no states", R"({"defaultState": "A"})", "states"},
        {"state without a name", R"({"states": [{"length": 1}]})", "states[0].name"},
        {"negative length", R"({"states": [{"name": "A", "length": -1}]})", "states[0].length"},
        {"length past float range", R"({"states": [{"name": "A", "length": 1e39}]})", "states[0].length"},
        {"speed past float range", R"({"states": [{"name": "A", "length": 1, "loop": true, "speed": 1e39}]})",
         "states[0].speed"},
        {"unknown property",
         R"({"states": [{"name": "A", "length": 1, "tracks": [{"property": "wobble", "keys": [[0, 1]]}]}]})",
         "states[0].tracks[0].property"},
        {"keys out of order",
         R"({"states": [{"name": "A", "length": 1, "tracks": [{"property": "alpha", "keys": [[0.5, 1], [0.2, 0]]}]}]})",
         "states[0].tracks[0].keys[1]"},
        {"key after the end",
         R"({"states": [{"name": "A", "length": 1, "tracks": [{"property": "alpha", "keys": [[2, 1]]}]}]})",
         "states[0].tracks[0].keys[0]"},
        {"bad colour",
         R"({"states": [{"name": "A", "length": 1, "tracks": [{"property": "color", "keys": [[0, "red"]]}]}]})",
         "states[0].tracks[0].keys[0]"},
        {"active as a number",
         R"({"states": [{"name": "A", "length": 1, "tracks": [{"property": "active", "keys": [[0, 1]]}]}]})",
         "states[0].tracks[0].keys[0]"},
        {"unknown ease",
         R"({"states": [{"name": "A", "length": 1, "tracks": [{"property": "alpha", "keys": [[0, 1, "Wobbly"]]}]}]})",
         "states[0].tracks[0].keys[0]"},
        {"event past the end",
         R"({"states": [{"name": "A", "length": 1, "events": [{"time": 3, "name": "X"}]}]})",
         "states[0].events[0].time"},
        {"unnamed event", R"({"states": [{"name": "A", "length": 1, "events": [{"time": 0}]}]})",
         "states[0].events[0].name"},
        {"repeated state", R"({"states": [{"name": "A", "length": 1}, {"name": "A", "length": 1}]})",
         "states[1].name"},
        {"unknown default", R"({"defaultState": "B", "states": [{"name": "A", "length": 1}]})",
         "defaultState"},
        {"next of a loop", R"({"states": [{"name": "A", "length": 1, "loop": true, "next": "A"}]})",
         "states[0].next"},
        {"bad update mode", R"({"updateMode": "Fast", "states": [{"name": "A", "length": 1}]})",
         "updateMode"},
    };
    for (const auto& c : cases) {
        AnimatorController out;
        std::vector<std::string> errors;
        EXPECT_FALSE(ParseAnimatorController(nlohmann::json::parse(c.text), "bad.json", out, errors))
            << c.what;
        // Has to stop the test, because front() on an empty vector is undefined.
        ASSERT_FALSE(errors.empty()) << c.what;
        EXPECT_NE(errors.front().find("bad.json"), std::string::npos) << c.what << ": " << errors.front();
        // The quotes are part of the search. Without them the field "states" would also be found
        // inside a message about 'states[0].name'.
        EXPECT_NE(errors.front().find(std::string("'") + c.field + "'"), std::string::npos)
            << c.what << ": " << errors.front();
        // A failed parse leaves no partial result. In the repeated-state case the first "A" is
        // valid on its own, yet it must not stay in the controller either.
        EXPECT_TRUE(out.states.empty()) << c.what;
        EXPECT_EQ(out.defaultState, -1) << c.what;
    }
}

// A content folder of the test's own, so broken files never touch the shipped ones.
class ContentFolderTest : public AnimTest {
protected:
    void SetUp() override {
        AnimTest::SetUp();
        // The old root has to be read before SetContentRoot below replaces it; TearDown puts it
        // back for the tests that follow.
        saved = Resources::ContentRoot();
        dir = std::filesystem::path(TUMBRA_TEST_BINARY_DIR) / "anim_content";
        // Removes files left by a run that ended before TearDown, since CheckAll would count them
        // as further problems.
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir / "anim");
        Resources::SetContentRoot(dir);
        // Cleared after the switch, so nothing held from the previous root is served in place of
        // this folder's files.
        AnimationLibrary::Instance().Clear();
    }
    // The library is cleared while the world it is installed in still exists, so the base TearDown
    // comes last.
    void TearDown() override {
        Resources::SetContentRoot(saved);
        AnimationLibrary::Instance().Clear();
        std::filesystem::remove_all(dir);
        AnimTest::TearDown();
    }
    void Write(const std::string& name, const std::string& text) {
        // The temporary stream is destroyed at the end of this statement, which flushes and closes
        // the file, so it can be read as soon as Write returns.
        std::ofstream(dir / "anim" / name) << text;
    }
    std::filesystem::path saved, dir;
};

TEST_F(ContentFolderTest, BrokenOrMissingDefinitionsAreReportedAndFallBack) {
    // Each file breaks in another way: a value of the wrong type, JSON cut off in the middle, and
    // a shape attached to a bone that is not defined.
    Write("Broken.json", R"({"states": [{"name": "Show", "length": "long"}]})");
    Write("Garbled.json", R"({"states": [)");
    Write(
        "bad_skeleton.json",
        R"({"bones": [{"name": "root"}], "shapes": [{"bone": "nope", "type": "circle", "radius": 1, "color": "#FFFFFF"}], "clips": []})");
    LogCapture log;
    // CheckAll finds the files by itself and returns one problem for each, including the skeleton,
    // which is not a state machine.
    auto problems = AnimationLibrary::Instance().CheckAll();
    ASSERT_EQ(problems.size(), 3u);
    EXPECT_TRUE(log.Contains("Broken.json", LogLevel::Error));
    EXPECT_TRUE(log.Contains("'states[0].length'", LogLevel::Error));
    EXPECT_TRUE(log.Contains("Garbled.json", LogLevel::Error));
    EXPECT_TRUE(log.Contains("'shapes[0].bone'", LogLevel::Error));

    // Users of the broken machine and of a missing one get empty machines that ignore requests.
    auto& go = GameObject::Create("Popup");
    auto& broken = go.AddComponent<Animator>("anim/Broken");
    broken.Play("Show");
    auto& missing = GameObject::Create("Other").AddComponent<Animator>("anim/Absent");
    EXPECT_TRUE(log.Contains("Absent.json", LogLevel::Error));
    missing.Play("Show");
    eng().StepFrames(3);
    // With no states there is no current one, which shows as a zero hash and an empty clip list,
    // even after Play and three updates.
    EXPECT_EQ(broken.GetCurrentAnimatorStateInfo(0).shortNameHash, 0);
    EXPECT_TRUE(broken.GetCurrentAnimatorClipInfo(0).empty());
    EXPECT_FALSE(missing.GetCurrentAnimatorStateInfo(0).IsName("Show"));

    // A broken skeleton draws as the placeholder and accepts its clips quietly.
    log.Clear();
    auto& runner = SkeletonPlayer::AddTo(GameObject::Create("Runner"), "anim/bad_skeleton");
    ASSERT_NE(runner.skeleton(), nullptr);
    EXPECT_TRUE(runner.skeleton()->placeholder);
    runner.Play("RunIdle");
    eng().Step();
    // The placeholder is drawn as a single magenta shape. The count is asserted because the next
    // line reads element 0.
    ASSERT_EQ(runner.PosedShapes().size(), 1u);
    EXPECT_EQ(runner.PosedShapes()[0].color, Color::Magenta());
    EXPECT_FALSE(log.Contains("RunIdle", LogLevel::Warning));
}

// The state names the game's screens and course devices play, by definition file.
TEST_F(DefinitionTest, ShippedMachinesHoldEveryStateTheGamePlays) {
    // Makes CheckAll read the shipped files anew.
    AnimationLibrary::Instance().Clear();
    LogCapture log;
    auto problems = AnimationLibrary::Instance().CheckAll();
    // The message after << is evaluated only when the check fails, that is, when there is a first
    // problem to print.
    EXPECT_TRUE(problems.empty()) << problems.front();

    const std::map<std::string, std::vector<std::string>> required = {
        {"anim/Map_Jump", {"JumpAndHide"}},
        {"anim/Map_Bridge", {"Spawn", "Hide"}},
        {"anim/BestScoreBanner", {"Show"}},
        {"anim/TouchAlarmPanel", {"IdleEnd"}},
        {"anim/TitleLoadPanel", {"Show", "LoadingEnd", "GameStart", "LoadingIdle", "Restart"}},
        {"anim/ResultPopup", {"ShowContinue", "ShowFinal", "ShowContinueToFinal", "FinalEnd"}},
        {"anim/SettingPopup", {"Show", "Hide"}},
        {"anim/Panel", {"Open"}},
    };
    for (const auto& [resource, states] : required) {
        auto c = AnimationLibrary::Instance().Controller(resource);
        // A negative index means the state is not there. A plain EXPECT lets one run list every
        // missing name.
        for (const auto& s : states)
            EXPECT_GE(c->FindState(Animator::StringToHash(s)), 0) << resource << " " << s;
    }

    // The operations the screens wait for are marked where the screens need them.
    auto eventAt = [](const AnimatorController& c, const std::string& state, const std::string& name) {
        const auto& st = c.states[c.FindState(Animator::StringToHash(state))];
        // Turns the event time into a fraction of the state: 0.45 in a 0.5 s state gives 0.9. A
        // state of length zero divides by 1 instead of by zero.
        for (const auto& e : st.clip.events)
            if (e.name == name) return e.time / (st.clip.length > 0 ? st.clip.length : 1);
        // Lies below any real position, so a missing event fails the checks for 0 or more.
        return -1.0f;
    };
    auto result = AnimationLibrary::Instance().Controller("anim/ResultPopup");
    EXPECT_FLOAT_EQ(eventAt(*result, "FinalEnd", "OnEndClosePopup"), 1.0f); // closing ends with it
    // Event names are compared letter for letter, so the spelling here has to equal the one in the
    // definition files, odd as it looks.
    EXPECT_GE(eventAt(*result, "ShowContinue", "StartContinueProgass"), 0);
    EXPECT_GE(eventAt(*result, "ShowContinue", "ShowRankingBoard"), 0);
    EXPECT_GE(eventAt(*result, "ShowFinal", "ShowRankingBoard"), 0);
    EXPECT_GE(eventAt(*result, "ShowContinueToFinal", "StopContinuePrograss"), 0);
    auto setting = AnimationLibrary::Instance().Controller("anim/SettingPopup");
    // The settings popup switches its animator off once "Show" passes 0.9.
    float open = eventAt(*setting, "Show", "OnEndOpenPopup");
    EXPECT_GE(open, 0);
    // A switched-off animator does not advance and fires nothing, so a mark later than this could
    // be lost.
    EXPECT_LE(open, 0.9f);
    EXPECT_GE(eventAt(*setting, "Hide", "OnEndClosePopup"), 0);
}

TEST_F(DefinitionTest, OneShotStateMovesOnToItsNextState) {
    auto& go = GameObject::Create("Prompt");
    auto& anim = go.AddComponent<Animator>();
    anim.SetController(Machine(R"({"states": [
        {"name": "Show", "length": 0.2, "next": "Idle"},
        {"name": "Idle", "length": 1, "loop": true}]})"));
    // 0.2 s are 12 frames. Looking after 11 and after 13 leaves a frame on either side, so
    // rounding in the summed time cannot decide the result. "Show" plays first because it is
    // listed first and no default is named.
    eng().StepFrames(11);
    EXPECT_TRUE(anim.GetCurrentAnimatorStateInfo(0).IsName("Show"));
    eng().StepFrames(2);
    EXPECT_TRUE(anim.GetCurrentAnimatorStateInfo(0).IsName("Idle"));
}

} // namespace
