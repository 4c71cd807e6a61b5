/*
 * Turns a board of raw scores into ranked lines and shows them. OpenPopUp calls Refresh, which
 * fetches the board, has ListOf filter, sort and rank it, and passes each line to Show. ListOf and
 * WithPendingRun work on their arguments alone and touch no part of the popup.
 */
#include "ui/RankingListPopup.h"

#include <algorithm>

#include "engine/scene/GameObject.h"
#include "engine/ui/Text.h"

namespace Korvel::Tumbra {

namespace {
// A reference added to RankingRowView must be added here too, or a copied popup would keep
// pointing at the original's part.
void Apply(const engine::CloneMap& map, RankingRowView& view) {
    map.Apply(view.row);
    map.Apply(view.highlight);
    map.Apply(view.place);
    map.Apply(view.score);
    map.Apply(view.who);
}

void SetText(engine::Ref<engine::Text>& text, const std::string& value) {
    if (engine::Text* t = text.Get()) t->SetText(value);
}
} // namespace

void RankingListPopup::RemapReferences(const engine::CloneMap& map) {
    PopUp::RemapReferences(map);
    for (RankingRowView& view : rows)
        Apply(map, view);
    Apply(map, ownRow);
    map.Apply(emptyNotice);
    map.Apply(offBoardNotice);
}

// Scores of 0 or less are dropped. For scores 50, 80, 0, 80, 30, a record of 50 and a length of 2,
// the places are 1, 1, 3, 4: top holds both 80s, and the 50 goes into mine with place 3.
RankingList RankingListPopup::ListOf(const TodaysBoard& board, int length) {
    std::vector<int32_t> scores;
    std::copy_if(board.scores.begin(), board.scores.end(), std::back_inserter(scores),
                 [](int32_t s) { return s > 0; });
    std::sort(scores.begin(), scores.end(), std::greater<>());
    RankingList list;
    list.onBoard =
        board.myRecord > 0 && std::find(scores.begin(), scores.end(), board.myRecord) != scores.end();
    bool mineShown = false;
    int place = 1;
    for (size_t i = 0; i < scores.size(); ++i) {
        // Equal scores share the place of the first of them.
        if (i == 0 || scores[i] != scores[i - 1]) place = static_cast<int>(i) + 1;
        RankingRow row;
        row.score = scores[i];
        row.place = place;
        row.mine = list.onBoard && !mineShown && row.score == board.myRecord;
        mineShown = mineShown || row.mine;
        // Past the top lines the loop goes on just to find the player's row, and stops there.
        if (static_cast<int>(i) < length) {
            list.top.push_back(row);
        } else if (row.mine) {
            list.mine = row;
            break;
        }
    }
    return list;
}

// A run that does not beat the record changes nothing. Otherwise it replaces one entry equal to
// the record: 90, 60, 60 with a record of 60 and a run of 75 becomes 90, 75, 60. A player without
// an entry gets a new one at the end; ListOf sorts later.
TodaysBoard RankingListPopup::WithPendingRun(TodaysBoard board, int32_t runScore) {
    if (!board.myRunPending || runScore <= board.myRecord) return board;
    board.myRunPending = false;
    auto own = std::find(board.scores.begin(), board.scores.end(), board.myRecord);
    if (board.myRecord > 0 && own != board.scores.end())
        *own = runScore;
    else
        board.scores.push_back(runScore);
    board.myRecord = runScore;
    return board;
}

void RankingListPopup::OpenPopUp(const PopupValues* values) {
    if (IsOpen()) return;
    // Filled before the base class opens the popup, so it does not appear with the lines of the
    // last opening.
    Refresh();
    PopUp::OpenPopUp(values);
}

void RankingListPopup::Show(RankingRowView& view, const std::optional<RankingRow>& row) {
    if (engine::GameObject* line = view.row.Get()) line->SetActive(row.has_value());
    if (!row) return;
    SetText(view.place, RankingPanel::PlaceText(row->place));
    SetText(view.score, std::to_string(row->score));
    SetText(view.who, row->mine ? TextYou : "");
    if (engine::GameObject* mark = view.highlight.Get()) mark->SetActive(row->mine);
}

void RankingListPopup::Refresh() {
    // No source or no board gives an empty list, which hides the lines and shows the empty notice.
    const std::optional<TodaysBoard> board = todaysBoard ? todaysBoard() : std::nullopt;
    const RankingList list = board ? ListOf(*board, static_cast<int>(rows.size())) : RankingList{};
    for (size_t i = 0; i < rows.size(); ++i)
        Show(rows[i], i < list.top.size() ? std::optional<RankingRow>(list.top[i]) : std::nullopt);
    Show(ownRow, list.mine);
    if (engine::GameObject* empty = emptyNotice.Get()) empty->SetActive(list.top.empty());
    if (engine::GameObject* off = offBoardNotice.Get()) off->SetActive(!list.top.empty() && !list.onBoard);
}

} // namespace Korvel::Tumbra
