/*
 * Steps the engine by hand to see in which frame a coroutine's wait ends. The tests start routines
 * detached with Forget or bound to a component, then move time on and read results through
 * references into the test's own locals. They also cover cancelling, an error that leaves a
 * detached routine, and what ends a bound routine.
 */
#include <string>

#include "tests/support/EngineFixture.h"
#include "engine/scene/GameObject.h"
#include "engine/task/Task.h"
#include "engine/time/Time.h"

using namespace engine;

class TaskTest : public EngineTest {};

namespace {
Task<int> Answer(double wait) {
    co_await WaitSeconds(wait);
    co_return 42;
}
} // namespace

TEST_F(TaskTest, GameTimeWaitsStopWhileTimeScaleIsZeroButRealTimeWaitsGoOn) {
    bool gameDone = false, realDone = false;
    // The flag comes in as a parameter, not a capture: captures live in the temporary lambda,
    // which is gone after this statement, while parameters are kept in the coroutine's own frame.
    [](bool& done) -> Task<void> {
        co_await WaitSeconds(0.5);
        done = true;
    }(gameDone).Forget();
    [](bool& done) -> Task<void> {
        co_await WaitRealSeconds(0.5);
        done = true;
    }(realDone).Forget();
    Time::SetTimeScale(0);
    eng().StepSeconds(1.0);
    EXPECT_FALSE(gameDone);
    EXPECT_TRUE(realDone);
    Time::SetTimeScale(1);
    // The second at scale 0 adds nothing to the game wait. It stands at 0.45 of 0.5 s here and at
    // 0.55 after the next step.
    eng().StepSeconds(0.45);
    EXPECT_FALSE(gameDone);
    eng().StepSeconds(0.1);
    EXPECT_TRUE(gameDone);
}

TEST_F(TaskTest, NextFrameConditionAndAwaitedValues) {
    int frames = 0;
    bool flag = false;
    int result = 0;
    [](int& frames) -> Task<void> {
        for (int i = 0; i < 3; ++i) {
            co_await NextFrame();
            ++frames;
        }
    }(frames).Forget();
    [](bool& flag, int& result) -> Task<void> {
        co_await WaitUntil([&flag] { return flag; });
        result = co_await Answer(0.1);
    }(flag, result).Forget();
    EXPECT_EQ(frames, 0) << "a frame wait never ends in the frame it began";
    eng().Step();
    EXPECT_EQ(frames, 1);
    eng().StepFrames(5);
    EXPECT_EQ(frames, 3);
    // The flag is still false, so Answer has not been reached.
    EXPECT_EQ(result, 0);
    flag = true;
    // Leaves time for the condition to be noticed and then for Answer's 0.1 s wait.
    eng().StepSeconds(0.2);
    EXPECT_EQ(result, 42);
}

TEST_F(TaskTest, CancellingEndsWaitAtOnceWithOperationCanceled) {
    CancellationTokenSource cts;
    std::string outcome;
    [](CancellationToken token, std::string& outcome) -> Task<void> {
        try {
            // 100 s is far beyond the single step below, so only the cancel can end this wait.
            co_await WaitSeconds(100, token);
            outcome = "finished";
        } catch (const OperationCanceled&) {
            outcome = "canceled";
        }
    }(cts.Token(), outcome).Forget();
    eng().Step();
    cts.Cancel();
    EXPECT_EQ(outcome, "canceled") << "no frame passes between cancel and the routine's end";
    cts.Dispose();
    EXPECT_THROW(cts.Token(), ObjectDisposed);

    auto linked = CancellationTokenSource::CreateLinked(CancellationToken{});
    EXPECT_FALSE(linked->IsCancellationRequested());
}

TEST_F(TaskTest, ForgottenTaskLogsEscapingError) {
    LogCapture log;
    []() -> Task<void> {
        // The throw comes a frame later, when the calling statement is long over, so the log is
        // where the test looks for it.
        co_await NextFrame();
        throw std::runtime_error("boom");
    }().Forget();
    eng().Step();
    EXPECT_TRUE(log.Contains("boom", LogLevel::Error));
}

namespace {
class Looper : public Component {
public:
    int ticks = 0;
    bool cleanedUp = false;
    void Begin() {
        StartRoutine([this] { return Loop(); });
    }
    Task<void> Loop() {
        // Loop has no exit, so this destructor runs only when the coroutine's frame is destroyed.
        // That makes cleanedUp the proof of unwinding.
        struct Guard {
            bool& flag;
            ~Guard() { flag = true; }
        } guard{cleanedUp};
        while (true) {
            co_await WaitSeconds(0.1);
            ++ticks;
        }
    }
};
} // namespace

TEST_F(TaskTest, BoundRoutineStopsWhenObjectIsDeactivatedOrDestroyed) {
    auto& go = GameObject::Create("looper");
    auto& looper = go.AddComponent<Looper>();
    looper.Begin();
    eng().StepSeconds(0.55);
    int ticks = looper.ticks;
    // Waits end on frames and may overrun 0.1 s a little, so four ticks are asked for in 0.55 s,
    // not five.
    EXPECT_GE(ticks, 4);
    go.SetActive(false);
    EXPECT_TRUE(looper.cleanedUp) << "the routine unwinds at once";
    eng().StepSeconds(1);
    EXPECT_EQ(looper.ticks, ticks);

    go.SetActive(true);
    looper.cleanedUp = false;
    looper.Begin();
    eng().StepSeconds(0.25);
    EXPECT_GT(looper.ticks, ticks);
    Destroy(&go);
    eng().Step();
    // Asks the scheduler, not looper, whose object has been destroyed by now.
    EXPECT_EQ(TaskScheduler::Instance().PendingCount(), 0u);
}
