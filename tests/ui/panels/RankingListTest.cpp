// Today's top ten: its lines from the board, the player's own line, and the ways to it from the title
// and the result, with every button of those screens far enough from the next for a thumb.
#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "PanelsFixture.h"
#include "engine/scene/GameObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "ui/RankingListPopup.h"

using namespace Korvel::Tumbra;

namespace {

// Checks today's ranking list in two ways: the pure calculation of places from a board, and the
// popup as a player reaches it. The fixture's tests swap in a board through the popup's
// todaysBoard source, open the list by a button or directly, let time pass with Seconds, then read
// the active rows back as plain strings. A new board shows only after the popup is opened again or
// refreshed. The same fixture measures the gaps between the active buttons of the title and result
// screens.
class RankingListTest : public PanelsTest {
protected:
    // The lambda holds its own copy of the board, so changing the caller's scores afterwards has
    // no effect until UseBoard is called again.
    void UseBoard(TodaysBoard board) {
        rankingList->todaysBoard = [board] { return std::optional<TodaysBoard>(board); };
    }
    // The lines shown, as "place score" with " YOU" on the player's.
    std::vector<std::string> Lines() const {
        std::vector<std::string> out;
        auto line = [](const RankingRowView& view) {
            std::string text = view.place->text() + " " + view.score->text();
            if (view.highlight->activeSelf()) text += " " + view.who->text();
            return text;
        };
        // Inactive rows are skipped, so the number of strings is the number of lines the player
        // sees.
        for (const RankingRowView& view : rankingList->rows)
            if (view.row->activeSelf()) out.push_back(line(view));
        // The player's separate line comes last and counts towards the size: ten rows and this one
        // give 11.
        if (rankingList->ownRow.row->activeSelf()) out.push_back("... " + line(rankingList->ownRow));
        return out;
    }
    // Every pair of buttons on screen under root at least this far apart, edge to edge.
    static void ExpectButtonsApart(engine::Transform& root, float gap) {
        std::vector<engine::Button*> buttons;
        for (engine::Button* b : root.gameObject().GetComponentsInChildren<engine::Button>())
            if (b->gameObject().activeInHierarchy() && b->GetComponent<engine::Image>() != nullptr &&
                b->gameObject().name() != "Back")
                buttons.push_back(b);
        // With fewer than two buttons the loops would compare nothing and pass. A failed ASSERT
        // returns from this helper only, and the calling test goes on.
        ASSERT_GE(buttons.size(), 2u);
        for (size_t i = 0; i < buttons.size(); ++i)
            for (size_t j = i + 1; j < buttons.size(); ++j) {
                const engine::Rect a = buttons[i]->GetComponent<engine::RectTransform>()->CanvasRect();
                const engine::Rect b = buttons[j]->GetComponent<engine::RectTransform>()->CanvasRect();
                // Each term is the signed gap on one side, and the largest is the separation. With
                // a at x 0, width 100, and b at x 130 on the same row, the first term gives 30 and
                // the others are smaller. Overlapping rectangles make all four negative and fail.
                // For a diagonal pair it is the larger of the two axis gaps, not the corner
                // distance.
                const float apart = std::max({b.x - (a.x + a.width), a.x - (b.x + b.width),
                                              b.y - (a.y + a.height), a.y - (b.y + b.height)});
                EXPECT_GE(apart, gap)
                    << buttons[i]->gameObject().name() << " and " << buttons[j]->gameObject().name();
            }
    }
};

// GCC 12 at -O3 takes the table's unwinding paths for reads of vectors not yet built
// (-Wmaybe-uninitialized); every one is built before the loop reads it.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
// A run whose write is under way stands in for the player's record of the day.
TEST(RankingList, LinesComeFromTheBoardWithThePlayersOwnPlace) {
    struct Case {
        const char* what;
        // Holds the scores in any order, then the player's record of the day (0 for none), then
        // whether the run's write is under way.
        TodaysBoard board;
        int32_t run = 0;
        // The most lines the top list may hold, not counting the player's own line.
        int length;
        std::vector<RankingRow> top;
        // Set only when the player's place falls below the list: with length 2 and a record of 3
        // under four better scores, it is place 5.
        std::optional<RankingRow> mine;
        // True also when the player is below the list, since it tells of the board and not of the
        // visible lines.
        bool onBoard;
    };
    // A place is one more than the number of higher scores, so 30, 20, 20, 20, 10 gives 1, 2, 2,
    // 2, 5: the tie uses up places 3 and 4.
    const Case cases[] = {
        {"an empty board", {{}, 0, false}, 0, 3, {}, std::nullopt, false},
        {"the player second, in order whatever the board's order",
         {{5, 40, 12}, 12, false},
         0,
         3,
         {{1, 40, false}, {2, 12, true}, {3, 5, false}},
         std::nullopt,
         true},
        {"equal scores share a place and the player is the first of them",
         {{30, 20, 20, 20, 10}, 20, false},
         0,
         5,
         {{1, 30, false}, {2, 20, true}, {2, 20, false}, {2, 20, false}, {5, 10, false}},
         std::nullopt,
         true},
        {"the player below the list gets a line of its own",
         {{90, 80, 70, 60, 3}, 3, false},
         0,
         2,
         {{1, 90, false}, {2, 80, false}},
         RankingRow{5, 3, true},
         true},
        {"a player with no record of the day is on no line",
         {{90, 80}, 0, false},
         0,
         3,
         {{1, 90, false}, {2, 80, false}},
         std::nullopt,
         false},
        {"scores of 0 are no places", {{0, 0, 7}, 7, false}, 0, 3, {{1, 7, true}}, std::nullopt, true},
        {"a run being written replaces the record",
         {{50, 20, 10}, 20, true},
         60,
         3,
         {{1, 60, true}, {2, 50, false}, {3, 10, false}},
         std::nullopt,
         true},
        {"a first record of the day being written joins the board",
         {{50}, 0, true},
         5,
         3,
         {{1, 50, false}, {2, 5, true}},
         std::nullopt,
         true},
        {"a run below the record changes nothing",
         {{50, 20}, 20, true},
         10,
         3,
         {{1, 50, false}, {2, 20, true}},
         std::nullopt,
         true},
        {"a better run not being written is not on the board",
         {{50, 20}, 20, false},
         60,
         3,
         {{1, 50, false}, {2, 20, true}},
         std::nullopt,
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The pending run has to go into the board before places are worked out: 60 takes the
        // place of the record 20 in 50, 20, 10, and the list then reads 60, 50, 10.
        const RankingList list =
            RankingListPopup::ListOf(RankingListPopup::WithPendingRun(c.board, c.run), c.length);
        EXPECT_EQ(list.top, c.top);
        EXPECT_EQ(list.mine, c.mine);
        EXPECT_EQ(list.onBoard, c.onBoard);
    }
}
#pragma GCC diagnostic pop

TEST_F(RankingListTest, TheTitleOpensTheListReadFromTheBoardAtThatMoment) {
    // Thirteen scores with the player's 42 the lowest, so the player is 13th and outside the ten
    // rows.
    std::vector<int32_t> scores = {500, 400, 300, 250, 200, 150, 120, 100, 90, 80, 70, 60, 42};
    UseBoard({scores, 42, false});
    popups->OpenPopUp(Key::Popup::Title);
    Seconds(0.3);
    ASSERT_NE(title->rankingButton.Get(), nullptr);
    // Silences earlier sounds, so that the check below can only be met by this click.
    sound->StopAllSFX();
    title->rankingButton->onClick.Invoke();
    EXPECT_TRUE(sound->IsPlayingSFX(Key::Sound::Common_ClickButton));
    Seconds(0.3);
    ASSERT_TRUE(rankingList->IsOpen());
    const std::vector<std::string> lines = Lines();
    // Must stop the test on failure, because the lines below index into the vector.
    ASSERT_EQ(lines.size(), 11u);
    EXPECT_EQ(lines.front(), "1st 500");
    EXPECT_EQ(lines[9], "10th 80");
    EXPECT_EQ(lines.back(), "... 13th 42 YOU");
    EXPECT_FALSE(rankingList->emptyNotice->activeSelf());
    // The player is on the board, though below the ten rows, so the notice stays off.
    EXPECT_FALSE(rankingList->offBoardNotice->activeSelf());

    // Closed and opened again after a better run: the list is read anew.
    rankingList->ClosePopUp();
    Seconds(0.5);
    // 450 falls between 500 and 400, which makes the player 2nd. The player is now within the ten
    // rows, so the separate line goes away and 10 lines remain.
    scores.back() = 450;
    UseBoard({scores, 450, false});
    popups->OpenPopUp(Key::Popup::RankingList);
    Seconds(0.3);
    EXPECT_EQ(Lines()[1], "2nd 450 YOU");
    EXPECT_EQ(Lines().size(), 10u);
}

TEST_F(RankingListTest, AnEmptyBoardAndAPlayerOffItSaySo) {
    UseBoard({{}, 0, false});
    rankingList->OpenPopUp();
    EXPECT_TRUE(Lines().empty());
    EXPECT_TRUE(rankingList->emptyNotice->activeSelf());
    // The player has no record here either, but on an empty board only the empty notice shows.
    EXPECT_FALSE(rankingList->offBoardNotice->activeSelf());
    rankingList->Refresh();
    // Calling an empty std::function throws, so Refresh has to test the source before using it.
    rankingList->todaysBoard = nullptr; // no ranking at all reads as an empty board
    rankingList->Refresh();
    EXPECT_TRUE(rankingList->emptyNotice->activeSelf());

    // Scores without a record of the player's: the rows fill and the other notice takes over.
    UseBoard({{70, 60}, 0, false});
    rankingList->Refresh();
    EXPECT_EQ(Lines(), (std::vector<std::string>{"1st 70", "2nd 60"}));
    EXPECT_FALSE(rankingList->emptyNotice->activeSelf());
    EXPECT_TRUE(rankingList->offBoardNotice->activeSelf());
}

TEST_F(RankingListTest, TheResultsRankBoxOpensTheListAndEveryButtonKeepsItsDistance) {
    UseBoard({{30, 20}, 20, false});
    StartRun();
    ShowResult();
    Seconds(1);
    // The offer: continue, no thanks and the rank box.
    ExpectButtonsApart(result->transform(), 24);
    // Declining the offer changes which buttons are active, so the distances are measured again
    // for the new set.
    result->noThanksButton->onClick.Invoke();
    Seconds(1);
    // The final choice: home, share and the rank box.
    ASSERT_TRUE(result->homeButton->gameObject().activeInHierarchy());
    ExpectButtonsApart(result->transform(), 24);

    ASSERT_NE(result->rankingListButton.Get(), nullptr);
    result->rankingListButton->onClick.Invoke();
    Seconds(0.3);
    EXPECT_TRUE(rankingList->IsOpen());
    EXPECT_TRUE(result->IsOpen()); // the list opens over the result, which waits below it
    // The record on the board is marked as the player's, with no write pending to replace it.
    EXPECT_EQ(Lines(), (std::vector<std::string>{"1st 30", "2nd 20 YOU"}));
}

TEST_F(RankingListTest, TheTitlesButtonsKeepTheirDistance) {
    popups->OpenPopUp(Key::Popup::Title);
    Seconds(0.5);
    ExpectButtonsApart(title->transform(), 24);
}

TEST_F(RankingListTest, TheGaugeSaysWhichEndIsTheTop) {
    engine::Transform* back = result->transform().Find("Window/RankingBoard/GaugeBack");
    ASSERT_NE(back, nullptr);
    engine::Transform* top = back->Find("GaugeTop");
    engine::Transform* bottom = back->Find("GaugeBottom");
    // Both pointers are dereferenced below, so a missing label has to end the test here.
    ASSERT_TRUE(top && bottom);
    EXPECT_EQ(top->gameObject().GetComponent<engine::Text>()->text(), "1st");
    EXPECT_EQ(bottom->gameObject().GetComponent<engine::Text>()->text(), "last");
    // Canvas y grows upwards, so the label for the first place must have the larger y.
    EXPECT_GT(top->gameObject().GetComponent<engine::RectTransform>()->CanvasRect().y,
              bottom->gameObject().GetComponent<engine::RectTransform>()->CanvasRect().y);
}

} // namespace
