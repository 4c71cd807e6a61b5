/*
 * Plays through the popups of a run: title, result with its continue offer and ranking board,
 * advertisement, sharing and the store prompt. Tests press buttons by invoking onClick, tap the
 * touch prompt through the input system, and step the clock past fades and animations before
 * checking. The usual path is StartRun, ShowResult, then continue or home. A continue goes through
 * the rewarded advertisement, the ContinueGame event and the touch prompt, whose tap posts
 * RestartGame. A button's effect depends on the popup's current phase, so the waits between steps
 * matter as much as their order.
 */
#include <algorithm>
#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "PanelsFixture.h"
#include "audio/ControlScaleOnClick.h"
#include "audio/ShareManager.h"
#include "audio/ShareSheet.h"
#include "engine/anim/Animator.h"
#include "engine/app/Application.h"
#include "engine/scene/SceneManager.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "tests/support/Contrast.h"
#include "ui/ContinueButton.h"
#include "ui/RankingPanel.h"
#include "ui/StorePopup.h"
#include "ui/ToastMessage.h"

using namespace Korvel::Tumbra;
using engine::GameObject;

namespace {

// Adds nothing to the fixture; it gives the popup tests a suite name of their own.
class RunPopupsTest : public PanelsTest {};

TEST_F(RunPopupsTest, PlayStartsOneRunThroughTheFlowAndTheTitleFadesAway) {
    popups->OpenPopUp(Key::Popup::Title);
    Seconds(0.3);
    ASSERT_TRUE(title->IsOpen());
    EXPECT_FALSE(main->gameObject().activeSelf()); // the display waits for the run

    title->playButton->onClick.Invoke();
    title->playButton->onClick.Invoke(); // a second press while the title fades
    // No frame runs between the presses and these checks, so the state, the event, the display and
    // the click sound must all follow within the press itself, and the second press must add no
    // event.
    EXPECT_EQ(flow->GameState(), GameState::Start);
    EXPECT_EQ((*events)[EventType::StartGame], 1);
    EXPECT_TRUE(main->gameObject().activeSelf());
    EXPECT_TRUE(sound->IsPlayingSFX(Key::Sound::Common_ClickButton));

    // The fade is caught at 0.1 s, still open, and at 0.25 s, closed. Only then does the
    // controller have no popup on top.
    Seconds(0.1);
    EXPECT_TRUE(title->IsOpen()); // still fading
    Seconds(0.15);
    EXPECT_FALSE(title->IsOpen());
    EXPECT_EQ(popups->TopActivePopup(), nullptr);
}

TEST_F(RunPopupsTest, OnlyARestartedTitlePopsItsPlayButtonIn) {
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
        // Read before a frame runs: the button must be at zero scale from the opening on, or it
        // would flash at full size first.
        EXPECT_FLOAT_EQ(play.localScale().x, c.pops ? 0.0f : 1.0f);
        Seconds(0.05);
        if (c.pops) {
            EXPECT_LT(play.localScale().x, 0.9f);
        }
        Seconds(0.25);
        EXPECT_NEAR(play.localScale().x, 1.0f, 1e-4);
        // Closing and waiting out the fade lets the next case open a closed title. The assertion
        // ends the test if the title is still up, since later cases would then prove nothing.
        title->ClosePopUp();
        Seconds(0.3);
        ASSERT_FALSE(title->IsOpen());
    }
}

