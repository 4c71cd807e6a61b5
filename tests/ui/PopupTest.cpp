/*
 * Checks the popup stack, the timing of popup animations and the toast notice. Popups are built
 * under an inactive holder; activating it lets the controller collect and prepare them, after
 * which the tests open them by name, step the clock and compare the stack, alpha, scale and log.
 * Ordinary popups animate on real time and so ignore the time scale, whereas the loading cover and
 * the toast's fades follow game time. A popup stays on the stack until its closing animation ends,
 * so many checks sit just before and just after that moment.
 */
#include <any>
#include <string>
#include <vector>

#include "FramesFixture.h"
#include "core/GlobalManagerTable.h"
#include "core/ManagerTable.h"
#include "engine/ui/Button.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/CanvasScaler.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "ui/KeyPopup.h"
#include "ui/LoadingPopup.h"
#include "ui/PopUp.h"
#include "ui/PopupController.h"
#include "ui/ToastMessage.h"

using namespace Korvel::Tumbra;

namespace {

// Pointers to the parts of one popup. The scene objects own them, so they are good while the
// test's world lives.
struct PopupParts {
    PopUp* popup;
    engine::CanvasGroup* body;
    engine::Image* back;
    engine::Button* close;
};

class PopupTest : public FramesTest {
protected:
    void SetUp() override {
        FramesTest::SetUp();
        // Kept inactive so that a test can add all its popups before the controller starts and
        // collects them.
        holder = &Inactive("Popups");
    }
    // A popup with a dimmed background, a body group and a close button, under the controller.
    template <class P = PopUp> PopupParts Add(const std::string& name) {
        // The object is active itself but sits under the inactive holder, so nothing on it starts
        // until Start activates the holder.
        engine::GameObject& go = engine::GameObject::Create(name, &holder->transform());
        auto& back = engine::GameObject::Create("Back", &go.transform()).AddComponent<engine::Image>();
        // Starts fully transparent; opening fades it to an opacity of 0.7.
        back.SetColor(engine::Color(0, 0, 0, 0));
        auto& body = engine::GameObject::Create("Body", &go.transform()).AddComponent<engine::CanvasGroup>();
        // The close button is a child of the body, so it fades and scales with it.
        auto& close = engine::GameObject::Create("Close", &body.transform()).AddComponent<engine::Button>();
        P& popup = go.AddComponent<P>();
        popup.popUpBackImage = &back;
        popup.popUpCanvasGroup = &body;
        popup.closeButton = &close;
        return {&popup, &body, &back, &close};
    }
    // Call after the popups are added. isGlobal is set before the holder is activated, because
    // activation is when the controller registers itself as a scene or a global one.
    PopupController& Start(bool isGlobal = false) {
        auto& controller = holder->AddComponent<PopupController>();
        controller.isGlobal = isGlobal;
        holder->SetActive(true);
        return controller;
    }
    // Names in opening order, oldest first, so the popup on top is the last entry.
    std::vector<std::string> StackNames(const PopupController& c) const {
        std::vector<std::string> names;
        for (PopUp* p : c.OpenedPopups())
            names.push_back(p->gameObject().name());
        return names;
    }
    engine::GameObject* holder = nullptr;
};

TEST_F(PopupTest, CreationPreparesEveryPopupClosedAndEmpty) {
    auto a = Add(Key::Popup::Title);
    auto b = Add(Key::Popup::Result);
    auto& controller = Start();
    // Preparation leaves the body invisible at zero scale, whatever it was built with, and wires
    // the close button with two listeners.
    for (const auto& p : {a, b}) {
        EXPECT_FALSE(p.popup->IsOpen());
        EXPECT_EQ(p.body->alpha, 0.0f);
        EXPECT_EQ(p.body->transform().localScale(), engine::Vec3::Zero());
        EXPECT_EQ(p.close->onClick.ListenerCount(), 2u);
    }
    EXPECT_EQ(controller.GetPopUp("TitlePopup"), a.popup);
    EXPECT_EQ(controller.GetPopUp("Nope"), nullptr);
    EXPECT_EQ(controller.TopActivePopup(), nullptr);
    // With an empty stack there is nothing to close, and the call reports that by returning false.
    EXPECT_FALSE(controller.ClosePopUp());
}

TEST_F(PopupTest, TheNewestPopupIsOnTopAndDrawnOverTheOthers) {
    auto a = Add("A");
    auto b = Add("B");
    Add("C");
    auto& controller = Start();
    // B is opened before A although A was created first, so the expected order can come from
    // opening alone.
    controller.OpenPopUp("B");
    controller.OpenPopUp("A");
    EXPECT_EQ(StackNames(controller), (std::vector<std::string>{"B", "A"}));
    EXPECT_EQ(controller.TopActivePopup(), a.popup);
    // Open popups come first among the controller's children, in stack order.
    EXPECT_EQ(b.popup->transform().GetSiblingIndex(), 0);
    EXPECT_EQ(a.popup->transform().GetSiblingIndex(), 1);
    // The stack checks are done; this one shows that an unknown name leaves the log empty.
    controller.OpenPopUp("Unknown"); // not held: nothing happens, nothing is said
    EXPECT_TRUE(log->Lines().empty());
}

TEST_F(PopupTest, ClosingTheLowerPopupIsReportedAndKeepsTheStack) {
    auto lower = Add("Lower");
    auto upper = Add("Upper");
    auto& controller = Start();
    controller.OpenPopUp("Lower");
    controller.OpenPopUp("Upper");
    Seconds(0.5);
    // Lower is not on top, yet its own button still closes it. The controller logs the mismatch
    // with both names and leaves the stack alone, so Lower stays listed although it is no longer
    // open.
    lower.close->onClick.Invoke();
    Seconds(0.3);
    EXPECT_FALSE(lower.popup->IsOpen());
    EXPECT_TRUE(
        log->Contains(PopupController::OutOfOrderCloseText("Lower", "Upper"), engine::LogLevel::Error));
    EXPECT_TRUE(log->Contains("확인 부탁드립니다.\n닫히려는 팝업: Lower\n닫혀야하는 팝업: Upper"));
    EXPECT_EQ(StackNames(controller), (std::vector<std::string>{"Lower", "Upper"}));

    // Closes the top popup, Upper. Its removal is in order, so the stack shrinks to the stale
    // Lower entry.
    EXPECT_TRUE(controller.ClosePopUp());
    Seconds(0.3);
    EXPECT_FALSE(upper.popup->IsOpen());
    EXPECT_EQ(StackNames(controller), (std::vector<std::string>{"Lower"}));
}

TEST_F(PopupTest, ClosePopupAllClosesAtOnceNewestFirst) {
    std::vector<std::string> closed;
    for (const char* name : {"One", "Two", "Three"})
        Add(name).popup->AddOnClosed([&](PopUp& p) { closed.push_back(p.gameObject().name()); });
    auto& controller = Start();
    for (const char* name : {"One", "Two", "Three"})
        controller.OpenPopUp(name);
    // No time is stepped after this call: the callbacks, the empty stack and the closed state are
    // all checked at once, so the closing cannot be waiting for an animation.
    controller.ClosePopupAll();
    EXPECT_EQ(closed, (std::vector<std::string>{"Three", "Two", "One"}));
    EXPECT_TRUE(controller.OpenedPopups().empty());
    for (const char* name : {"One", "Two", "Three"})
        EXPECT_FALSE(controller.GetPopUp(name)->IsOpen());
}

// The pause of the tutorial sets the time scale to 0; popups still animate on real time.
TEST_F(PopupTest, PopupSequencesRunOnRealTimeWhileTheGameIsPaused) {
    auto p = Add("Paused");
    auto& controller = Start();
    // With the scale at 0, any tween on game time would stand still and the alpha checks below
    // would fail.
    engine::Time::SetTimeScale(0);
    controller.OpenPopUp("Paused");
    EXPECT_TRUE(p.popup->IsOpen());
    EXPECT_EQ(controller.TopActivePopup(), p.popup); // reported at once, before the tweens
    // The background takes the first 0.2 s; the body then fades and scales in during the next 0.2
    // s, so everything is in place at 0.4 s.
    Seconds(0.2);
    EXPECT_NEAR(p.back->opacity(), 0.7f, 1e-3f);
    EXPECT_NEAR(p.body->alpha, 0.0f, 0.05f); // the body waits for the background
    Seconds(0.2);
    EXPECT_NEAR(p.body->alpha, 1.0f, 1e-3f);
    EXPECT_NEAR(p.body->transform().localScale().x, 1.0f, 1e-3f);

    p.close->onClick.Invoke();
    Seconds(0.1);
    EXPECT_TRUE(p.popup->IsOpen()); // still open until its closing ends
    EXPECT_EQ(controller.TopActivePopup(), p.popup);
    // 0.25 s after the click the closing is over, while at 0.1 s the popup was still open and on
    // top.
    Seconds(0.15);
    EXPECT_FALSE(p.popup->IsOpen());
    EXPECT_NEAR(p.back->opacity(), 0.0f, 1e-3f);
    EXPECT_NEAR(p.body->transform().localScale().x, 0.0f, 1e-3f);
    EXPECT_EQ(controller.TopActivePopup(), nullptr);
    EXPECT_FALSE(log->Contains("닫히려는"));
}

TEST_F(PopupTest, ASecondCloseRequestDuringTheClosingIsTheSameRequest) {
    auto p = Add("Double");
    auto other = Add("Other");
    auto& controller = Start();
    controller.OpenPopUp("Double");
    Seconds(0.5);
    p.close->onClick.Invoke();
    Seconds(0.1);
    // Clicks again 0.1 s into the closing. If this began a second closing, it could end after
    // Other has opened and be logged as out of order, so the empty log and the stack of Other
    // alone show that it was ignored.
    p.close->onClick.Invoke();
    Seconds(0.15);
    controller.OpenPopUp("Other");
    Seconds(0.3);
    EXPECT_FALSE(log->Contains("닫히려는"));
    EXPECT_EQ(StackNames(controller), std::vector<std::string>{"Other"});
    EXPECT_TRUE(other.popup->IsOpen());
}

TEST_F(PopupTest, LoadingFadesOverTheGivenDurationOnGameTime) {
    auto loading = Add<LoadingPopup>(Key::Popup::Loading);
    auto& controller = Start(true);
    EXPECT_EQ(loading.body->alpha, 0.0f);
    // An ordinary popup is prepared at zero scale; the cover keeps its full size and changes alpha
    // alone.
    EXPECT_EQ(loading.body->transform().localScale(), engine::Vec3::One()); // no scale for the cover
    // The duration is passed as a float inside std::any; a double would not be accepted.
    controller.OpenPopUp(Key::Popup::Loading, {{"duration", std::any(1.0f)}});
    Seconds(0.5);
    // Halfway through 1 s a quadratic ease-out gives 1 - 0.5 * 0.5 = 0.75. A linear fade would
    // give 0.5, outside the tolerance.
    EXPECT_NEAR(loading.body->alpha, 0.75f, 0.1f);   // eased out
    EXPECT_EQ(controller.TopActivePopup(), nullptr); // reported when the fade ends
    Seconds(0.55);
    EXPECT_NEAR(loading.body->alpha, 1.0f, 1e-3f);
    EXPECT_EQ(controller.TopActivePopup(), loading.popup);

    // Closing without values uses the default 0.2 s: still open at 0.1 s, closed at 0.25 s.
    loading.popup->ClosePopUp();
    Seconds(0.1);
    EXPECT_TRUE(loading.popup->IsOpen());
    Seconds(0.15);
    EXPECT_FALSE(loading.popup->IsOpen());
    EXPECT_EQ(controller.TopActivePopup(), nullptr);
}

TEST_F(PopupTest, ASecondLoadingCloseDuringTheFadeIsTheSameRequest) {
    auto loading = Add<LoadingPopup>(Key::Popup::Loading);
    auto& controller = Start(true);
    int closes = 0;
    loading.popup->AddOnClosed([&](PopUp&) { ++closes; });
    controller.OpenPopUp(Key::Popup::Loading);
    Seconds(0.25);
    loading.popup->ClosePopUp();
    Seconds(0.1);
    PopupValues slow{{"duration", std::any(1.0f)}};
    // Asks for a 1 s fade while the 0.2 s one is running. The first request wins: the cover is
    // closed 0.25 s after it, and the callback has run once.
    loading.popup->ClosePopUp(&slow);
    Seconds(0.15);
    EXPECT_FALSE(loading.popup->IsOpen());
    EXPECT_EQ(closes, 1);

    // Opened again before a second fade would have ended: it stays open and on the stack.
    controller.OpenPopUp(Key::Popup::Loading);
    // A 1 s fade begun 0.1 s after the first close would end 0.85 s after this reopening, so
    // waiting 1 s would catch it closing the cover.
    Seconds(1.0);
    EXPECT_TRUE(loading.popup->IsOpen());
    EXPECT_NEAR(loading.body->alpha, 1.0f, 1e-3f);
    EXPECT_EQ(closes, 1);
    EXPECT_EQ(controller.TopActivePopup(), loading.popup);
    EXPECT_TRUE(log->Lines().empty());
}

TEST_F(PopupTest, LoadingDurationDefaultsAndRejectsWrongTypes) {
    EXPECT_EQ(LoadingPopup::FadeTime(nullptr), 0.2f);
    PopupValues empty;
    EXPECT_EQ(LoadingPopup::FadeTime(&empty), 0.2f);
    // Values without a duration count as normal input: the default applies and nothing is logged.
    PopupValues other{{"isReStart", std::any(true)}};
    EXPECT_EQ(LoadingPopup::FadeTime(&other), 0.2f);
    ASSERT_NE(PopupValue<bool>(&other, "isReStart"), nullptr);
    EXPECT_TRUE(*PopupValue<bool>(&other, "isReStart"));
    // The stored type must match exactly: a bool asked for as an int gives null, not 1.
    EXPECT_EQ(PopupValue<int>(&other, "isReStart"), nullptr);
    EXPECT_EQ(PopupValue<bool>(nullptr, "isReStart"), nullptr);
    PopupValues given{{"duration", std::any(1.5f)}};
    EXPECT_EQ(LoadingPopup::FadeTime(&given), 1.5f);
    EXPECT_TRUE(log->Lines().empty());
    // 1.0 without the f suffix is a double, so the lookup as a float fails; the default is used
    // and an error is logged.
    PopupValues wrong{{"duration", std::any(1.0)}};
    EXPECT_EQ(LoadingPopup::FadeTime(&wrong), 0.2f);
    EXPECT_TRUE(log->Contains("\"duration\" is not a single-precision number", engine::LogLevel::Error));
}

TEST_F(PopupTest, LoadingStopsWithTheGameClock) {
    auto loading = Add<LoadingPopup>(Key::Popup::Loading);
    auto& controller = Start(true);
    engine::Time::SetTimeScale(0);
    controller.OpenPopUp(Key::Popup::Loading);
    // A whole second at scale 0 leaves alpha at 0, unlike an ordinary popup. Once the scale is 1
    // again, 0.25 s completes the default fade.
    Seconds(1);
    EXPECT_EQ(loading.body->alpha, 0.0f);
    engine::Time::SetTimeScale(1);
    Seconds(0.25);
    EXPECT_NEAR(loading.body->alpha, 1.0f, 1e-3f);
}

TEST_F(PopupTest, EachRegistryHandsOutItsOwnKindOfController) {
    auto& scene = Start(false);
    engine::GameObject& globalHolder = Inactive("GlobalPopups");
    auto& global = globalHolder.AddComponent<PopupController>();
    // Set before activation, so that this controller goes to the global registry and does not
    // displace the scene's.
    global.isGlobal = true;
    globalHolder.SetActive(true);
    EXPECT_EQ(ManagerTable::PopupController(), &scene);
    EXPECT_EQ(Korvel::GlobalManagerTable::PopupController(), &global);
}

TEST_F(PopupTest, DuplicateNamesKeepTheFirstAndPutTheSecondAway) {
    auto first = Add("Same");
    auto second = Add("Same");
    auto& controller = Start();
    // The name lookup can hold one popup per name. The first one found keeps it; the second is
    // logged and deactivated, and opening the name must not bring it back.
    EXPECT_EQ(controller.GetPopUp("Same"), first.popup);
    EXPECT_TRUE(log->Contains("a second popup is named \"Same\"", engine::LogLevel::Error));
    // Nothing could open or close it: it must not stay on screen.
    EXPECT_FALSE(second.popup->gameObject().activeSelf());
    controller.OpenPopUp("Same");
    Seconds(0.5);
    EXPECT_EQ(StackNames(controller), std::vector<std::string>{"Same"});
    EXPECT_FALSE(second.popup->gameObject().activeSelf());
}

class ToastTest : public FramesTest {
protected:
    void SetUp() override {
        FramesTest::SetUp();
        engine::GameObject& go = Inactive("Toast");
        auto& body = engine::GameObject::Create("Notice", &go.transform());
        group = &body.AddComponent<engine::CanvasGroup>();
        // The notice is a child that can be hidden by itself, so the toast's own object stays
        // active and can run its fades.
        body.SetActive(false);
        toast = &go.AddComponent<ToastMessage>();
        // The group and the duration are set before activation. A fade of 1 s makes the times in
        // the tests easy to add up.
        toast->canvasGroup = group;
        toast->fadeDuration = 1.0f;
        go.SetActive(true);
    }
    bool Shown() const { return group->gameObject().activeSelf(); }
    engine::CanvasGroup* group = nullptr;
    ToastMessage* toast = nullptr;
};

TEST_F(ToastTest, FadesInHoldsOnRealTimeFadesOutAndHides) {
    toast->Show();
    EXPECT_TRUE(Shown());
    Seconds(1.02);
    EXPECT_NEAR(group->alpha, 1.0f, 1e-3f);
    engine::Time::SetTimeScale(0); // the hold counts real seconds
    // The 2 s hold passes although the scale is 0. Scale 1 is restored for the fade-out: at 0.5 s
    // it is under way, at 1.05 s it is over and the notice is hidden.
    Seconds(2.0);
    engine::Time::SetTimeScale(1);
    Seconds(0.5);
    EXPECT_LT(group->alpha, 0.9f);
    EXPECT_TRUE(Shown());
    Seconds(0.55);
    EXPECT_FALSE(Shown());
    EXPECT_EQ(group->alpha, 0.0f);
}

TEST_F(ToastTest, ASecondShowFadesInAgainWhileTheFirstHideKeepsItsTime) {
    toast->Show();
    Seconds(1.02); // first fade-in over; its hide starts 2 s from here
    Seconds(1.0);
    // Shown again at about 2.02 s, just before the first hide is due at 3 s. Alpha restarts from
    // 0, but the pending hide is not cancelled.
    toast->Show();
    EXPECT_EQ(group->alpha, 0.0f);
    Seconds(0.5);
    EXPECT_GT(group->alpha, 0.5f);
    Seconds(1.0); // the first hide began 0.5 s ago and pulls the notice down
    EXPECT_LT(group->alpha, 1.0f);
    // The second show has its own hide: 2.02 s plus 1 s in, 2 s held and 1 s out ends near 6 s,
    // and this wait reaches about 7.5 s.
    Seconds(4.0);
    EXPECT_FALSE(Shown());
}

} // namespace
