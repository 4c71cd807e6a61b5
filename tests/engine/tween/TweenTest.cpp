/*
 * Plays tweens and sequences on a hand-stepped engine and checks the values and callbacks at
 * chosen moments. A tween reads its value through a getter and writes it through a setter, both
 * bound here to locals of the test or to a transform, and it advances with the engine's steps
 * without an explicit start call. A sequence places such tweens, gaps and callbacks on one
 * timeline and then plays, loops or kills them together. Values in mid-flight are compared with a
 * tolerance because time moves in whole frames, while end values are expected to land on the
 * target.
 */
#include <string>
#include <vector>

#include "engine/scene/GameObject.h"
#include "engine/task/Task.h"
#include "engine/time/Time.h"
#include "engine/tween/TransformTweens.h"
#include "engine/tween/Tween.h"
#include "tests/support/EngineFixture.h"

using namespace engine;

class TweenTest : public EngineTest {};

TEST_F(TweenTest, DefaultEaseIsOutQuadAndDelayHoldsTheStart) {
    float v = 0;
    bool done = false;
    Tweens::To([&] { return v; }, [&](float x) { v = x; }, 10.0f, 1.0f).SetDelay(0.5f).OnComplete([&] {
        done = true;
    });
    eng().StepSeconds(0.5);
    // The tolerance allows one frame of movement: out-quad covers about 0.33 of the 10 units in
    // its first 1/60 s.
    EXPECT_NEAR(v, 0, 0.35);
    eng().StepSeconds(0.5); // half-way: out-quad gives 0.75
    EXPECT_NEAR(v, 7.5f, 0.35);
    EXPECT_FALSE(done);
    eng().StepSeconds(0.6);
    EXPECT_FLOAT_EQ(v, 10);
    EXPECT_TRUE(done);
    EXPECT_NEAR(Evaluate(Ease::OutQuad, 0.5f), 0.75f, 1e-6);
    EXPECT_NEAR(Evaluate(Ease::InQuad, 0.5f), 0.25f, 1e-6);
    // A setter may therefore be given values beyond the target before the tween settles on it.
    EXPECT_GT(Evaluate(Ease::OutBack, 0.6f), 1.0f) << "back overshoots";
}

TEST_F(TweenTest, RealTimeTweensIgnoreTimeScale) {
    float game = 0, real = 0;
    Tweens::To([&] { return game; }, [&](float x) { game = x; }, 1.0f, 0.5f);
    // SetUpdate(true) puts this tween on unscaled time, so it finishes while the game-time one has
    // not moved.
    Tweens::To([&] { return real; }, [&](float x) { real = x; }, 1.0f, 0.5f).SetUpdate(true);
    Time::SetTimeScale(0);
    eng().StepSeconds(0.6);
    EXPECT_EQ(game, 0);
    EXPECT_EQ(real, 1);
}

TEST_F(TweenTest, SequencePlacesAppendJoinInsertIntervalAndCallbacks) {
    std::vector<std::string> events;
    float a = 0, b = 0, c = 0;
    Sequence s;
    // The timeline: a and b run from 0 to 0.5, the interval fills 0.5 to 1.0, the callback sits at
    // 1.0, and c runs from 0.25 to 0.5. The insert ends before the interval does, so it adds
    // nothing to the duration of 1.0.
    s.Append(Tweens::To([&] { return a; }, [&](float x) { a = x; }, 1.0f, 0.5f).SetEase(Ease::Linear))
        .Join(Tweens::To([&] { return b; }, [&](float x) { b = x; }, 1.0f, 0.5f).SetEase(Ease::Linear))
        .AppendInterval(0.5f)
        .AppendCallback([&] { events.push_back("after-interval"); })
        .Insert(0.25f,
                Tweens::To([&] { return c; }, [&](float x) { c = x; }, 1.0f, 0.25f).SetEase(Ease::Linear));
    s.OnComplete([&] { events.push_back("done"); });
    EXPECT_FLOAT_EQ(s.Duration(), 1.0f);
    eng().StepSeconds(0.25);
    EXPECT_NEAR(a, 0.5f, 0.05f);
    EXPECT_NEAR(b, 0.5f, 0.05f);
    EXPECT_NEAR(c, 0.0f, 0.1f);
    eng().StepSeconds(0.3);
    EXPECT_FLOAT_EQ(a, 1);
    EXPECT_FLOAT_EQ(c, 1);
    EXPECT_TRUE(events.empty());
    eng().StepSeconds(0.5);
    // Both are due at 1.0 s, and the callback on the timeline comes before the completion of the
    // whole sequence.
    EXPECT_EQ(events, (std::vector<std::string>{"after-interval", "done"}));
}