TEST_F(RunPopupsTest, TheTitleFadesInWhileTheGameIsPaused) {
    engine::Time::SetTimeScale(0);
    popups->OpenPopUp(Key::Popup::Title);
    // Game time stands still here, so the fade has to run on unscaled time to reach full alpha.
    // The fixture's TearDown sets the time scale back to 1.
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
    // Compared with the flow's own numbers, so the check holds whatever a coin is worth.
    EXPECT_EQ(result->scoreText->text(), std::to_string(flow->CurrentPlayerScore()));
    EXPECT_EQ(result->bestScoreText->text(), std::to_string(flow->BestPlayerScore()));
    EXPECT_EQ(result->continueButton->continueCountText->text(), "x3");
    // rfind with position 0 looks only at the start of the text, so this asks for the prefix and
    // leaves the changing time out.
    EXPECT_EQ(result->utcTimeText->text().rfind("UTC ", 0), 0u);
    engine::Transform& root = result->transform();
    // While the offer stands, the continue and no-thanks buttons are up and home is hidden; once
    // it ends they swap.
    EXPECT_TRUE(Active("Window/ContinueButton", root));
    EXPECT_TRUE(Active("Window/NoThanksButton", root));
    EXPECT_FALSE(Active("Window/HomeButton", root));
    // The main display stays up over the result.
    EXPECT_TRUE(main->gameObject().activeSelf());
}

// "No thanks" is drawn straight on its pale face: at 4.5:1 it reads as well as the coloured buttons.
TEST_F(RunPopupsTest, NoThanksIsABoldLabelThatReadsOnItsFace) {
    engine::Text* label = result->noTanksText.Get();
    ASSERT_NE(label, nullptr);
    auto* face = label->transform().parent()->gameObject().GetComponent<engine::Image>();
    ASSERT_NE(face, nullptr);
    EXPECT_TRUE(label->bold);
    EXPECT_GE(label->fontSize, 48.0f);
    EXPECT_GE(test_support::Contrast(label->color(), face->color()), 4.5f);
}

// A tap on the title does nothing, so the title tells of no tap; the touch prompt does.
TEST_F(RunPopupsTest, OnlyTheTouchPromptTellsOfATap) {
    for (engine::Text* text : title->gameObject().GetComponentsInChildren<engine::Text>(true)) {
        SCOPED_TRACE(text->text());
        // The search minds upper and lower case. The touch prompt is checked by its prefix alone,
        // which fits both "Touch to jump" and "Touch to start".
        EXPECT_EQ(text->text().find("Tap"), std::string::npos);
        EXPECT_EQ(text->text().find("jump"), std::string::npos);
    }
    EXPECT_EQ(touch->contentText->text().rfind("Touch to ", 0), 0u);
}

TEST_F(RunPopupsTest, TheOfferRunsOutAfterItsTimeAndGivesWayToHomeAndShare) {
    StartRun();
    ShowResult();
    Seconds(0.6); // the offer's entry starts the bar at its end
    auto* button = result->continueButton.Get();
    ASSERT_TRUE(button->IsCounting());
    // The length is read from the game's configuration, so the half-way and run-out checks follow
    // when it is tuned.
    const float total = GameConfigData::Instance()->ContinueProgressTime();
    Seconds(total / 2);
    EXPECT_NEAR(button->prograssBar->transform().localScale().x, 0.5f, 0.02f);
    // The extra 0.1 s carries the clock past the end. The half second after it lets the
    // change-over animation finish, since the buttons are swapped by its end.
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
    // Checked without stepping a frame: the press itself must stop the countdown, or the offer
    // could still run out during the change-over.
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
    EXPECT_TRUE(adsScreen->IsCardShown());
    EXPECT_EQ((*events)[EventType::ContinueGame], 0); // not before the advertisement was watched
    // Runs the card's 5 s and a little more, then closes it. The continue is granted on the way,
    // taking the count from 3 to 2.
    WatchAdToTheEnd();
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
        ShowResult();
        EXPECT_EQ(result->continueButton->continueCountText->text(), "x" + std::to_string(left));
        Seconds(0.3); // the next advertisement loaded
        result->continueButton->onClick.Invoke();
        WatchAdToTheEnd();
        // First the result's closing, then the tap that restarts the run, then the prompt's
        // closing. The next game over has to come after these, with both out of the way.
        Seconds(0.35);
        TapScreen();
        Seconds(0.25);
    }
    ShowResult();
    EXPECT_TRUE(Plays(result->gameObject(), "ShowFinal"));
    EXPECT_FALSE(result->CanContinue());
    // A press with no continue left must do nothing: the count of events stays at the three
    // already granted.
    result->continueButton->onClick.Invoke();
    EXPECT_EQ((*events)[EventType::ContinueGame], 3);
}

