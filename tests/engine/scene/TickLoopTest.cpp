// The loop counts everything in fixed ticks: the display's rate decides only how often the newest
// state is drawn.
#include <vector>

#include "engine/scene/Component.h"
#include "engine/scene/GameObject.h"
#include "engine/time/Time.h"
#include "tests/support/EngineFixture.h"

namespace {

// Notes the game time of every frame step it sees.
class StepLog : public engine::Component {
    TUMBRA_COMPONENT(StepLog)
public:
    std::vector<double>* times = nullptr;
    void Update() override { times->push_back(engine::Time::time()); }
};

class TickLoopTest : public EngineTest {
protected:
    // Game times of the frame steps over `seconds` of a display drawing at `fps`, and the draws made.
    std::vector<double> StepsAt(double fps, double seconds, int* draws = nullptr) {
        NewWorld();
        std::vector<double> times;
        engine::GameObject::Create("log").AddComponent<StepLog>().times = &times;
        int drawn = 0;
        engine::FrameHook hook = eng().AddHook(engine::FramePhase::Render, [&] { ++drawn; });
        eng().SetSimulatedFrameTime(1.0 / fps);
        eng().StepSeconds(seconds);
        if (draws) *draws = drawn;
        return times;
    }
};

TEST_F(TickLoopTest, EveryDisplayRateRunsTheSameTicks) {
    int draws60 = 0;
    const std::vector<double> at60 = StepsAt(60, 2, &draws60);
    ASSERT_EQ(at60.size(), 120u);
    EXPECT_EQ(draws60, 120);
    for (double fps : {30.0, 120.0, 144.0, 24.0}) {
        int draws = 0;
        std::vector<double> times = StepsAt(fps, 2, &draws);
        // A display between two ticks may end a little past 2 s; the common ticks are the same.
        ASSERT_GE(times.size(), at60.size()) << fps << " fps";
        times.resize(at60.size());
        EXPECT_EQ(times, at60) << fps << " fps";
        EXPECT_NEAR(draws, 2 * fps, 1) << fps << " fps: one draw a displayed frame";
    }
}

TEST_F(TickLoopTest, ADrawnFrameWithNoTickDueDrawsTheSameStateAgain) {
    std::vector<double> times;
    engine::GameObject::Create("log").AddComponent<StepLog>().times = &times;
    eng().SetSimulatedFrameTime(1.0 / 144.0);
    eng().StepFrames(2); // 1/72 s: not yet a tick
    EXPECT_TRUE(times.empty());
    EXPECT_EQ(eng().Ticks(), 0u);
    eng().Step();
    EXPECT_EQ(eng().Ticks(), 1u);
    EXPECT_FLOAT_EQ(engine::Time::deltaTime(), 1.0f / 60.0f);
}

TEST_F(TickLoopTest, TheTickLengthIsEveryStepsDeltaAndTimeScaleSlowsOnlyGameTime) {
    eng().SetSimulatedFrameTime(1.0 / 30.0);
    engine::Time::SetTimeScale(0.5f);
    eng().Step();
    EXPECT_EQ(eng().Ticks(), 2u);
    EXPECT_FLOAT_EQ(engine::Time::unscaledDeltaTime(), 1.0f / 60.0f);
    EXPECT_FLOAT_EQ(engine::Time::deltaTime(), 0.5f / 60.0f);
    EXPECT_NEAR(engine::Time::unscaledTime(), 2.0 / 60.0, 1e-9);
}

} // namespace

namespace {

// A clock that only moves when the test says so, and runs like the real one otherwise.
class HandClock final : public engine::Clock {
public:
    explicit HandClock(double* now) : now_(now) {}
    double Now() const override { return *now_; }

private:
    double* now_;
};

TEST_F(TickLoopTest, AfterAStallTheLoopCatchesUpAFewTicksAndThenSlowsTime) {
    double now = 0;
    eng().UseClock(std::make_unique<HandClock>(&now));
    now = 2.0; // two seconds without a frame: a debugger, a slow load
    eng().Step();
    const unsigned long long afterStall = eng().Ticks();
    EXPECT_GE(afterStall, 1u);
    EXPECT_LE(afterStall, 5u) << "a stall never runs its whole backlog at once";
    // The backlog is dropped, not carried: the next frame runs only its own tick.
    now += 1.0 / 60.0;
    eng().Step();
    EXPECT_EQ(eng().Ticks(), afterStall + 1);
}

TEST_F(TickLoopTest, ARealDisplayNearTheTickRateShowsOneTickEveryFrame) {
    double now = 0;
    eng().UseClock(std::make_unique<HandClock>(&now));
    // Frames that come a little early or late, as a paced loop's do.
    const double frames[] = {0.0160, 0.0172, 0.0158, 0.0175, 0.0161, 0.0170, 0.0163, 0.0168};
    for (double frame : frames) {
        const unsigned long long before = eng().Ticks();
        now += frame;
        eng().Step();
        EXPECT_EQ(eng().Ticks(), before + 1) << "after a frame of " << frame << " s";
    }
}

} // namespace
