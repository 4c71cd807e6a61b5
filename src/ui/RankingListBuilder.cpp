/*
 * Lays out the ranking popup and gives it a source for its board. AddRankingListPopup builds the
 * frame, ten lines, a separate line for the player and two notices, but leaves their texts and
 * visibility to the popup's Refresh. Refresh calls the todaysBoard function set here, which takes
 * a snapshot from TodaysBoardNow and lets WithPendingRun count a run that is still being written.
 */
#include "ui/RankingListBuilder.h"

#include <algorithm>
#include <string>

#include "cloud/RankingManager.h"
#include "core/GlobalManagerTable.h"
#include "engine/scene/GameObject.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "look/Style.h"
#include "ui/KeyPopup.h"
#include "ui/PopupBuilder.h"
#include "ui/RunControls.h"
#include "ui/UIBuilder.h"

namespace Korvel::Tumbra {

namespace UB = UIBuilder;

namespace {

constexpr float kRowHeight = 100;
constexpr float kRowStep = 108; // a row and the space below it
// Offsets run down from the top of the body, so they are negative: row i sits at -280 - 108 * i,
// which puts the tenth at -1252.
constexpr float kFirstRowY = -280;
constexpr float kRowWidth = 780;

engine::Text& Column(const std::string& name, engine::Transform& row, float x, float width,
                     engine::TextAnchor alignment, const std::string& role) {
    // x is the left edge of the column, while the rect is placed by its centre, hence the half
    // width: Place, at 40 and 220 wide, is centred at 150. Score starts at 780 - 340 = 440 and
    // ends at 740, which leaves the same margin of 40 on the right.
    engine::RectTransform& rt = UB::CreateRect(name, row, {0, 0.5f}, {width, kRowHeight}, {x + width / 2, 0});
    engine::Text& text = UB::AddText(rt, "", role, "ink");
    text.alignment = alignment;
    text.raycastTarget = false;
    return text;
}

// A line of the list: the place on the left, YOU beside it on the player's line, the score on the
// right; the player's line sits on a chip of the panel's edge colour.
RankingRowView BuildRow(engine::Transform& body, const std::string& name, float y) {
    engine::RectTransform& row = UB::CreateRect(name, body, {0.5f, 1}, {kRowWidth, kRowHeight}, {0, y});
    // Created before the columns so that it lies behind their texts.
    engine::RectTransform& chip = UB::CreateStretched("Highlight", row.transform());
    engine::Image& chipImage = UB::AddImage(chip, "panelEdge");
    chipImage.shape = engine::ImageShape::RoundedRectangle;
    chipImage.cornerRadius = Style::Get().radius("chip");
    chipImage.raycastTarget = false;
    RankingRowView view;
    view.row = &row.gameObject();
    view.highlight = &chip.gameObject();
    view.place = &Column("Place", row.transform(), 40, 220, engine::TextAnchor::MiddleLeft, "heading");
    view.who = &Column("Who", row.transform(), 270, 200, engine::TextAnchor::MiddleLeft, "heading");
    view.score =
        &Column("Score", row.transform(), kRowWidth - 340, 300, engine::TextAnchor::MiddleRight, "heading");
    return view;
}

engine::GameObject& Notice(engine::Transform& body, const std::string& name, float y,
                           const std::string& text) {
    engine::RectTransform& rt = UB::CreateRect(name, body, {0.5f, 1}, {kRowWidth, kRowHeight}, {0, y});
    UB::AddText(rt, text, "body", "inkSoft").raycastTarget = false;
    return rt.gameObject();
}

} // namespace

std::optional<TodaysBoard> TodaysBoardNow() {
    const RankingManager* ranking = GlobalManagerTable::RankingManager();
    if (!ranking) return std::nullopt;
    TodaysBoard today;
    today.scores = ranking->TodaysScores();
    today.myRecord = ranking->MyScoreData().Score();
    // The verifier ranked this run, and the board is not read back yet.
    today.check = ranking->LastRunCheck();
    // The verdict is checked for presence before it is read, so the order of these conditions
    // matters. Once loading ends the flag is false, and WithPendingRun leaves the board as it was
    // read.
    today.myRunPending = today.check == RunCheck::Verified && ranking->LastVerdict() &&
                         ranking->LastVerdict()->ranked && ranking->IsLoadingDataBase();
    return today;
}

RankingListPopup& AddRankingListPopup(engine::Transform& holder) {
    PopupLook look;
    look.bodySize = {900, 1620};
    look.title = "TOP 10";
    PopupFrame frame;
    RankingListPopup& popup = AddPopup<RankingListPopup>(holder, Key::Popup::RankingList, look, &frame);
    engine::Transform& body = frame.body->transform();
    engine::RectTransform& subtitle = UB::CreateRect("Subtitle", body, {0.5f, 1}, {kRowWidth, 60}, {0, -195});
    UB::AddText(subtitle, "today's best runs", "body", "inkSoft").raycastTarget = false;
    // Rows are added from the top down because Refresh puts the i-th entry into rows[i]. Refresh
    // also takes the length of the list from the number of rows.
    for (int i = 0; i < RankingListPopup::Length; ++i)
        popup.rows.push_back(BuildRow(body, "Row" + std::to_string(i + 1), kFirstRowY - kRowStep * i));
    // Below the top ten, after a gap that says the places in between are left out.
    const float below = kFirstRowY - kRowStep * RankingListPopup::Length - 40;
    // With ten rows this is -280 - 1080 - 40 = -1400. The off-board notice can share the spot: the
    // own line needs a player who is on the board, the notice one who is not.
    popup.ownRow = BuildRow(body, "OwnRow", below);
    popup.emptyNotice = &Notice(body, "EmptyNotice", kFirstRowY, "No scores yet today");
    popup.offBoardNotice = &Notice(body, "OffBoardNotice", below, "You are not on today's board yet");
    // Captures nothing and looks up the manager and the run at each call, so a copied popup can
    // use the same function. Without a RunControls the board is returned unchanged.
    popup.todaysBoard = []() -> std::optional<TodaysBoard> {
        std::optional<TodaysBoard> board = TodaysBoardNow();
        const RunControls* flow = RunControls::Find();
        if (board && flow) *board = RankingListPopup::WithPendingRun(*board, flow->CurrentPlayerScore());
        return board;
    };
    return popup;
}

} // namespace Korvel::Tumbra