TEST_F(RunPopupsTest, TheContinueButtonSaysAnAdvertisementFollowsBesideItsCount) {
    StartRun();
    ShowResult();
    Seconds(1);
    ContinueButton& button = *result->continueButton;
    auto rectOf = [&button](const char* child) {
        engine::Transform* t = button.transform().Find(child);
        return t ? t->gameObject().GetComponent<engine::RectTransform>()->CanvasRect() : engine::Rect{};
    };
    auto overlap = [](const engine::Rect& a, const engine::Rect& b) {
        // The comparisons are strict, so rectangles that only share an edge do not overlap: spans
        // 0 to 10 and 10 to 20 fail at 10 < 10.
        return a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height && b.y < a.y + a.height;
    };
    engine::Transform* notice = button.transform().Find("AdNotice");
    ASSERT_NE(notice, nullptr);
    EXPECT_EQ(notice->gameObject().GetComponent<engine::Text>()->text(), "watch an ad");
    EXPECT_TRUE(notice->gameObject().activeInHierarchy());
    EXPECT_EQ(button.continueCountText->text(), "x3");
    // On the face, and clear of the label, the count and the bar of the time left.
    const engine::Rect face = button.GetComponent<engine::RectTransform>()->CanvasRect();
    const engine::Rect ad = rectOf("AdNotice");
    EXPECT_GE(ad.x, face.x);
    EXPECT_LE(ad.x + ad.width, face.x + face.width);
    EXPECT_GE(ad.y, face.y);
    EXPECT_LE(ad.y + ad.height, face.y + face.height);
    for (const char* other : {"Label", "Count", "Bar"}) {
        SCOPED_TRACE(other);
        EXPECT_FALSE(overlap(ad, rectOf(other)));
    }
}

TEST_F(RunPopupsTest, HomeResetsTheGameClosesTheResultAndReturnsToARestartedTitle) {
    StartRun();
    ShowResult();
    Seconds(1);
    // One continue is spent on purpose. Without it the x3 at the end would hold even if the reset
    // did not give the continues back.
    result->continueButton->onClick.Invoke();
    WatchAdToTheEnd();
    Seconds(0.35);
    TapScreen();
    Seconds(0.3);
    ShowResult();
    // Home belongs to the final state, so the offer is turned down and its change-over waited out
    // before the button is pressed.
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
    // The opening at 0.35 s or less after the press is still popping, which shows that home passes
    // the restart value to the title.
    EXPECT_LT(title->playButton->transform().localScale().x, 1.0f); // popping in

    // A new game is offered its continues again.
    StartRun();
    ShowResult();
    EXPECT_EQ(result->continueButton->continueCountText->text(), "x3");
}

TEST_F(RunPopupsTest, TheResultPopupClosesOnlyAfterItsClosingAnimation) {
    // No run was started, so the title opened by the flow's start-up is still there underneath and
    // comes back on top once the result is gone.
    ShowResult();
    result->ClosePopUp();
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
    // The seconds are cut off, not rounded: 07:09:59 stays 07:09. The epoch below shows that zero
    // hours and minutes keep two digits.
    EXPECT_EQ(FormatUtcTime(moment), "UTC 2024-03-05 07:09");
    EXPECT_EQ(FormatUtcTime(system_clock::time_point(seconds(0))), "UTC 1970-01-01 00:00");
}

