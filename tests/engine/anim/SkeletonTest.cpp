/*
 * Exercises SkeletonPlayer on the shipped runner skeleton: its clips and loop flags, completion
 * and looping, repeated and unknown requests, posed shapes, time control and copies. Each test
 * asks for a clip with Play, steps the engine at 60 frames a second and then reads the player's
 * time or the result of PosedShapes. The tests thus depend on the shipped clip lengths and shape
 * names as well as on the player.
 */
#include <cmath>
#include <map>
#include <string>

#include "AnimFixture.h"
#include "engine/anim/AnimationLibrary.h"
#include "engine/anim/SkeletonPlayer.h"
#include "engine/anim/detail/SkeletonRenderer.h"

using namespace engine;

namespace {

class SkeletonTest : public AnimTest {
protected:
    void SetUp() override {
        AnimTest::SetUp();
        go = &GameObject::Create("Runner");
        player = &SkeletonPlayer::AddTo(*go, "anim/runner_skeleton");
    }
    GameObject* go = nullptr;
    SkeletonPlayer* player = nullptr;
};

TEST_F(SkeletonTest, RunnerHasEveryClipTheRunnersPlayWithTheirLoopFlags) {
    ASSERT_NE(player->skeleton(), nullptr);
    // A skeleton that failed to load is replaced by a placeholder, which is not null, so this has
    // to be ruled out before the clips are looked up.
    ASSERT_FALSE(player->skeleton()->placeholder);
    EXPECT_NE(go->GetComponent<SkeletonRenderer>(), nullptr);
    const std::map<std::string, bool> clips = {
        {"StandIdle", true}, {"RunIdle", true},  {"Runstart", false}, {"JumpStart", false},
        {"JumpIdle", true},  {"JumpEnd", false}, {"DieStart", false}, {"DieIdle", true},
    };
    for (const auto& [name, loop] : clips) {
        const SkeletonClip* c = player->skeleton()->FindClip(name);
        ASSERT_NE(c, nullptr) << name;
        EXPECT_EQ(c->loop, loop) << name;
    }
    // A run start, jump start and landing that the runner shows before its next clip: at least as
    // long as the delays the runner waits.
    for (const char* n : {"Runstart", "JumpStart", "JumpEnd"})
        EXPECT_GE(player->skeleton()->FindClip(n)->length, 0.25f);
}

TEST_F(SkeletonTest, OneShotClipCompletesAndLoopingClipWraps) {
    ASSERT_TRUE(player->Play("JumpStart"));
    EXPECT_FALSE(player->loop());
    // 10 frames are 0.17 s and 20 are 0.33 s, so "JumpStart" has to end between the two. Together
    // with the 0.25 s minimum above, that leaves little room for changing its length.
    eng().StepFrames(10);
    EXPECT_FALSE(player->IsComplete());
    eng().StepFrames(10);
    EXPECT_TRUE(player->IsComplete());
    EXPECT_EQ(player->currentClip(), "JumpStart");

    ASSERT_TRUE(player->Play("RunIdle"));
    // Rounded, not cut off, so that 29.999 counts as 30 frames. For a 0.5 s clip the two samples
    // fall on frames 15 and 45, exactly one pass apart, and the poses must agree.
    int frames = static_cast<int>(std::lround(player->clipLength() * 60));
    eng().StepFrames(frames / 2);
    auto half = player->PosedShapes();
    eng().StepFrames(frames);
    auto again = player->PosedShapes();
    ASSERT_EQ(half.size(), again.size());
    for (size_t i = 0; i < half.size(); ++i) {
        EXPECT_NEAR(half[i].center.x, again[i].center.x, 1e-3) << half[i].data->name;
        EXPECT_NEAR(half[i].center.y, again[i].center.y, 1e-3) << half[i].data->name;
    }
    EXPECT_TRUE(player->loop());

    // The loop flag of the request wins over the clip's own.
    player->Play("JumpStart", true);
    eng().StepSeconds(1);
    EXPECT_TRUE(player->loop());
    EXPECT_LT(std::fmod(player->time(), player->clipLength()), player->clipLength());
}

TEST_F(SkeletonTest, RepeatedLoopRequestKeepsThePhaseAndUnknownClipsAreLoggedOnce) {
    player->Play("RunIdle");
    eng().StepFrames(6);
    float t = player->time();
    // Asking again for the loop that is already playing changes nothing, so callers may repeat the
    // request each frame. A different clip starts from 0.
    player->Play("RunIdle");
    EXPECT_FLOAT_EQ(player->time(), t);
    player->Play("JumpEnd");
    EXPECT_FLOAT_EQ(player->time(), 0);

    LogCapture log;
    EXPECT_FALSE(player->Play("Moonwalk"));
    EXPECT_FALSE(player->Play("Moonwalk"));
    // A refused request leaves the current clip playing.
    EXPECT_EQ(player->currentClip(), "JumpEnd");
    int lines = 0;
    for (const auto& l : log.Lines())
        lines += l.text.find("Moonwalk") != std::string::npos;
    EXPECT_EQ(lines, 1);
}

TEST_F(SkeletonTest, ShapesFollowTheObjectAndTheClip) {
    // Without a blend from the previous clip, the shapes after one step are those of the requested
    // clip alone.
    player->SetMixDuration(0);
    player->Play("StandIdle");
    eng().Step();
    // Asks for the shapes anew on each call, so it sees changes made since the last one. A missing
    // name records a failure and returns an empty shape.
    auto find = [&](const std::string& name) -> PosedShape {
        for (const auto& s : player->PosedShapes())
            if (s.data->name == name) return s;
        ADD_FAILURE() << name;
        return {};
    };
    PosedShape head = find("head");
    EXPECT_GT(head.center.y, 0.5f); // the head sits on top, the feet at the origin
    go->transform().SetPosition({3, 4, 0});
    // No frame is stepped after the move: the shapes are placed with the object's transform as it
    // is when they are asked for.
    PosedShape moved = find("head");
    EXPECT_NEAR(moved.center.x - head.center.x, 3, 1e-4);
    EXPECT_NEAR(moved.center.y - head.center.y, 4, 1e-4);

    // Upside down (the runner on the ceiling): the head hangs below the feet.
    go->transform().SetEulerAngles({0, 0, 180});
    // The object's origin, where the feet are, is at y = 4 now; half a turn about it puts the head
    // below that.
    EXPECT_LT(find("head").center.y, 4);

    // Dying shows the crossed eyes instead of the open ones.
    bool open = false, crossed = false;
    // Shapes that a clip hides are left out of PosedShapes altogether, so looking for the names is
    // enough.
    player->Play("DieIdle");
    eng().Step();
    for (const auto& s : player->PosedShapes()) {
        open |= s.data->name == "eyeFront";
        crossed |= s.data->name == "crossFrontA";
    }
    EXPECT_FALSE(open);
    EXPECT_TRUE(crossed);

    // A palette entry replaced for one runner only.
    player->SetPaletteColor("body", Color::FromHex("#3FA7FF"));
    EXPECT_EQ(find("head").color, Color::FromHex("#3FA7FF"));
}

TEST_F(SkeletonTest, GameTimeStopsWithTheTimeScaleAndDisabledPlayersHold) {
    player->Play("RunIdle");
    Time::SetTimeScale(0);
    eng().StepFrames(10);
    EXPECT_FLOAT_EQ(player->time(), 0);
    Time::SetTimeScale(1);
    player->SetEnabled(false);
    eng().StepFrames(10);
    EXPECT_FLOAT_EQ(player->time(), 0);
    player->SetEnabled(true);
    // 6 frames give 0.1 s. The frames spent at zero scale or switched off are not made up
    // afterwards.
    eng().StepFrames(6);
    EXPECT_NEAR(player->time(), 0.1f, 1e-4);
}

TEST_F(SkeletonTest, EndlessTimeScaleHoldsThePose) {
    ASSERT_TRUE(player->Play("RunIdle"));
    eng().StepFrames(5);
    // An infinite step would make the clip time infinite, and wrapping that into the clip with a
    // remainder gives NaN, which would then spread to every coordinate.
    player->SetTimeScale(INFINITY);
    eng().StepFrames(2);
    for (const auto& shape : player->PosedShapes()) {
        EXPECT_TRUE(std::isfinite(shape.center.x)) << shape.data->name;
        EXPECT_TRUE(std::isfinite(shape.center.y)) << shape.data->name;
    }
    EXPECT_TRUE(std::isfinite(player->time()));
}

TEST_F(SkeletonTest, CopiesPlayOnTheirOwn) {
    player->Play("RunIdle");
    go->SetActive(false);
    // The copy has its own player and renderer, so the clip it is given must not change the one on
    // the inactive original.
    GameObject& copy = Instantiate(*go);
    copy.SetActive(true);
    auto* other = copy.GetComponent<SkeletonPlayer>();
    ASSERT_NE(other, nullptr);
    EXPECT_NE(copy.GetComponent<SkeletonRenderer>(), nullptr);
    other->Play("DieStart");
    eng().StepFrames(3);
    EXPECT_EQ(player->currentClip(), "RunIdle");
    EXPECT_EQ(other->currentClip(), "DieStart");
    EXPECT_FALSE(other->PosedShapes().empty());
}

} // namespace
