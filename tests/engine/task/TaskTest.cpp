/*
 * Starts coroutine routines and moves the engine forward by hand, checking on which frame each
 * kind of wait ends and what stops a routine early. Routines are launched with Forget, or through
 * a component's StartRoutine, which ties them to that component; the Step calls that follow resume
 * them as their waits fall due. They report through references to locals of the test or members of
 * the component, so a check after a given number of frames shows how far each one got. Errors take
 * different paths: into the routine that is waiting, or to the log once the task was forgotten.
 */
#include <stdexcept>
#include <string>

#include "engine/scene/GameObject.h"
#include "engine/task/Task.h"
#include "engine/time/Time.h"
#include "tests/support/EngineFixture.h"

using namespace engine;

class TaskTest : public EngineTest {};

namespace {
// Suspends before it has a value, so the awaiting routine has to be resumed with 42 in a later
// frame.
Task<int> Answer(double wait) {
    co_await WaitSeconds(wait);
    co_return 42;
}
} // namespace

TEST_F(TaskTest, GameTimeWaitsStopWhileTimeScaleIsZeroButRealTimeWaitsGoOn) {
    bool gameDone = false, realDone = false;
    // The routine takes its reference as a parameter because parameters are kept in the coroutine
    // frame. A capture would live in the temporary lambda, which is gone after this statement,
    // long before the wait ends.
    [](bool& done) -> Task<void> {
        co_await WaitSeconds(0.5);
        done = true;
    }(gameDone)
                          .Forget();
    [](bool& done) -> Task<void> {
        co_await WaitRealSeconds(0.5);
        done = true;
    }(realDone)
                          .Forget();
    Time::SetTimeScale(0);
    eng().StepSeconds(1.0);
    EXPECT_FALSE(gameDone);
    EXPECT_TRUE(realDone);
    Time::SetTimeScale(1);
    // The frozen second counted for nothing: 0.45 s of game time is still short of 0.5, and the
    // next 0.1 brings it to 0.55.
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
    }(frames)
                           .Forget();
    [](bool& flag, int& result) -> Task<void> {
        co_await WaitUntil([&flag] { return flag; });
        result = co_await Answer(0.1);
    }(flag, result)
                                       .Forget();
    EXPECT_EQ(frames, 0) << "a frame wait never ends in the frame it began";
    eng().Step();
    EXPECT_EQ(frames, 1);
    // Five frames are more than the three loop passes, so the count stays at 3. The other routine
    // is still held by its condition and has not reached Answer.
    eng().StepFrames(5);
    EXPECT_EQ(frames, 3);
    EXPECT_EQ(result, 0);
    flag = true;
    // Has to cover both the frame that notices the flag and the 0.1 s wait inside Answer.
    eng().StepSeconds(0.2);
    EXPECT_EQ(result, 42);
}

TEST_F(TaskTest, CancellingEndsWaitAtOnceWithOperationCanceled) {
    CancellationTokenSource cts;
    std::string outcome;
    [](CancellationToken token, std::string& outcome) -> Task<void> {
        try {
            co_await WaitSeconds(100, token);
            outcome = "finished";
        } catch (const OperationCanceled&) {
            outcome = "canceled";
        }
    }(cts.Token(), outcome)
                                                             .Forget();
    eng().Step();
    // Resumes the waiting routine from inside this call, so its catch block has run by the time
    // Cancel returns.
    cts.Cancel();
    EXPECT_EQ(outcome, "canceled") << "no frame passes between cancel and the routine's end";
    cts.Dispose();
    EXPECT_THROW(cts.Token(), ObjectDisposed);

    // A default token has no source that could cancel it, so the linked source starts out
    // uncancelled.
    auto linked = CancellationTokenSource::CreateLinked(CancellationToken{});
    EXPECT_FALSE(linked->IsCancellationRequested());
}

