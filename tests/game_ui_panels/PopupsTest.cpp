/*
 * Plays the popups as a player would: buttons are invoked, time is stepped with Seconds, and the
 * tests look at what is open, which animation plays and which events were posted. The title starts
 * a run, the result offers a continue or the way home, and home opens the title again. A popup
 * counts as open until its fade or closing animation is over, so many checks sit just before or
 * just after such a moment. Event counts add up over a whole test, so the expected numbers are
 * totals.
 */
#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

#include "PanelsFixture.h"
#include "audio/ControlScaleOnClick.h"
#include "engine/anim/Animator.h"
#include "engine/scene/SceneManager.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "ui/ContinueButton.h"

using namespace Korvel::Tumbra;
using engine::GameObject;

namespace {

class RunPopupsTest : public PanelsTest {};

TEST_F(RunPopupsTest, PlayStartsOneRunThroughTheFlowAndTheTitleFadesAway) {
    popups->OpenPopUp(Key::Popup::Title);
    Seconds(0.3);
    ASSERT_TRUE(title->IsOpen());
    EXPECT_FALSE(main->gameObject().activeSelf()); // the display waits for the run

    title->playButton->onClick.Invoke();
    // The title is still open here, so its button can be pressed again; StartGame must be posted
    // once all the same.
    title->playButton->onClick.Invoke(); // a second press while the title fades
    EXPECT_EQ(flow->GameState(), GameState::Start);
    EXPECT_EQ((*events)[EventType::StartGame], 1);
    EXPECT_TRUE(main->gameObject().activeSelf());
    EXPECT_TRUE(sound->IsPlayingSFX(Key::Sound::Common_ClickButton));

    Seconds(0.1);
    EXPECT_TRUE(title->IsOpen()); // still fading
    // With the 0.1 s above this makes 0.25 s since the press, by which time the fade is over.
    Seconds(0.15);
    EXPECT_FALSE(title->IsOpen());
    EXPECT_EQ(popups->TopActivePopup(), nullptr);
}

TEST_F(RunPopupsTest, OnlyARestartedTitlePopsItsPlayButtonIn) {
    // A missing key has to act like false, so both cases expect a button at full size from the
    // start.
    struct Case {
        const char* name;
        PopupController::ValuePairs values;
        bool pops;
    } cases[] = {{"absent", {}, false},
                 {"false", {{TitlePopup::IsReStart, false}}, false},
                 {"true", {{TitlePopup::IsReStart, true}}, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        engine::Transform& play = title->playButton->transform();
        popups->OpenPopUp(Key::Popup::Title, c.values);
        // Read before any time passes: a popping button starts at scale 0, the others stand at 1
        // already.
        EXPECT_FLOAT_EQ(play.localScale().x, c.pops ? 0.0f : 1.0f);
        Seconds(0.05);
        if (c.pops) {
            EXPECT_LT(play.localScale().x, 0.9f);
        }
        Seconds(0.25);
        EXPECT_NEAR(play.localScale().x, 1.0f, 1e-4);
        title->ClosePopUp();
        Seconds(0.3);
        // The next case needs a fresh opening, so a title that is still open ends the test here.
        ASSERT_FALSE(title->IsOpen());
    }
}

TEST_F(RunPopupsTest, TheTitleFadesInWhileTheGameIsPaused) {
    // Scaled time stands still at 0, so the alpha reaches 1 only if the fade runs on unscaled
    // time.
    engine::Time::SetTimeScale(0);
    popups->OpenPopUp(Key::Popup::Title);
    Seconds(0.25);
    EXPECT_FLOAT_EQ(title->popUpCanvasGroup->alpha, 1.0f);
}

TEST_F(RunPopupsTest, TheResultShowsTheRunAndOffersAContinueWhileContinuesAreLeft) {
    StartRun();
    for (int i = 0; i < 3; ++i)
        Post(EventType::GetCoin);
    ShowResult();
    EXPECT_TRUE(sound->IsPlayingSFX(Key::Sound::OpenResult));
    EXPECT_TRUE(Plays(result->gameObject(), "ShowContinue"));
    EXPECT_EQ(result->scoreText->text(), std::to_string(flow->CurrentPlayerScore()));
    EXPECT_EQ(result->bestScoreText->text(), std::to_string(flow->BestPlayerScore()));
    EXPECT_EQ(result->continueButton->continueCountText->text(), "x3");
    // Only the prefix is checked, since the rest depends on the clock; rfind with position 0
    // matches at the start alone.
    EXPECT_EQ(result->utcTimeText->text().rfind("UTC ", 0), 0u);
    engine::Transform& root = result->transform();
    EXPECT_TRUE(Active("Window/ContinueButton", root));
    EXPECT_TRUE(Active("Window/NoThanksButton", root));
    EXPECT_FALSE(Active("Window/HomeButton", root));
    // The main display stays up over the result.
    EXPECT_TRUE(main->gameObject().activeSelf());
}

TEST_F(RunPopupsTest, TheOfferRunsOutAfterItsTimeAndGivesWayToHomeAndShare) {
    StartRun();
    ShowResult();
    Seconds(0.6); // the offer's entry starts the bar at its end
    auto* button = result->continueButton.Get();
    ASSERT_TRUE(button->IsCounting());
    // Taken from the game's configuration, so the test follows a changed offer time.
    const float total = GameConfigData::Instance()->ContinueProgressTime();
    Seconds(total / 2);
    // Half the time gone leaves the bar at half its width; the tolerance allows for the step of a
    // frame.
    EXPECT_NEAR(button->prograssBar->transform().localScale().x, 0.5f, 0.02f);
    Seconds(total / 2 + 0.1);
    EXPECT_TRUE(Plays(result->gameObject(), "ShowContinueToFinal"));
    Seconds(0.5);
    engine::Transform& root = result->transform();
    EXPECT_FALSE(Active("Window/ContinueButton", root));
    EXPECT_TRUE(Active("Window/HomeButton", root));
    EXPECT_TRUE(Active("Window/ShareButton", root));
    EXPECT_FALSE(button->IsCounting());
}

TEST_F(RunPopupsTest, NoThanksStopsTheOfferAtOnce) {
    StartRun();
    ShowResult();
    Seconds(1);
    result->noThanksButton->onClick.Invoke();
    // No time is stepped after the press, so the count has to stop within the click itself.
    EXPECT_FALSE(result->continueButton->IsCounting());
    EXPECT_TRUE(Plays(result->gameObject(), "ShowContinueToFinal"));
    EXPECT_EQ((*events)[EventType::ContinueGame], 0);
}

TEST_F(RunPopupsTest, ContinueGrantsOneContinueThenTheTouchPromptRestartsTheRun) {
    StartRun();
    ShowResult();
    Seconds(1);
    result->continueButton->onClick.Invoke();
    result->continueButton->onClick.Invoke(); // a double tap grants one continue
    EXPECT_EQ((*events)[EventType::ContinueGame], 1);
    EXPECT_EQ(result->ContinueCount(), 2);
    EXPECT_TRUE(Plays(result->gameObject(), "FinalEnd"));
    EXPECT_TRUE(touch->gameObject().activeSelf());
    EXPECT_EQ(touch->contentText->text(), "Touch to start");
    Seconds(0.35);
    EXPECT_FALSE(result->IsOpen());
    EXPECT_EQ(popups->TopActivePopup(), nullptr);

    TapScreen();
    TapScreen(); // within the prompt's closing
    EXPECT_EQ((*events)[EventType::RestartGame], 1);
    Seconds(0.25);
    EXPECT_FALSE(touch->gameObject().activeSelf());

    // The next result shows the continues left; the last one is offered no more.
    for (int left : {2, 1}) {
        // Three continues less the one used above leave 2, so the rounds show x2 and x1, and each
        // uses one up.
        ShowResult();
        EXPECT_EQ(result->continueButton->continueCountText->text(), "x" + std::to_string(left));
        result->continueButton->onClick.Invoke();
        Seconds(0.35);
        TapScreen();
        Seconds(0.25);
    }
    ShowResult();
    EXPECT_TRUE(Plays(result->gameObject(), "ShowFinal"));
    EXPECT_FALSE(result->CanContinue());
    // No continue is left, so invoking the button anyway must grant nothing: the total stays at
    // the three used.
    result->continueButton->onClick.Invoke();
    EXPECT_EQ((*events)[EventType::ContinueGame], 3);
}

TEST_F(RunPopupsTest, HomeResetsTheGameClosesTheResultAndReturnsToARestartedTitle) {
    StartRun();
    ShowResult();
    Seconds(1);
    // Uses up one continue, so that the x3 at the end proves a reset and not an untouched count.
    result->continueButton->onClick.Invoke();
    Seconds(0.35);
    TapScreen();
    Seconds(0.3);
    ShowResult();
    result->noThanksButton->onClick.Invoke();
    Seconds(0.5);

    result->homeButton->onClick.Invoke();
    result->homeButton->onClick.Invoke(); // one reset for a double tap
    EXPECT_EQ((*events)[EventType::ResetGame], 1);
    EXPECT_FALSE(main->gameObject().activeSelf());
    EXPECT_EQ(flow->CurrentPlayerScore(), 0);
    EXPECT_TRUE(Plays(curtain->gameObject(), "Restart"));
    Seconds(0.35);
    EXPECT_FALSE(result->IsOpen());
    ASSERT_TRUE(title->IsOpen());
    EXPECT_EQ(popups->TopActivePopup(), title);
    // A scale below 1 means the title was opened as a restarted one, like the "true" case of the
    // pop-in test.
    EXPECT_LT(title->playButton->transform().localScale().x, 1.0f); // popping in

    // A new game is offered its continues again.
    StartRun();
    ShowResult();
    EXPECT_EQ(result->continueButton->continueCountText->text(), "x3");
}

TEST_F(RunPopupsTest, TheResultPopupClosesOnlyAfterItsClosingAnimation) {
    ShowResult();
    result->ClosePopUp();
    // The closing lasts between 0.2 s and 0.35 s: the popup is still open at the first check and
    // gone at the second.
    Seconds(0.2);
    EXPECT_TRUE(result->IsOpen());
    Seconds(0.15);
    EXPECT_FALSE(result->IsOpen());
    EXPECT_EQ(popups->TopActivePopup(), title) << "the title it covered is on top again";
}

TEST_F(RunPopupsTest, UtcTimeIsWrittenInMinutes) {
    using namespace std::chrono;
    // 2024-03-05 07:09:59 UTC.
    const auto moment = system_clock::time_point(seconds(1709622599));
    // The 59 seconds are cut off, not rounded up to 07:10.
    EXPECT_EQ(FormatUtcTime(moment), "UTC 2024-03-05 07:09");
    EXPECT_EQ(FormatUtcTime(system_clock::time_point(seconds(0))), "UTC 1970-01-01 00:00");
}

TEST_F(RunPopupsTest, EveryButtonClicksAndGivesWayUnderThePress) {
    int buttons = 0;
    for (auto* button : engine::SceneManager::Instance().FindObjectsOfType<engine::Button>(true)) {
        SCOPED_TRACE(button->gameObject().name());
        ++buttons;
        EXPECT_NE(button->GetComponent<ControlScaleOnClick>(), nullptr);
        // Silences the click of the button before, which could still be playing and would satisfy
        // the check below.
        sound->StopAllSFX();
        button->onClick.Invoke();
        EXPECT_TRUE(sound->IsPlayingSFX(Key::Sound::Common_ClickButton));
        const auto& size = button->GetComponent<engine::RectTransform>()->sizeDelta;
        // The smaller side is measured, so width and height both have to reach the minimum.
        EXPECT_GE(std::min(size.x, size.y), MinTouchTarget);
    }
    // Keeps the test from passing on an empty or nearly empty search, where the loop would check
    // little.
    EXPECT_GT(buttons, 10);
    EXPECT_EQ(Errors(), std::vector<std::string>{});
}

} // namespace
