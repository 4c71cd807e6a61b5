/*
 * Checks how UIManager finds, opens and closes panels by type, and what a panel does on its way
 * from opening to closing. The tests place inactive panels under a canvas, drive them through the
 * manager and compare callback order, open state, the active flag and log lines. Whether the done
 * callback runs inside the open call or a frame later depends on the panel's begin animation type,
 * so tests that are not about timing mostly choose None. The manager takes its list of panels
 * once, at the first query, which means panels have to exist before the manager is first asked.
 */
#include <any>
#include <string>
#include <vector>

#include "FramesFixture.h"
#include "core/GlobalEventManager.h"
#include "engine/anim/Animator.h"
#include "engine/anim/detail/AnimationHash.h"
#include "engine/task/Task.h"
#include "engine/ui/Button.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/CanvasScaler.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "ui/BasePanel.h"
#include "ui/UIManager.h"

using namespace Korvel::Tumbra;

namespace {

// Records what the framework calls, in order.
class RecordingPanel : public BasePanel {
    TUMBRA_COMPONENT(RecordingPanel)
public:
    RecordingPanel() = default;
    // Copies the base part alone: a copy starts with no `calls` target, empty data and a zero
    // counter.
    RecordingPanel(const RecordingPanel& o) : BasePanel(o) {}
    // Owned by the test and optional; while it is null, the overrides skip the recording.
    std::vector<std::string>* calls = nullptr;
    // Holds the data of the latest Init, which shows whether a second opening passed its own value
    // on.
    std::any lastData;
    int addEvents = 0;
    void Init(const std::any& data) override {
        lastData = data;
        if (calls) calls->push_back("Init");
    }
    void Localization() override {
        if (calls) calls->push_back("Localization");
    }
    void AddEvents() override { ++addEvents; }
};

// A second type unrelated to RecordingPanel, so that lookups by type have something to tell apart.
class OtherPanel : public BasePanel {
    TUMBRA_COMPONENT(OtherPanel)
public:
    OtherPanel() = default;
    OtherPanel(const OtherPanel& o) : BasePanel(o) {}
};

class TestPanel : public BasePanel {
    TUMBRA_COMPONENT(TestPanel)
public:
    TestPanel() = default;
    TestPanel(const TestPanel& o) : BasePanel(o) {}
};

// Never placed in a scene, so looking it up by type has to fail.
class MissingPanel : public BasePanel {};

// Listens to the end of a run, as the score display does.
class ListeningPanel : public BasePanel {
    TUMBRA_COMPONENT(ListeningPanel)
public:
    ListeningPanel() = default;
    ListeningPanel(const ListeningPanel& o) : BasePanel(o) {}
    int gameOvers = 0;
    // Entries go into the panel's table first; RegisterEventTable then puts the table on the bus,
    // so it has to come after them.
    void AddEvents() override {
        AddEvent(EventType::GameOver, [this] { ++gameOvers; });
        RegisterEventTable();
    }
};

// A coroutine takes its state as parameters: a lambda's captures would end with the lambda.
engine::Task<void> WaitThenMark(BasePanel& panel, bool& ended) {
    // Suspends until the named state is nearly over. Both parameters are references, so the panel
    // and the flag must outlive the coroutine.
    co_await panel.WaitAnimationEnd("Open");
    ended = true;
}

class PanelTest : public FramesTest {
protected:
    // Adds the panel to an inactive object and sets its animation type there, so the type is in
    // place before the manager activates the panel. The default is Animator, under which an
    // opening needs a frame to complete.
    template <class T>
    T& MakePanel(const std::string& name, PanelBeginAnimationType type = PanelBeginAnimationType::Animator) {
        engine::GameObject& go = Inactive(name, &canvas->transform());
        T& panel = go.AddComponent<T>();
        panel.panelBeginAnimationType = type;
        return panel;
    }
    void SetUp() override {
        FramesTest::SetUp();
        canvas = &engine::GameObject::Create("Canvas");
        canvas->AddComponent<engine::CanvasScaler>();
        manager = &engine::GameObject::Create("UIManager").AddComponent<UIManager>();
    }
    engine::GameObject* canvas = nullptr;
    UIManager* manager = nullptr;
};

// Opening an unknown type returns null and closing it does nothing but warn. The names in the log
// carry no namespace, which is what the "Korvel::" check rules out.
TEST_F(PanelTest, MissingTypeIsOneWarningWithTheShortNameAndChangesNothing) {
    MakePanel<RecordingPanel>("Recording");
    EXPECT_EQ(manager->OpenPanel<MissingPanel>(), nullptr);
    manager->ClosePanel<MissingPanel>();
    EXPECT_EQ(CountLines("Fail Open UI : MissingPanel"), 1u);
    EXPECT_TRUE(log->Contains("Fail Close UI : MissingPanel", engine::LogLevel::Warning));
    EXPECT_FALSE(log->Contains("Korvel::"));
    EXPECT_TRUE(manager->OpenedPanelList().empty());
}

TEST_F(PanelTest, OpeningTwiceReinitialisesAndListsThePanelOnce) {
    auto& panel = MakePanel<RecordingPanel>("Recording", PanelBeginAnimationType::None);
    // The first opening logs no "Already" line; the second logs one and still runs Init, so the
    // stored data goes from 1 to 2 while the list keeps a single entry.
    EXPECT_EQ(manager->OpenPanel<RecordingPanel>(std::any(1)), &panel);
    EXPECT_EQ(CountLines("Already Panel Opened - "), 0u);
    manager->OpenPanel<RecordingPanel>(std::any(2));
    EXPECT_EQ(CountLines("Already Panel Opened - Recording"), 1u);
    EXPECT_EQ(std::any_cast<int>(panel.lastData), 2);
    EXPECT_EQ(manager->OpenedPanelList().size(), 1u);
    EXPECT_TRUE(panel.IsNowOpen());
    EXPECT_TRUE(panel.gameObject().activeSelf());
    EXPECT_TRUE(manager->IsOpenedPanel<RecordingPanel>());
    // The type test accepts base classes: an open RecordingPanel also counts as an open BasePanel,
    // but not as an OtherPanel.
    EXPECT_TRUE(manager->IsOpenedPanel<BasePanel>());
    EXPECT_FALSE(manager->IsOpenedPanel<OtherPanel>());
}

TEST_F(PanelTest, WithoutAnimationDoneRunsInsideOpenBeforeLocalization) {
    std::vector<std::string> calls;
    auto& panel = MakePanel<RecordingPanel>("Recording", PanelBeginAnimationType::None);
    panel.calls = &calls;
    manager->OpenPanel<RecordingPanel>({}, [&] { calls.push_back("done"); });
    // With no animation the done callback runs synchronously, between Init and Localization, so a
    // caller's done code sees a panel that is not localized yet.
    EXPECT_EQ(calls, (std::vector<std::string>{"Init", "done", "Localization"}));
    EXPECT_FALSE(panel.IsPlayingAnimation());
}

TEST_F(PanelTest, WithAnimatorDoneRunsOneFrameLaterUnlessClosedFirst) {
    auto& panel = MakePanel<RecordingPanel>("Recording");
    int done = 0;
    // The counter adds 1, 10 or 100 for the three openings, so its value tells which callbacks
    // ran. It must end at 1.
    manager->OpenPanel<RecordingPanel>({}, [&] { ++done; });
    EXPECT_EQ(done, 0);
    EXPECT_TRUE(panel.IsPlayingAnimation());
    Step();
    EXPECT_EQ(done, 1);
    EXPECT_FALSE(panel.IsPlayingAnimation());

    manager->OpenPanel<RecordingPanel>({}, [&] { done += 10; });
    // Closing in the same frame cancels the pending completion; three more frames would have given
    // it time to run.
    manager->ClosePanel<RecordingPanel>();
    EXPECT_FALSE(panel.IsPlayingAnimation());
    EXPECT_FALSE(panel.IsNowOpen());
    EXPECT_FALSE(panel.gameObject().activeSelf());
    Step(3);
    EXPECT_EQ(done, 1); // the interrupted opening never completes
    EXPECT_FALSE(manager->IsOpenedPanel<RecordingPanel>());

    // A panel that hides itself (on an event) ends its opening too.
    manager->OpenPanel<RecordingPanel>({}, [&] { done += 100; });
    // Deactivating the object stops the opening as well, but leaves the panel marked open because
    // Close was not called.
    panel.gameObject().SetActive(false);
    EXPECT_FALSE(panel.IsPlayingAnimation());
    EXPECT_TRUE(panel.IsNowOpen()); // only Close changes the open state
    Step(2);
    EXPECT_EQ(done, 1);
}

// The panel is activated by hand, so the manager has no record of it. Closing still works, and
// done runs before the object is deactivated. The "Already Panel Closed" line appears for the
// second close, when the panel is inactive.
TEST_F(PanelTest, ClosingAPanelTheManagerNeverOpenedRunsDoneWhileStillActive) {
    auto& panel = MakePanel<RecordingPanel>("Recording");
    panel.gameObject().SetActive(true);
    bool activeInDone = false;
    manager->ClosePanel<RecordingPanel>([&] { activeInDone = panel.gameObject().activeSelf(); });
    EXPECT_TRUE(activeInDone);
    EXPECT_FALSE(panel.gameObject().activeSelf());
    EXPECT_EQ(CountLines("Already Panel Closed"), 0u);
    manager->ClosePanel<RecordingPanel>();
    EXPECT_EQ(CountLines("Already Panel Closed"), 1u);
}

TEST_F(PanelTest, QueriesFillTheListFirstAndMatchDerivedTypesInOrder) {
    auto& first = MakePanel<RecordingPanel>("First");
    MakePanel<OtherPanel>("Other");
    // This first query fills the list with the two panels made so far.
    EXPECT_TRUE(manager->HasPanel<OtherPanel>());
    // Both panels are BasePanels, so the answer is the first in the list.
    EXPECT_EQ(manager->GetPanel<BasePanel>(), &first);
    EXPECT_EQ(manager->UIPanelList().size(), 2u);
    // The list was taken once: a panel made later is not seen.
    MakePanel<TestPanel>("Late");
    EXPECT_FALSE(manager->HasPanel<TestPanel>());
}

TEST_F(PanelTest, CloseAllPanelClosesEveryOpenedPanel) {
    auto& a = MakePanel<RecordingPanel>("A", PanelBeginAnimationType::None);
    auto& b = MakePanel<OtherPanel>("B", PanelBeginAnimationType::None);
    // Nothing is open yet, so this goes through no panel and must not log that one was already
    // closed.
    manager->CloseAllPanel();
    EXPECT_EQ(CountLines("Already Panel Closed"), 0u);
    manager->OpenPanel<RecordingPanel>();
    manager->OpenPanel<OtherPanel>();
    manager->CloseAllPanel();
    EXPECT_TRUE(manager->OpenedPanelList().empty());
    EXPECT_FALSE(a.gameObject().activeSelf());
    EXPECT_FALSE(b.gameObject().activeSelf());
    EXPECT_FALSE(a.IsNowOpen());
}

// Two openings with a frame after each would give a count of 2 if the hook ran at every
// activation; it has to stay at 1.
TEST_F(PanelTest, FirstActivationHookAddsEventsOnceBeforeTheFirstFrame) {
    auto& panel = MakePanel<RecordingPanel>("Recording", PanelBeginAnimationType::None);
    manager->OpenPanel<RecordingPanel>();
    Step();
    manager->ClosePanel<RecordingPanel>();
    manager->OpenPanel<RecordingPanel>();
    Step();
    EXPECT_EQ(panel.addEvents, 1);
}

TEST_F(PanelTest, APanelHearsTheEventsOfItsTableFromItsFirstFrame) {
    auto& bus = engine::GameObject::Create("Bus").AddComponent<Korvel::GlobalEventManager>();
    auto& panel = MakePanel<ListeningPanel>("Score", PanelBeginAnimationType::None);
    manager->OpenPanel<ListeningPanel>();
    // Posted after opening but before a frame has run, so the panel misses it.
    bus.PostNotification(EventType::GameOver, nullptr);
    EXPECT_EQ(panel.gameOvers, 0); // registered before its first frame, not at opening
    Step();
    bus.PostNotification(EventType::GameOver, nullptr);
    // A different event, which must not raise the count.
    bus.PostNotification(EventType::StartGame, nullptr);
    EXPECT_EQ(panel.gameOvers, 1);
    EXPECT_EQ(bus.ListenerCount(EventType::GameOver), 1u);

    // The bus outlives the game scene's panels: a destroyed panel is taken off it.
    engine::Destroy(&panel.gameObject());
    // The frame lets the destruction take effect before the listeners are counted.
    Step();
    EXPECT_EQ(bus.ListenerCount(EventType::GameOver), 0u);
    // Posting once more shows that the bus no longer calls into the destroyed panel.
    bus.PostNotification(EventType::GameOver, nullptr);
}

TEST_F(PanelTest, DebugButtonOpensTheTuningPanel) {
    auto& panel = MakePanel<TestPanel>("TestPanel", PanelBeginAnimationType::None);
    engine::GameObject& holder = Inactive("Manager2");
    auto& button = engine::GameObject::Create("TestButton").AddComponent<engine::Button>();
    // A separate manager on an inactive holder, so that testButton is assigned before activation,
    // where the button gets its listener.
    auto& second = holder.AddComponent<UIManager>();
    second.testButton = &button;
    holder.SetActive(true);
    button.onClick.Invoke();
    EXPECT_TRUE(panel.IsNowOpen());
    EXPECT_TRUE(second.IsOpenedPanel<TestPanel>());
}

TEST_F(PanelTest, ScreenScalerIsFoundOnTheCanvasOrWarned) {
    auto& inside = MakePanel<RecordingPanel>("Inside");
    EXPECT_EQ(inside.ScreenScaler(), canvas->GetComponent<engine::CanvasScaler>());
    auto& outside = Inactive("Outside").AddComponent<OtherPanel>();
    EXPECT_EQ(outside.ScreenScaler(), nullptr);
    // Asking again warns again, hence two lines below: a failed lookup is not remembered as an
    // answer.
    EXPECT_EQ(outside.ScreenScaler(), nullptr);
    EXPECT_EQ(CountLines("Scene에서 Canvas내에 배치한 후에 작업히세요"), 2u);
}

// The opening routine and the panel's own routines stop together in Close.
TEST_F(PanelTest, WaitAnimationEndFollowsTheNamedStateToNinetyPercent) {
    // Type None lets the opening finish at once, so the wait for the animation is started by the
    // test alone.
    auto& panel = MakePanel<RecordingPanel>("Animated", PanelBeginAnimationType::None);
    auto controller = std::make_shared<engine::AnimatorController>();
    for (const char* name : {"Idle", "Open"}) {
        engine::AnimatorState state;
        state.name = name;
        state.hash = engine::AnimationHash(name);
        state.clip.name = name;
        state.clip.length = 1.0f;
        // Idle loops and is the default state; Open plays once. The wait must therefore tell the
        // states apart, not just see a clip running.
        state.clip.loop = std::string(name) == "Idle";
        controller->states.push_back(state);
    }
    controller->defaultState = 0;
    // The animator sits on a child of the panel, and the panel has to find it there.
    auto& animator = engine::GameObject::Create("Body", &panel.transform()).AddComponent<engine::Animator>();
    animator.SetController(controller);
    manager->OpenPanel<RecordingPanel>();
    EXPECT_EQ(panel.Animator(), &animator);

    bool ended = false;
    panel.StartRoutine([&] { return WaitThenMark(panel, ended); });
    // Idle has run half its length, but the wait is for Open and keeps waiting.
    Seconds(0.5);
    EXPECT_FALSE(ended); // the state has not started yet
    animator.Play("Open");
    // Open lasts 1 s, so the 90 percent mark is at 0.9 s: 0.8 s is short of it, and the further
    // 0.2 s passes it.
    Seconds(0.8);
    EXPECT_FALSE(ended);
    Seconds(0.2);
    EXPECT_TRUE(ended);
}

} // namespace