TEST_F(TaskTest, ForgottenTaskLogsEscapingError) {
    LogCapture log;
    []() -> Task<void> {
        // Moves the throw out of the launching statement and into Step, where no caller awaits the
        // task and the log is the place left for the error.
        co_await NextFrame();
        throw std::runtime_error("boom");
    }()
                .Forget();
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
        // The loop below has no exit, so this destructor runs when the coroutine is unwound from
        // outside. It writes into the component, which must therefore still exist at that moment.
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
    // 0.55 s is 33 frames of 1/60 s. Waits of 6 frames give 5 ticks, and even waits of 7 frames
    // would give 4.
    EXPECT_GE(ticks, 4);
    go.SetActive(false);
    EXPECT_TRUE(looper.cleanedUp) << "the routine unwinds at once";
    eng().StepSeconds(1);
    EXPECT_EQ(looper.ticks, ticks);

    go.SetActive(true);
    looper.cleanedUp = false;
    // The first routine has already unwound, so the loop has to be started anew.
    looper.Begin();
    eng().StepSeconds(0.25);
    EXPECT_GT(looper.ticks, ticks);
    Destroy(&go);
    eng().Step();
    EXPECT_EQ(TaskScheduler::Instance().PendingCount(), 0u);
}

namespace {
class Ticker : public Component {
public:
    int ticks = 0;
    // Points outside the component so the count can be read after the component is destroyed. Run
    // writes through it unchecked, so it must be set before the routine starts.
    int* seen = nullptr;
    Task<void> Run() {
        for (;;) {
            co_await NextFrame();
            ++ticks; // reads the component: it must never run after the component is gone
            *seen = ticks;
        }
    }
};
} // namespace

TEST_F(TaskTest, DestroyingAComponentStopsItsRoutinesWhileTheObjectLivesOn) {
    auto& go = GameObject::Create("host");
    auto& keeper = go.AddComponent<Ticker>();
    auto& doomed = go.AddComponent<Ticker>();
    int keeperSeen = 0, doomedSeen = 0;
    keeper.seen = &keeperSeen;
    doomed.seen = &doomedSeen;
    // The capturing lambda is no coroutine itself; it just returns the task of Run, which holds
    // the component and not the lambda.
    keeper.StartRoutine([&keeper] { return keeper.Run(); });
    doomed.StartRoutine([&doomed] { return doomed.Run(); });
    eng().StepFrames(2);
    EXPECT_EQ(doomedSeen, 2);

    Destroy(&doomed); // goes at the end of the next frame, which it still runs
    eng().StepFrames(3);
    EXPECT_EQ(doomedSeen, 3);
    EXPECT_EQ(keeperSeen, 5) << "the other component's routine goes on";

    // A token taken from a component ends with that component too.
    auto& another = go.AddComponent<Ticker>();
    CancellationToken token = another.GetCancellationTokenOnDestroy();
    DestroyImmediate(&another);
    EXPECT_TRUE(token.IsCancellationRequested());
}

TEST_F(TaskTest, GameAndRealSecondWaitsEndOnTheFrameTheTimeIsReached) {
    // Whole seconds of 1/60 s frames add up to a hair under the mark; a wait must not slip a frame.
    eng().StepFrames(60);
    unsigned long long gameAt = 0, realAt = 0;
    [](unsigned long long& at) -> Task<void> {
        co_await WaitSeconds(1.0);
        at = Time::frameCount();
    }(gameAt)
                                      .Forget();
    [](unsigned long long& at) -> Task<void> {
        co_await WaitRealSeconds(1.0);
        at = Time::frameCount();
    }(realAt)
                                      .Forget();
    // One frame more than needed: a wait that slipped would record 121 instead of leaving 0, which
    // makes the failure readable.
    eng().StepFrames(61);
    EXPECT_EQ(gameAt, 120u);
    EXPECT_EQ(realAt, 120u);
}

TEST_F(TaskTest, AConditionThatThrowsEndsItsOwnWaitWithTheError) {
    int frame = 0;
    std::string caught;
    bool otherRan = false;
    [](int& frame, std::string& caught) -> Task<void> {
        try {
            co_await WaitUntil([&frame]() -> bool {
                if (frame == 2) throw std::runtime_error("no such manager");
                return false;
            });
        } catch (const std::runtime_error& e) {
            caught = e.what();
        }
    }(frame, caught)
                                               .Forget();
    [](bool& ran) -> Task<void> {
        co_await WaitFrames(3);
        ran = true;
    }(otherRan)
                         .Forget();
    // The condition reads this loop variable by reference, so it returns false in the first step
    // and throws in the second. The error must come out at the co_await, not out of Step, and the
    // three-frame wait still ends in the third step.
    for (frame = 1; frame <= 3; ++frame)
        EXPECT_NO_THROW(eng().Step());
    EXPECT_EQ(caught, "no such manager");
    EXPECT_TRUE(otherRan) << "the other waits of the frame go on";
}
