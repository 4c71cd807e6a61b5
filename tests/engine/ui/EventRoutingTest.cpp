// Press, release, click, enter and leave reach the top-most element under the pointer.
#include "UiFixture.h"
#include "engine/ui/Button.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"

using namespace engine;

class EventRoutingTest : public UiTest {
protected:
    // Two overlapping squares; "Top" is drawn later, so it is above "Bottom" where they overlap.
    void SetUp() override {
        // Comes first, since Element() parents its rectangles to the canvas that UiTest::SetUp
        // makes.
        UiTest::SetUp();
        bottom = &Element("Bottom", {100, 100}, {400, 400});
        bottom->gameObject().AddComponent<Image>();
        bottom->gameObject().AddComponent<Recorder>(&log);
        // Bottom covers 100 to 500 on both axes and Top 300 to 700, so they share 300 to 500. The
        // tests pick their points from this: (400, 400) lies in both, (150, 150) in Bottom only
        // and (900, 900) in neither.
        top = &Element("Top", {300, 300}, {400, 400});
        top->gameObject().AddComponent<Image>();
        top->gameObject().AddComponent<Recorder>(&log);
    }
    RectTransform* bottom = nullptr;
    RectTransform* top = nullptr;
    std::vector<std::string> log;
};

TEST_F(EventRoutingTest, TapOnTheOverlapGoesToTheTopElementOnly) {
    Press({400, 400});
    Release({400, 400});
    // The enter comes first because Press pushes a move ahead of the down. Comparing the whole log
    // also proves that Bottom heard nothing.
    EXPECT_EQ(log, (std::vector<std::string>{"Top:enter", "Top:down", "Top:up", "Top:click"}));
}

TEST_F(EventRoutingTest, MovingAcrossSendsEnterAndLeave) {
    MoveTo({150, 150});
    MoveTo({400, 400});
    MoveTo({900, 900});
    // The order matters at the step from Bottom to Top: the old element is left before the new one
    // is entered.
    EXPECT_EQ(log, (std::vector<std::string>{"Bottom:enter", "Bottom:exit", "Top:enter", "Top:exit"}));
}

TEST_F(EventRoutingTest, ReleaseElsewhereIsNoClick) {
    Press({400, 400});
    MoveTo({150, 150});
    Release({150, 150});
    // The up goes to the element that took the press, although the pointer is over Bottom by then.
    // Neither gets a click: Top was released elsewhere and Bottom was never pressed.
    EXPECT_EQ(log, (std::vector<std::string>{"Top:enter", "Top:down", "Top:exit", "Bottom:enter", "Top:up"}));
}

TEST_F(EventRoutingTest, AGroupThatLetsThePointerThroughUncoversTheElementBelow) {
    auto& group = top->gameObject().AddComponent<CanvasGroup>();
    // The group sits on Top itself, so Top's own image stops catching the pointer. Hovering
    // follows the same rule as pressing: Bottom gets the enter too.
    group.blocksRaycasts = false;
    Press({400, 400});
    Release({400, 400});
    EXPECT_EQ(log, (std::vector<std::string>{"Bottom:enter", "Bottom:down", "Bottom:up", "Bottom:click"}));
}

TEST_F(EventRoutingTest, ACoverWithoutHandlersSwallowsTheTap) {
    // A popup's dimmed background: a full-screen picture above everything, even when see-through.
    auto& cover = ui_test::MakeStretched("Cover", canvas->transform());
    // Opacity 0 hides the picture but does not stop it from being hit.
    cover.gameObject().AddComponent<Image>().SetOpacity(0);
    Press({400, 400});
    Release({400, 400});
    EXPECT_TRUE(log.empty());
    // Switching the cover off shows that it alone held the taps back: the same tap now reaches
    // Top.
    cover.gameObject().SetActive(false);
    Press({400, 400});
    Release({400, 400});
    EXPECT_EQ(log.back(), "Top:click");
}

TEST_F(EventRoutingTest, ALabelPassesTheTapToItsParentsHandler) {
    auto& label = ui_test::MakeStretched("Label", top->transform());
    // The label is a child of Top and lies over it, so its image is hit first. It has no Recorder,
    // so the notices climb to Top, and each must arrive there once.
    label.gameObject().AddComponent<Image>();
    Press({400, 400});
    Release({400, 400});
    EXPECT_EQ(log, (std::vector<std::string>{"Top:enter", "Top:down", "Top:up", "Top:click"}));
}

