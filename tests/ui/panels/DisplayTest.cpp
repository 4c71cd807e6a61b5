/*
 * Checks what the player sees around a run: the score display with its best-score banner and item
 * gauge, the touch prompt, the loading curtain and the arrow hint. The tests begin after the
 * fixture's start-up, post events or call the panels directly, step the simulated clock where an
 * animation matters, and read back texts, scales, fills or animator states. The display is hidden
 * until StartGame and again after ResetGame, and the banner plays only while it is shown. Waits
 * are picked to land inside an animation or just past it, so a changed duration needs its waits
 * changed too.
 */
#include <string>
#include <vector>

#include "PanelsFixture.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "ui/UIManager.h"

using namespace Korvel::Tumbra;

namespace {

class DisplayTest : public PanelsTest {
protected:
    engine::GameObject& Banner() { return main->bestScoreAnimator->gameObject(); }
    float CaptionWidthScale() { return main->scoreDescriptionText->transform().localScale().x; }
};

TEST_F(DisplayTest, TheDisplayShowsTheRunsScoresWhenItStartsAndHidesOnReset) {
    EXPECT_FALSE(main->gameObject().activeSelf());
    // The coins come before StartGame, so the 2 checked below proves that the display takes over
    // what the flow has already counted instead of starting from zero.
    Post(EventType::GetCoin);
    Post(EventType::GetCoin);
    Post(EventType::StartGame);
    EXPECT_TRUE(main->gameObject().activeSelf());
    EXPECT_EQ(main->currentScoreText->text(), "2");
    EXPECT_EQ(main->bestScoreText->text(), "2");
    Post(EventType::ResetGame);
    EXPECT_FALSE(main->gameObject().activeSelf());
}

TEST_F(DisplayTest, AScoreChangePunchesTheNumberAndSettlesBack) {
    Post(EventType::StartGame);
    main->UpdateScoreUI("7");
    EXPECT_EQ(main->currentScoreText->text(), "7");
    engine::Transform& score = main->currentScoreText->transform();
    // 0.15 s is the top of the punch. The second change lands there, and 0.45 s later the scale
    // must be back at 1, so overlapping punches may not add up.
    Seconds(0.15);
    EXPECT_NEAR(score.localScale().x, MainPanel::PunchScale, 0.05f);
    main->UpdateScoreUI("8"); // a new coin mid-punch starts over from where it is
    Seconds(0.45);
    EXPECT_NEAR(score.localScale().x, 1.0f, 1e-4);
}

TEST_F(DisplayTest, TheBestScoreIsCaptionedAndItsPunchKeepsClearOfTheStar) {
    Post(EventType::StartGame);
    Seconds(0.5); // the display's entry
    // These children are looked up by name, so the names given by the panel's builder are part of
    // what this test relies on.
    engine::Transform& chip = *main->transform().Find("BestChip");
    engine::Transform& caption = *main->transform().Find("BestCaption");
    EXPECT_EQ(caption.gameObject().GetComponent<engine::Text>()->text(), "BEST");
    // The caption sits over the chip, as SCORE sits over the score.
    const engine::Rect chipRect = chip.gameObject().GetComponent<engine::RectTransform>()->CanvasRect();
    const engine::Rect captionRect = caption.gameObject().GetComponent<engine::RectTransform>()->CanvasRect();
    // Canvas y grows upwards and a rectangle's y is its lower edge, so "over" means starting at or
    // above the chip's y plus its height.
    EXPECT_GE(captionRect.y, chipRect.y + chipRect.height);
    EXPECT_NEAR(captionRect.x + captionRect.width / 2, chipRect.x + chipRect.width / 2, 1);

    const engine::Rect star =
        chip.Find("Star")->gameObject().GetComponent<engine::RectTransform>()->CanvasRect();
    const engine::RectTransform& digits = *main->bestScoreText->rectTransform();
    // The left edge is measured at rest and compared again at full punch. It may move by half a
    // unit at most, so one digit or five must grow to the right, away from the star.
    const float restLeft = digits.CanvasRect().x;
    for (const char* best : {"9", "99999"}) {
        SCOPED_TRACE(best);
        main->UpdateBestScore(best, false);
        Seconds(0.15); // the top of the punch
        ASSERT_NEAR(main->bestScoreText->transform().localScale().x, MainPanel::PunchScale, 0.05f);
        EXPECT_GE(digits.CanvasRect().x, star.x + star.width);
        EXPECT_NEAR(digits.CanvasRect().x, restLeft, 0.5f);
        // With the 0.15 s above this makes 0.45 s, enough for the punch to settle, so the second
        // score starts from rest as the first did.
        Seconds(0.3);
    }
}

TEST_F(DisplayTest, TheBannerPlaysOnceBetweenHidingsAndOnlyOnAShownDisplay) {
    // Hidden: the text changes, the banner waits.
    main->UpdateBestScore("6", true);
    EXPECT_EQ(main->bestScoreText->text(), "6");
    EXPECT_FALSE(main->IsShowBestScoreAnimation());

    Post(EventType::StartGame);
    struct Step {
        bool flag;
        bool plays;
    } steps[] = {{false, false}, {true, true}, {true, false}};
    for (const Step& s : steps) {
        // No time passes between the steps, so a sound begun by the step before would still be
        // playing and be taken for this one's.
        sound->StopAllSFX();
        main->UpdateBestScore("9", s.flag);
        EXPECT_EQ(sound->IsPlayingSFX(Key::Sound::BestScore), s.plays);
        if (s.plays) {
            EXPECT_TRUE(Banner().activeSelf());
            EXPECT_TRUE(Plays(Banner(), "Show"));
        }
    }
    Seconds(0.5);
    EXPECT_NEAR(CaptionWidthScale(), 0.0f, 1e-4); // the caption gives way to the banner
    // By now 1.6 s have passed since the banner began: it has hidden itself and given the caption
    // its full width back.
    Seconds(1.1);
    EXPECT_FALSE(Banner().activeSelf());
    EXPECT_FLOAT_EQ(CaptionWidthScale(), 1.0f);

    // After a reset the next run may show it again.
    Post(EventType::ResetGame);
    Post(EventType::StartGame);
    sound->StopAllSFX();
    main->UpdateBestScore("10", true);
    EXPECT_TRUE(sound->IsPlayingSFX(Key::Sound::BestScore));
}

TEST_F(DisplayTest, ABannerCutShortByAResetLeavesNothingBehind) {
    Post(EventType::StartGame);
    main->UpdateBestScore("4", true);
    // At 0.3 s the banner is still on its way. The reset and the new start follow without a frame
    // between them, so the clean-up cannot count on a later update.
    Seconds(0.3);
    Post(EventType::ResetGame);
    Post(EventType::StartGame);
    EXPECT_FALSE(Banner().activeSelf());
    EXPECT_FLOAT_EQ(CaptionWidthScale(), 1.0f);
    // An animation left over from the cut banner would squeeze the caption during this half
    // second, since an uncut one has it at zero width by then.
    Seconds(0.5);
    EXPECT_FLOAT_EQ(CaptionWidthScale(), 1.0f);
}

TEST_F(DisplayTest, TheItemGaugeFillsOverItsDurationAndStopsOnGameOver) {
    Post(EventType::StartGame);
    engine::Image& gauge = *main->itemCoolTimeGaugeImage;
    engine::GameObject& group = *main->itemObj;
    main->UseItem(ItemType::Bridge, 2.0f);
    EXPECT_TRUE(group.activeSelf());
    EXPECT_EQ(main->itemImage->sprite(), GameConfigData::Instance()->GetItemSprite(ItemType::Bridge));
    // One second of two fills half the gauge; below, one second of four fills a quarter.
    Seconds(1.0);
    EXPECT_NEAR(gauge.fillAmount, 0.5f, 0.02f);

    // A second item starts from an empty gauge with its own time and picture.
    main->UseItem(ItemType::Gigantism, 4.0f);
    EXPECT_LT(gauge.fillAmount, 0.01f);
    EXPECT_EQ(main->itemImage->sprite(), GameConfigData::Instance()->GetItemSprite(ItemType::Gigantism));
    Seconds(1.0);
    EXPECT_NEAR(gauge.fillAmount, 0.25f, 0.02f);

    Post(EventType::GameOver);
    // A gauge still running would climb from about 0.25 to 0.5 in the next second.
    const float stopped = gauge.fillAmount;
    Seconds(1.0);
    EXPECT_FLOAT_EQ(gauge.fillAmount, stopped);
    EXPECT_FALSE(group.activeSelf()) << "the flow hides the group on a game over";

    // An item that lasts no time shows and hides at once.
    main->UseItem(ItemType::FeverTime, 0.0f);
    EXPECT_FALSE(group.activeSelf());
    EXPECT_FALSE(main->IsGaugeRunning());

    main->UseItem(ItemType::FeverTime, 1.0f);
    Seconds(1.1);
    EXPECT_FALSE(group.activeSelf());
}

TEST_F(DisplayTest, TheTutorialPromptEndsTheTutorialAndALaterContinueAsksForARestart) {
    engine::Time::SetTimeScale(0); // the flow pauses the game for the prompt
    // Data{true} asks for the tutorial prompt. The tap must get through although game time stands
    // still, and it must post EndTutorial and not RestartGame.
    ui->OpenPanel<TouchAlarmPanel>(TouchAlarmPanel::Data{true});
    EXPECT_EQ(touch->contentText->text(), "Touch to jump");
    TapScreen();
    EXPECT_EQ((*events)[EventType::EndTutorial], 1);
    EXPECT_EQ((*events)[EventType::RestartGame], 0);
    // The flow ends the pause and closes the prompt.
    EXPECT_EQ(engine::Time::timeScale(), 1);
    EXPECT_FALSE(touch->gameObject().activeSelf());

    Post(EventType::ContinueGame);
    EXPECT_TRUE(touch->gameObject().activeSelf());
    EXPECT_EQ(touch->contentText->text(), "Touch to start");
    TapScreen();
    EXPECT_EQ((*events)[EventType::RestartGame], 1);
    EXPECT_EQ((*events)[EventType::EndTutorial], 1);
}

TEST_F(DisplayTest, APromptOpenedWithoutItsRecordSaysSoAndAsksForARestart) {
    // A plain string stands where the panel expects its Data record. The panel logs an error
    // naming the type and falls back to the restart prompt.
    ui->OpenPanel<TouchAlarmPanel>(std::string("tutorial"));
    EXPECT_FALSE(touch->IsShowTutorial());
    EXPECT_EQ(touch->contentText->text(), "Touch to start");
    EXPECT_TRUE(log->Contains("TouchAlarmPanel.Data", engine::LogLevel::Error));
}

TEST_F(DisplayTest, EachProgressPlaysItsCurtainStateAndOthersNothing) {
    using P = TitleLoadPanel::ProgressType;
    const std::pair<P, const char*> table[] = {{P::Show, "Show"},
                                               {P::LoadingEnd, "LoadingEnd"},
                                               {P::GameStart, "GameStart"},
                                               {P::LoadingIdle, "LoadingIdle"},
                                               {P::Restart, "Restart"}};
    for (const auto& [progress, state] : table) {
        curtain->PlayTitleAnimation(progress);
        EXPECT_TRUE(Plays(curtain->gameObject(), state)) << state;
    }
    // These two values must change nothing: Restart, the last row played above, is still the
    // current state, so that row has to stay last.
    curtain->PlayTitleAnimation(static_cast<P>(5));
    curtain->PlayTitleAnimation(static_cast<P>(-1));
    EXPECT_TRUE(Plays(curtain->gameObject(), "Restart"));
}

TEST_F(DisplayTest, TheArrowsLightUpOneAfterAnotherAndKeepFlashing) {
    Post(EventType::ContinueGame); // the prompt holds the arrow hint
    auto* hint = touch->GetComponentInChildren<ArrowAnim>();
    ASSERT_NE(hint, nullptr);
    ASSERT_EQ(hint->arrow.size(), 3u);
    EXPECT_TRUE(hint->onPlayer);
    auto opacity = [&](size_t i) { return hint->arrow[i]->opacity(); };
    // Counted from the prompt's opening: at 0.15 s the first arrow leads and the third is dark, at
    // 0.45 s the third is nearly full, at 1.85 s they are dark, and at 4.05 s a later round is
    // lit.
    Seconds(0.15);
    EXPECT_GT(opacity(0), opacity(1));
    EXPECT_FLOAT_EQ(opacity(2), 0.0f);
    Seconds(0.3);
    EXPECT_GT(opacity(2), 0.9f);
    Seconds(1.4); // every arrow has faded out again
    for (size_t i = 0; i < 3; ++i)
        EXPECT_NEAR(opacity(i), 0.0f, 1e-3) << i;
    Seconds(2.2); // and flashed once more
    EXPECT_GT(opacity(0) + opacity(1) + opacity(2), 0.5f);
}

} // namespace