TEST_F(TweenTest, KillByTargetAndTweenDiesWithTarget) {
    auto& go = GameObject::Create("mover");
    bool completed = false;
    DOMoveX(go.transform(), 5, 1).OnComplete([&] { completed = true; });
    DOScale(go.transform(), 2.0f, 1);
    eng().StepSeconds(0.2);
    EXPECT_TRUE(Tweens::IsTweening(&go.transform()));
    // Counts the move and the scale, which share the transform as their target. Killing leaves the
    // position where it was and does not call OnComplete.
    EXPECT_EQ(Tweens::Kill(&go.transform()), 2);
    float x = go.transform().position().x;
    eng().StepSeconds(1);
    EXPECT_EQ(go.transform().position().x, x);
    EXPECT_FALSE(completed);

    float v = 0;
    Tween t = Tweens::To([&] { return v; }, [&](float f) { v = f; }, 1.0f, 1.0f).SetTarget(go);
    Destroy(&go);
    eng().Step(); // the tween still runs in the frame of the Destroy call
    // Sampled after the step because the object goes at the end of that frame; from here on the
    // value must stay put.
    float atDestruction = v;
    eng().StepSeconds(0.5);
    EXPECT_FALSE(t.IsActive());
    EXPECT_EQ(v, atDestruction);
}

TEST_F(TweenTest, LongValuesLoopsAndAwaitingCompletion) {
    int64_t coins = 0;
    std::vector<int64_t> seen;
    // 1000000000000 needs 28 significant bits and a float holds 24, so the exact check below fails
    // if the end value passes through a float.
    Tween t = Tweens::To([&] { return coins; },
                         [&](int64_t v) {
                             coins = v;
                             seen.push_back(v);
                         },
                         int64_t{1000000000000}, 0.5f);
    bool awaited = false;
    [](Tween t, bool& awaited) -> Task<void> {
        co_await t.AwaitCompletion();
        awaited = true;
    }(t, awaited)
                                      .Forget();
    eng().StepSeconds(0.6);
    EXPECT_EQ(coins, 1000000000000);
    EXPECT_TRUE(std::is_sorted(seen.begin(), seen.end()));
    eng().Step();
    EXPECT_TRUE(awaited);

    float y = 0;
    // Out from 0 to 0.2 s and back from 0.2 to 0.4, so at 0.3 s the value is half-way home.
    Tweens::To([&] { return y; }, [&](float f) { y = f; }, 1.0f, 0.2f)
        .SetEase(Ease::Linear)
        .SetLoops(2, LoopType::Yoyo);
    eng().StepSeconds(0.3);
    EXPECT_NEAR(y, 0.5f, 0.1f) << "on its way back";
    eng().StepSeconds(0.2);
    EXPECT_FLOAT_EQ(y, 0) << "an even yoyo ends where it began";
}

TEST_F(TweenTest, ALoopingSequenceFiresItsEndCallbackEveryLoop) {
    int fired = 0;
    Sequence s;
    // The callback lies exactly where one loop ends and the next begins, a spot that is easily
    // skipped or hit twice. It is due at 0.5, 1.0 and 1.5 s.
    s.AppendInterval(0.5f).AppendCallback([&] { ++fired; });
    s.SetLoops(3);
    eng().StepSeconds(2.0);
    EXPECT_EQ(fired, 3);
    EXPECT_FALSE(s.IsActive());
}