TEST_F(RunPopupsTest, EveryButtonClicksAndGivesWayUnderThePress) {
    // Surfaces that close or answer on a tap anywhere are not buttons to press: the dimmed
    // backgrounds (which close without a sound) and the advertisement's card and banner.
    std::vector<const engine::Button*> surfaces = {adsScreen->cardButton.Get(),
                                                   adsScreen->bannerButton.Get()};
    // Each popup's background is added by pointer, so a new popup is covered without a change
    // here.
    for (auto* popup : engine::SceneManager::Instance().FindObjectsOfType<PopUp>(true))
        surfaces.push_back(popup->backImageButton.Get());
    int buttons = 0;
    for (auto* button : engine::SceneManager::Instance().FindObjectsOfType<engine::Button>(true)) {
        if (std::find(surfaces.begin(), surfaces.end(), button) != surfaces.end()) continue;
        SCOPED_TRACE(button->gameObject().name());
        ++buttons;
        EXPECT_NE(button->GetComponent<ControlScaleOnClick>(), nullptr);
        // The click sound lasts a second and no frame runs in this loop, so without the stop the
        // previous button's click would satisfy the check.
        sound->StopAllSFX();
        // This carries out the button's real action, so the game's state shifts from one button to
        // the next. The checks are therefore limited to the press effect, the sound and the size.
        button->onClick.Invoke();
        EXPECT_TRUE(sound->IsPlayingSFX(Key::Sound::Common_ClickButton));
        const auto& size = button->GetComponent<engine::RectTransform>()->sizeDelta;
        // The shorter side counts: a wide but flat button is still hard to hit.
        EXPECT_GE(std::min(size.x, size.y), MinTouchTarget);
    }
    // Guards against a search that finds next to nothing, which would let the loop pass without
    // testing much.
    EXPECT_GT(buttons, 10);
    // Errors() leaves out the flow's two trace lines for a continue and a restart, which these
    // presses may cause.
    EXPECT_EQ(Errors(), std::vector<std::string>{});
}

// A share sheet the system always refuses.
class RefusingSheet : public ShareSheet {
    TUMBRA_COMPONENT(RefusingSheet)
public:
    // Counts the calls, so a test can tell a second try from a single one.
    int attempts = 0;
    common::Status ShareText(const std::string&, const std::string&) override {
        ++attempts;
        return common::Fail("no share sheet");
    }
};

TEST_F(RunPopupsTest, TheGaugeGrowsToTheHeightOfThePlaceInItsTime) {
    struct Case {
        int32_t myRecord;
        float height;
        float seconds;
        // The record 45 has five scores above it, so it is 6th of 10, and its gauge is (217 - 10)
        // * (1 - 6/11) + 10 = 104.09. The 10th place gets 207 / 11 + 10 = 28.82. The first place
        // fills the whole 217, where the same sum would give 198.18.
        const char* text;
    } cases[] = {{95, 217, 3, "1st of 10 today"},
                 {45, 104.09f, 0.5f, "6th of 10 today"},
                 {5, 28.82f, 0.3f, "10th of 10 today"}};
    RankingPanel& board = *result->rankingBoard;
    StartRun();
    Post(EventType::GetCoin); // a run of 1, below each record: the record keeps its place
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // Nine other players from 90 down to 10, and the player's record of the day among them.
        TodaysBoard today{{90, 80, 70, 60, 50, 40, 30, 20, 10}, c.myRecord, false};
        // The player's own record has to be in the list too: it brings the nine other scores to
        // the ten named in the text.
        today.scores.push_back(c.myRecord);
        // Captured by copy, because today ends with the lap while the board keeps the function
        // until it is replaced.
        board.todaysBoard = [today] { return today; };
        ShowResult();
        EXPECT_EQ(board.rankText->text(), c.text);
        EXPECT_FALSE(board.gameObject().activeSelf()); // until the opening's frame
        Seconds(0.3);                                  // the frame that shows the board
        ASSERT_TRUE(board.gameObject().activeSelf());
        engine::RectTransform& gauge = *board.rankGaugeTrm;
        // The gauge must still be short of its height here, so it is seen growing and not set at
        // once.
        EXPECT_LT(gauge.sizeDelta.y, c.height - 0.5f);
        Seconds(c.seconds + 0.05);
        EXPECT_NEAR(gauge.sizeDelta.y, c.height, 0.01f);
        // Closes without the closing animation, so the next case opens the result anew and the
        // gauge starts over.
        result->ImmediatelyClosePopup();
    }
    EXPECT_FLOAT_EQ(RankingPanel::GaugeHeight(6, 10, 217), (217.0f - 10) * (1 - 6.0f / 11) + 10);
    EXPECT_EQ(RankingPanel::PlaceText(21), "21th");
    EXPECT_EQ(RankingPanel::PlaceText(22), "22th");
}

