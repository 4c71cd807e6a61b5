// Faults found in review of the object model, tasks and tweens, each pinned by the case that showed it.
#include <memory>
#include <stdexcept>
#include <string>

#include "engine/scene/GameObject.h"
#include "engine/scene/SceneManager.h"
#include "engine/task/Task.h"
#include "engine/time/Time.h"
#include "engine/tween/Tween.h"
#include "tests/support/EngineFixture.h"

using namespace engine;

class CoreReviewTest : public EngineTest {};

namespace {
class Ticker : public Component {
public:
    int ticks = 0;
    // Points at an int owned by the test, so the count can still be read once the component is
    // gone. It has to be set before the first tick, because Run writes through it unchecked.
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

TEST_F(CoreReviewTest, DestroyingAComponentStopsItsRoutinesWhileTheObjectLivesOn) {
    auto& go = GameObject::Create("host");
    auto& keeper = go.AddComponent<Ticker>();
    auto& doomed = go.AddComponent<Ticker>();
    int keeperSeen = 0, doomedSeen = 0;
    keeper.seen = &keeperSeen;
    doomed.seen = &doomedSeen;
    keeper.StartRoutine([&keeper] { return keeper.Run(); });
    doomed.StartRoutine([&doomed] { return doomed.Run(); });
    eng().StepFrames(2);
    EXPECT_EQ(doomedSeen, 2);

    Destroy(&doomed); // goes at the end of the next frame, which it still runs
    eng().StepFrames(3);
    // Two ticks before Destroy and one in the frame that ends with it make 3. The keeper runs all
    // 2 + 3 = 5 frames.
    EXPECT_EQ(doomedSeen, 3);
    EXPECT_EQ(keeperSeen, 5) << "the other component's routine goes on";

    // A token taken from a component ends with that component too.
    auto& another = go.AddComponent<Ticker>();
    // The token is held apart from the component and read after its destruction, so its cancelled
    // state must not live in the component.
    CancellationToken token = another.GetCancellationTokenOnDestroy();
    DestroyImmediate(&another);
    EXPECT_TRUE(token.IsCancellationRequested());
}

TEST_F(CoreReviewTest, AChildTakenOffAPersistentParentStaysInThePersistentScene) {
    SceneManager::Instance().RegisterScene("Next", [](Scene&) {});
    auto& keeper = GameObject::Create("keeper");
    DontDestroyOnLoad(keeper);
    auto& child = GameObject::Create("child", &keeper.transform());
    Ref<GameObject> ref(&child);
    // Without a parent the child becomes a root object. It must stay in the scene its parent was
    // in, not drop into the active scene, which the load below closes.
    child.transform().SetParent(nullptr);
    EXPECT_EQ(child.scene(), &SceneManager::Instance().PersistentScene());
    SceneManager::Instance().LoadScene("Next");
    eng().Step();
    EXPECT_TRUE(ref) << "the object was never moved out of the surviving scene";
}

TEST_F(CoreReviewTest, GameAndRealSecondWaitsEndOnTheFrameTheTimeIsReached) {
    // Whole seconds of 1/60 s frames add up to a hair under the mark; a wait must not slip a frame.
    eng().StepFrames(60);
    unsigned long long gameAt = 0, realAt = 0;
    // The lambda takes its target as a parameter and captures nothing: a coroutine keeps its
    // parameters in its own frame, while captures would die with the temporary lambda at its first
    // suspension.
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
    // The waits begin at frame 60 and last 60 frames, so they should end at 120. The one spare
    // step lets a late wait record 121 instead of staying at 0.
    eng().StepFrames(61);
    EXPECT_EQ(gameAt, 120u);
    EXPECT_EQ(realAt, 120u);
}

TEST_F(CoreReviewTest, ALoopingSequenceFiresItsEndCallbackEveryLoop) {
    int fired = 0;
    Sequence s;
    // The callback sits at the very end of the 0.5 second loop, right where one pass meets the
    // next and it is easiest to skip. Three loops take 1.5 seconds, so stepping 2.0 runs past the
    // end.
    s.AppendInterval(0.5f).AppendCallback([&] { ++fired; });
    s.SetLoops(3);
    eng().StepSeconds(2.0);
    EXPECT_EQ(fired, 3);
    EXPECT_FALSE(s.IsActive());
}

TEST_F(CoreReviewTest, ARestartingSequencePlaysItsTweensFromTheirStartEachLoop) {
    float v = 0;
    Sequence s;
    // The getter reads v, which is 10 when the second loop begins. Reading the start value again
    // there would tween from 10 to 10, so the loop must reuse the first start of 0; at 1.5 seconds
    // v is then about 5.
    s.Append(Tweens::To([&] { return v; }, [&](float x) { v = x; }, 10.0f, 1.0f).SetEase(Ease::Linear));
    s.SetLoops(2);
    eng().StepSeconds(1.5); // half-way through the second loop
    EXPECT_NEAR(v, 5.0f, 0.5f);
    eng().StepSeconds(0.6);
    EXPECT_FLOAT_EQ(v, 10.0f);
}

namespace {
// Does what a hook at a scene's close may do: take another object down at once, or leave one behind.
class Farewell : public Component {
public:
    GameObject* takesAlong = nullptr;
    bool leavesOne = false;
    bool destroysOwnObject = false;
    int* destroyed = nullptr;
    void OnDestroy() override {
        // Counted before anything else is destroyed, so a second entry into this hook would show
        // in the total.
        if (destroyed) ++*destroyed;
        if (takesAlong) DestroyImmediate(takesAlong);
        if (leavesOne) GameObject::Create("left behind");
        if (destroysOwnObject) DestroyImmediate(&gameObject());
    }
};
} // namespace

TEST_F(CoreReviewTest, ClosingASceneSurvivesHooksThatDestroyOrCreateObjects) {
    SceneManager::Instance().RegisterScene("Next", [](Scene&) {});
    auto& first = GameObject::Create("first");
    auto& second = GameObject::Create("second");
    // The hooks chain: closing the scene destroys first, whose hook destroys second, whose hook
    // creates a new object. The scene's object list thus both shrinks and grows while it is being
    // torn down.
    first.AddComponent<Farewell>().takesAlong = &second;
    second.AddComponent<Farewell>().leavesOne = true;
    SceneManager::Instance().LoadScene("Next");
    eng().Step();
    EXPECT_EQ(SceneManager::Instance().FindGameObject("left behind"), nullptr)
        << "an object made while its scene closed goes with the scene";
    EXPECT_EQ(SceneManager::Instance().ObjectCount(), 0u);
}

TEST_F(CoreReviewTest, AnObjectDestroyedFromItsOwnDestroyHookGoesOnce) {
    int destroyed = 0;
    auto& go = GameObject::Create("self");
    auto& f = go.AddComponent<Farewell>();
    f.destroyed = &destroyed;
    f.destroysOwnObject = true;
    Ref<GameObject> ref(&go);
    Destroy(&go);
    eng().Step();
    EXPECT_EQ(destroyed, 1);
    EXPECT_FALSE(ref);

    // The same from a component destroyed on its own.
    auto& other = GameObject::Create("other");
    auto& g = other.AddComponent<Farewell>();
    g.destroyed = &destroyed;
    g.destroysOwnObject = true;
    Ref<GameObject> otherRef(&other);
    DestroyImmediate(&g);
    // The counter is shared with the first half, so 2 means one more call. Here the hook of a lone
    // component destroys its host, and the host's teardown must not run that hook again.
    EXPECT_EQ(destroyed, 2);
    EXPECT_FALSE(otherRef);
}

namespace {
// A one-second tween that only takes up room in a sequence. It keeps a reference to sink, which
// must outlive it.
Tween Filler(float& sink) {
    return Tweens::To([&sink] { return sink; }, [&sink](float x) { sink = x; }, 1.0f, 1.0f);
}
} // namespace

TEST_F(CoreReviewTest, JoinStartsWithTheLastTweenIntervalOrCallbackAdded) {
    struct Case {
        const char* name;
        // A plain function pointer accepts only lambdas without captures, so the sink is passed in
        // as an argument.
        void (*build)(Sequence&, float&);
        double joinedStart;
    };
    // Join takes the start of the last step, not its end. After a one-second tween and a
    // one-second interval the joined tween begins at 1.0, where the interval starts, not at 2.0.
    const Case cases[] = {
        {"after an interval", [](Sequence& s, float& f) { s.Append(Filler(f)).AppendInterval(1.0f); }, 1.0},
        {"after an insert", [](Sequence& s, float& f) { s.Append(Filler(f)).Insert(2.0f, Filler(f)); }, 2.0},
        {"after a callback", [](Sequence& s, float&) { s.AppendInterval(1.5f).AppendCallback([] {}); }, 1.5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets a fresh world, so no time or tweens carry over from the case before.
        NewWorld();
        float sink = 0, joined = 0;
        Sequence s;
        c.build(s, sink);
        s.Join(Tweens::To([&] { return joined; }, [&](float x) { joined = x; }, 1.0f, 1.0f)
                   .SetEase(Ease::Linear));
        // Stops 0.1 seconds short of the expected start, where joined must still be 0. The next
        // 0.6 seconds put it 0.5 seconds into a linear one-second tween, so about 0.5.
        eng().StepSeconds(c.joinedStart - 0.1);
        EXPECT_EQ(joined, 0.0f);
        eng().StepSeconds(0.6);
        EXPECT_NEAR(joined, 0.5f, 0.05f);
    }
}

TEST_F(CoreReviewTest, AnObjectCanBeCopiedIntoItsOwnHierarchy) {
    auto& original = GameObject::Create("row");
    auto& cell = GameObject::Create("cell", &original.transform());
    // The new parent is the object being copied, so the copy could meet itself among the children.
    // It must hold only the cell that was there before.
    auto& copy = Instantiate(original, &original.transform());
    EXPECT_EQ(original.transform().childCount(), 2);
    ASSERT_EQ(copy.transform().childCount(), 1);
    EXPECT_EQ(copy.transform().GetChild(0)->gameObject().name(), "cell");

    // The original now has two children, the cell and the first copy. The new copy hangs under the
    // cell, which is itself being copied, so the cell ends with one child and the copied cell must
    // not contain the copy.
    auto& deeper = Instantiate(original, &cell.transform());
    EXPECT_EQ(deeper.transform().childCount(), 2) << "the cell and the first copy, not the copy being made";
    EXPECT_EQ(cell.transform().childCount(), 1);
}

TEST_F(CoreReviewTest, ATweenEndsOnTheSameFrameAsAWaitOfItsLength) {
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
    // At 1/60 second a frame, one second is 60 frames and two seconds 120. The extra step lets an
    // ending that slips by a frame show as a wrong number.
    eng().StepFrames(121);
    EXPECT_EQ(waitAt, 60u);
    EXPECT_EQ(tweenAt, 60u);
    EXPECT_EQ(delayedAt, 120u);
}

TEST_F(CoreReviewTest, AConditionThatThrowsEndsItsOwnWaitWithTheError) {
    int frame = 0;
    std::string caught;
    bool otherRan = false;
    [](int& frame, std::string& caught) -> Task<void> {
        try {
            // The inner lambda refers to the test's own frame variable, which the stepping loop
            // counts up, so the condition throws in the second step.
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
    // The error must surface at the co_await and be caught in that coroutine, not escape from
    // Step. The three steps also let the unrelated three-frame wait finish after the throw.
    for (frame = 1; frame <= 3; ++frame)
        EXPECT_NO_THROW(eng().Step());
    EXPECT_EQ(caught, "no such manager");
    EXPECT_TRUE(otherRan) << "the other waits of the frame go on";
}

TEST_F(CoreReviewTest, KillingASequenceEndsTheTweensInside) {
    float v = 0;
    Tween inner = Tweens::To([&] { return v; }, [&](float x) { v = x; }, 1.0f, 1.0f);
    Sequence s;
    // inner remains a handle to the tween now inside the sequence, so the test can watch and await
    // it there.
    s.Append(inner);
    bool awaited = false;
    [](Tween t, bool& done) -> Task<void> {
        co_await t.AwaitCompletion();
        done = true;
    }(inner, awaited)
                                   .Forget();
    eng().StepSeconds(0.2);
    s.Kill();
    // Gives the awaiting coroutine frames in which to resume after the kill.
    eng().StepFrames(2);
    EXPECT_FALSE(inner.IsActive());
    // The tween was stopped at about 0.2 of its 1 second and never reached its end, yet the wait
    // on it must finish; otherwise the awaiting task would hang for good.
    EXPECT_TRUE(awaited);
}