TEST_F(TweenTest, ARestartingSequencePlaysItsTweensFromTheirStartEachLoop) {
    float v = 0;
    Sequence s;
    s.Append(Tweens::To([&] { return v; }, [&](float x) { v = x; }, 10.0f, 1.0f).SetEase(Ease::Linear));
    s.SetLoops(2);
    eng().StepSeconds(1.5); // half-way through the second loop
    // The second loop must start from 0 again. Reading the start value afresh would give 10, and
    // the loop would stand still at its target.
    EXPECT_NEAR(v, 5.0f, 0.5f);
    eng().StepSeconds(0.6);
    EXPECT_FLOAT_EQ(v, 10.0f);
}

namespace {
// Takes up one second of a sequence; the value itself is not checked. The tween keeps a reference
// to sink, which must outlive it.
Tween Filler(float& sink) {
    return Tweens::To([&sink] { return sink; }, [&sink](float x) { sink = x; }, 1.0f, 1.0f);
}
} // namespace

TEST_F(TweenTest, JoinStartsWithTheLastTweenIntervalOrCallbackAdded) {
    struct Case {
        const char* name;
        void (*build)(Sequence&, float&);
        double joinedStart;
    };
    // The joined tween starts where the last item starts, not where it ends: the interval runs
    // from 1.0 to 2.0, so the join lands at 1.0.
    const Case cases[] = {
        {"after an interval", [](Sequence& s, float& f) { s.Append(Filler(f)).AppendInterval(1.0f); }, 1.0},
        {"after an insert", [](Sequence& s, float& f) { s.Append(Filler(f)).Insert(2.0f, Filler(f)); }, 2.0},
        {"after a callback", [](Sequence& s, float&) { s.AppendInterval(1.5f).AppendCallback([] {}); }, 1.5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A case stops with its joined tween half played, so the next one begins in a fresh world.
        NewWorld();
        float sink = 0, joined = 0;
        Sequence s;
        c.build(s, sink);
        s.Join(Tweens::To([&] { return joined; }, [&](float x) { joined = x; }, 1.0f, 1.0f)
                   .SetEase(Ease::Linear));
        // Stops 0.1 s before the expected start; the 0.6 s after it then reach 0.5 s into a linear
        // one-second tween.
        eng().StepSeconds(c.joinedStart - 0.1);
        EXPECT_EQ(joined, 0.0f);
        eng().StepSeconds(0.6);
        EXPECT_NEAR(joined, 0.5f, 0.05f);
    }
}

TEST_F(TweenTest, ATweenEndsOnTheSameFrameAsAWaitOfItsLength) {
    unsigned long long tweenAt = 0, waitAt = 0, delayedAt = 0;
    float v = 0;
    Tweens::To([&] { return v; }, [&](float x) { v = x; }, 1.0f, 1.0f).OnComplete([&] {
        tweenAt = Time::frameCount();
    });
    Tweens::DelayedCall(2.0f, [&] { delayedAt = Time::frameCount(); });
    [](unsigned long long& at) -> Task<void> {
        co_await WaitSeconds(1.0);
        at = Time::frameCount();
    }(waitAt)
                                      .Forget();
    // Runs one frame past the last expected end, so a late callback shows up as 121 and not as 0.
    eng().StepFrames(121);
    EXPECT_EQ(waitAt, 60u);
    EXPECT_EQ(tweenAt, 60u);
    EXPECT_EQ(delayedAt, 120u);
}

TEST_F(TweenTest, KillingASequenceEndsTheTweensInside) {
    float v = 0;
    Tween inner = Tweens::To([&] { return v; }, [&](float x) { v = x; }, 1.0f, 1.0f);
    Sequence s;
    s.Append(inner);
    bool awaited = false;
    [](Tween t, bool& done) -> Task<void> {
        co_await t.AwaitCompletion();
        done = true;
    }(inner, awaited)
                                   .Forget();
    eng().StepSeconds(0.2);
    s.Kill();
    eng().StepFrames(2);
    EXPECT_FALSE(inner.IsActive());
    // Awaiting completion must also end when the tween is killed, or the routine would hang for
    // good.
    EXPECT_TRUE(awaited);
}