TEST_F(RunPopupsTest, ARunOffTodaysBoardSaysSoAndLeavesTheGaugeEmpty) {
    RankingPanel& board = *result->rankingBoard;
    const std::pair<const char*, std::function<std::optional<TodaysBoard>()>> cases[] = {
        {"no ranking", nullptr},
        {"no board yet", [] { return std::nullopt; }},
        {"no record of the day",
         [] {
             // Others have scores today, but the player's record is 0, which counts as having
             // none.
             return TodaysBoard{{90, 40}, 0, false};
         }},
    };
    StartRun();
    Post(EventType::GetCoin);
    for (const auto& [name, today] : cases) {
        SCOPED_TRACE(name);
        board.todaysBoard = today;
        ShowResult();
        EXPECT_EQ(board.rankText->text(), "not on today's board");
        // Longer than the 3 s the first place takes to fill, so a gauge at zero is truly empty and
        // not merely late.
        Seconds(3.5);
        ASSERT_TRUE(board.gameObject().activeSelf());
        EXPECT_EQ(board.rankGaugeTrm->sizeDelta.y, 0);
        result->ImmediatelyClosePopup();
    }
}

TEST_F(RunPopupsTest, ARunBeingCheckedHasNoPlaceUntilItsVerdictAndARefusedOneNeverHasOne) {
    RankingPanel& board = *result->rankingBoard;
    StartRun();
    Post(EventType::GetCoin); // a run of 1, the player's record of the day
    TodaysBoard today{{90, 1}, 1, false, Korvel::RunCheck::Checking};
    // Captured by reference, unlike the boards above, so that changing today.check below reaches a
    // popup that is already open.
    board.todaysBoard = [&today] { return today; };
    ShowResult();
    EXPECT_EQ(board.rankText->text(), "checking the run...");
    Seconds(3.5);
    ASSERT_TRUE(board.gameObject().activeSelf());
    EXPECT_EQ(board.rankGaugeTrm->sizeDelta.y, 0) << "no place to fill the gauge to yet";

    // The verdict comes in while the popup is open: the place and its gauge follow.
    today.check = Korvel::RunCheck::Verified;
    // The popup is not reopened: the board has to ask its source again by itself. The scores 90
    // and 1 make the run 2nd of 2.
    Seconds(3.5);
    EXPECT_EQ(board.rankText->text(), "2nd of 2 today");
    EXPECT_GT(board.rankGaugeTrm->sizeDelta.y, 0);
    result->ImmediatelyClosePopup();

    const std::pair<Korvel::RunCheck, const char*> cases[] = {
        {Korvel::RunCheck::Rejected, "not ranked: the run did not check out"},
        {Korvel::RunCheck::Offline, "checked when the game is online"},
        {Korvel::RunCheck::None, "2nd of 2 today"},
    };
    for (const auto& [check, text] : cases) {
        SCOPED_TRACE(text);
        today.check = check;
        ShowResult();
        Seconds(3.5);
        EXPECT_EQ(board.rankText->text(), text);
        // Both sides are yes-or-no values: the gauge must be filled for None and empty for
        // Rejected and Offline.
        EXPECT_EQ(board.rankGaugeTrm->sizeDelta.y > 0, check == Korvel::RunCheck::None);
        result->ImmediatelyClosePopup();
    }
}