TEST_F(EventRoutingTest, ALaterCanvasIsAbove) {
    // Sorting order 5 beats the 0 of the fixture's canvas, so Overlay is met before Top and
    // Bottom.
    Canvas& over = ui_test::MakeCanvas("Over", 5);
    auto& e = ui_test::MakeRect("Overlay", over.transform(), {0, 0}, {100, 100}, {350, 350});
    e.gameObject().AddComponent<Image>();
    e.gameObject().AddComponent<Recorder>(&log);
    Press({400, 400});
    Release({400, 400});
    EXPECT_EQ(log,
              (std::vector<std::string>{"Overlay:enter", "Overlay:down", "Overlay:up", "Overlay:click"}));
}

TEST_F(UiTest, ButtonClicksOnlyWhileInteractable) {
    Button& b = ui_test::MakeButton("Play", canvas->transform(), "PLAY", {400, 150}, {0, 0});
    int clicks = 0;
    b.onClick.AddListener([&] { ++clicks; });
    // Adds 10 where the first listener adds 1, so a sum of 11 proves that both ran, once each.
    b.onClick.AddListener([&] { clicks += 10; });
    // The button is centred on a 1080x1920 canvas, so its middle is (540, 960).
    Press({540, 960});
    EXPECT_TRUE(b.IsPressed());
    EXPECT_EQ(b.targetGraphic()->stateTint(), b.pressedColor);
    Release({540, 960});
    EXPECT_EQ(clicks, 11);
    EXPECT_EQ(b.targetGraphic()->stateTint(), b.normalColor);

    b.interactable = false;
    Press({540, 960});
    Release({540, 960});
    // Still 11: the disabled button called no listener.
    EXPECT_EQ(clicks, 11);
    EXPECT_EQ(b.targetGraphic()->stateTint(), b.disabledColor);

    b.interactable = true;
    auto& group = canvas->gameObject().AddComponent<CanvasGroup>();
    // The group is on the canvas, an ancestor of the button, and blocks the click although the
    // button's own flag is true again.
    group.interactable = false;
    Press({540, 960});
    Release({540, 960});
    EXPECT_EQ(clicks, 11);
    group.interactable = true;

    b.onClick.RemoveAllListeners();
    b.onClick.AddListener([&] { ++clicks; });
    Press({540, 960});
    Release({540, 960});
    // 11 plus 1. Had the removed listeners stayed, this click would have added 12.
    EXPECT_EQ(clicks, 12);
}

TEST_F(UiTest, ScriptedTapClicksAButton) {
    Button& b = ui_test::MakeButton("Play", canvas->transform(), "PLAY", {400, 150}, {0, 0});
    int clicks = 0;
    b.onClick.AddListener([&] { ++clicks; });
    Input::SetScript({{0.5, -1, -1}}); // no position: the screen's centre
    // One second leaves room for the press at 0.5 s and for the lift one frame later, which
    // completes the click.
    Engine::Instance().StepSeconds(1.0);
    EXPECT_EQ(clicks, 1);
}

// The pointer is searched for on a press or release, a move, or while it rests over an element; one
// resting over nothing is not, so an element that comes under it is met at the next press.
TEST_F(EventRoutingTest, ARestingPointerIsSearchedForOnlyWhenSomethingCanChange) {
    MoveTo({900, 900});
    auto& late = Element("Late", {850, 850}, {200, 200});
    late.gameObject().AddComponent<Image>();
    late.gameObject().AddComponent<Recorder>(&log);
    // Late covers 850 to 1050 and so lies under the pointer, but three frames without input must
    // not send it an enter.
    engine::Engine::Instance().StepFrames(3);
    ASSERT_TRUE(log.empty());
    Press({900, 900});
    Release({900, 900});
    // Hovered now: the element going from under the resting pointer is noticed.
    late.anchoredPosition = {1500, 1500};
    // No input is pushed here; the exit comes from the search made while the pointer rests over an
    // element.
    engine::Engine::Instance().StepFrames(1);
    EXPECT_EQ(log,
              (std::vector<std::string>{"Late:enter", "Late:down", "Late:up", "Late:click", "Late:exit"}));
}