TEST_F(RunPopupsTest, TheOfferRunsOutOnceAfterFiveSecondsOfGameTime) {
    ShowResult();
    Seconds(0.6); // the offer's entry starts the bar
    engine::Time::SetTimeScale(0);
    Seconds(10); // a paused game does not run the offer down
    EXPECT_TRUE(result->continueButton->IsCounting());
    engine::Time::SetTimeScale(1);
    // After the pause 4.9 s leave the offer standing and 5.05 s end it, so the ten paused seconds
    // were not counted.
    Seconds(4.9);
    EXPECT_TRUE(Plays(result->gameObject(), "ShowContinue"));
    Seconds(0.15);
    EXPECT_TRUE(Plays(result->gameObject(), "ShowContinueToFinal"));
    // The animation's progress is noted just after it starts. If the run-out fired again on later
    // frames, it would fall back instead of growing.
    const float reached =
        result->GetComponent<engine::Animator>()->GetCurrentAnimatorStateInfo(0).normalizedTime;
    Seconds(0.2);
    // Played once: it went on and was not started again.
    EXPECT_GT(result->GetComponent<engine::Animator>()->GetCurrentAnimatorStateInfo(0).normalizedTime,
              reached);
}

TEST_F(RunPopupsTest, TheRewardedAdvertisementSilencesTheGameUntilTheRewardThenTheNextOneLoads) {
    StartRun();
    ShowResult();
    Seconds(1);
    // Taken before the press, so the checks below can tell exactly when the next load is
    // requested: on closing the card, not when the reward is given.
    const size_t loads = house->RequestedUnits().size();
    result->continueButton->onClick.Invoke();
    EXPECT_TRUE(sound->IsAdsSilenced());
    EXPECT_EQ(adsScreen->countdownText->text(), "5");
    EXPECT_FALSE(adsScreen->closeButton->gameObject().activeSelf());
    adsScreen->closeButton->onClick.Invoke(); // not before the end
    // 4.5 s leave the card running; the 0.55 s after them pass its 5 s. The reward and the sound's
    // return come at that moment, with the card still open.
    Seconds(AdLength - 0.5f);
    EXPECT_TRUE(adsScreen->IsCardShown());
    EXPECT_EQ((*events)[EventType::ContinueGame], 0);
    Seconds(0.55);
    EXPECT_FALSE(sound->IsAdsSilenced());
    EXPECT_EQ((*events)[EventType::ContinueGame], 1);
    EXPECT_TRUE(adsScreen->closeButton->gameObject().activeSelf());
    EXPECT_EQ(house->RequestedUnits().size(), loads); // the card is still up
    adsScreen->closeButton->onClick.Invoke();
    EXPECT_FALSE(adsScreen->IsCardShown());
    EXPECT_EQ(house->RequestedUnits().size(), loads + 1);
    Seconds(0.2);
    EXPECT_TRUE(ads->IsRewardAdLoaded());
}

TEST_F(RunPopupsTest, WithNoAdvertisementReadyThePopupStaysAndANewLoadStarts) {
    // A fill rate of 0 makes loads come back empty. It has to be set before the load below, which
    // takes the place of the advertisement the fixture had ready.
    house->Settings().fillRate = 0;
    ads->LoadRewardedAd();
    Seconds(0.2);
    ASSERT_FALSE(ads->IsRewardAdLoaded());
    ShowResult();
    Seconds(1);
    const size_t loads = house->RequestedUnits().size();
    result->continueButton->onClick.Invoke();
    // The press finds nothing to show, so it asks for a new load and stops the countdown, but
    // spends no continue and keeps the popup open.
    EXPECT_EQ(house->RequestedUnits().size(), loads + 1);
    EXPECT_FALSE(result->continueButton->IsCounting());
    EXPECT_FALSE(sound->IsAdsSilenced());
    EXPECT_TRUE(result->IsOpen());
    EXPECT_EQ(result->ContinueCount(), 3);
    // The player may try again once one is there, or leave.
    house->Settings().fillRate = 1;
    // The load asked for by the press takes 0.1 s and no frame has run since, so it completes in
    // this wait, under the new rate.
    Seconds(0.2);
    result->continueButton->onClick.Invoke();
    WatchAdToTheEnd();
    EXPECT_EQ((*events)[EventType::ContinueGame], 1);
}

TEST_F(RunPopupsTest, AShareRefusedTwiceEndsInANoticeNotACrash) {
    auto& sheet = engine::GameObject::Create("Sheet").AddComponent<RefusingSheet>();
    auto& share = engine::GameObject::Create("Share").AddComponent<ShareManager>();
    // Makes sure the manager uses the refusing sheet; otherwise the attempts counted below would
    // mean nothing.
    ASSERT_EQ(share.Sheet(), &sheet);
    ShowResult();
    result->noThanksButton->onClick.Invoke();
    Seconds(0.5);
    result->shareButton->onClick.Invoke();
    // One press leads to two attempts: a refusal is tried once more before the player gets the
    // notice.
    EXPECT_EQ(sheet.attempts, 2);
    EXPECT_EQ(toast->messageText->text(), "Sharing is not available right now");
    EXPECT_TRUE(toast->canvasGroup->gameObject().activeSelf());
    EXPECT_TRUE(result->IsOpen());
}

TEST_F(RunPopupsTest, HomeSendsTheRunsEnd) {
    std::vector<IngameEndEvent> sent;
    // The sender, the stored best score and the clock are replaced before the result opens, since
    // the time text is written on opening. Fixed values make the event predictable.
    result->sendIngameEnd = [&](const IngameEndEvent& e) { sent.push_back(e); };
    result->storedBestScore = [] { return 40; };
    result->nowTime = [] { return std::chrono::system_clock::time_point(std::chrono::seconds(1709622599)); };
    StartRun();
    for (int i = 0; i < 2; ++i)
        Post(EventType::GetCoin);
    ShowResult();
    EXPECT_EQ(result->utcTimeText->text(), "UTC 2024-03-05 07:09");
    result->noThanksButton->onClick.Invoke();
    Seconds(0.5);
    result->homeButton->onClick.Invoke();
    // An assertion, not an expectation, because sent[0] is read next.
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].uid, std::nullopt); // nobody signed in
    EXPECT_EQ(sent[0].utc, "UTC 2024-03-05 07:09");
    EXPECT_EQ(sent[0].score, 2);
    // The best score comes from the stored value, 40, and not from this run's 2 coins.
    EXPECT_EQ(sent[0].bestScore, 40);
}

TEST_F(RunPopupsTest, TheStorePromptOpensTheStoreAndQuits) {
    engine::Transform& canvas = UIBuilder::CreateCanvas("StoreCanvas").transform();
    PopupController* store = nullptr;
    StorePopup* prompt = nullptr;
    // The prompt gets a controller and a canvas of its own, apart from the fixture's popups. The
    // callback hands the built prompt out through the captured pointer.
    store = &BuildPopupController("StorePopups", canvas, false, [&](engine::Transform& holder) {
        prompt = &AddStorePopup(holder, "https://store.example/apps/tumbra");
    });
    store->OpenPopUp(Key::Popup::StoreUpdate);
    Seconds(0.3);
    ASSERT_TRUE(prompt->IsOpen());
    prompt->confirmButton->onClick.Invoke();
    EXPECT_EQ(engine::Application::LastOpenedURL(), "https://store.example/apps/tumbra");
    // Quitting is only requested, so the test can go on and check it after the store's address was
    // opened.
    EXPECT_TRUE(eng().IsQuitRequested());
}

} // namespace
