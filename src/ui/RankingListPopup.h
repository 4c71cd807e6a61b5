#pragma once
// Today's top ten and the player's own place among them, or below them when further down, opened
// from the title and from the result's rank box. The list is read again at each opening, so it shows
// the board as the ranking holds it then.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "engine/scene/Object.h"
#include "ui/PopUp.h"
#include "ui/RankingPanel.h"

namespace engine {
class GameObject;
class Text;
} // namespace engine

namespace Korvel::Tumbra {

struct RankingRow {
    int place = 1;
    int32_t score = 0;
    bool mine = false;
    bool operator==(const RankingRow&) const = default;
};

struct RankingList {
    std::vector<RankingRow> top;    // highest first, at most the list's length
    std::optional<RankingRow> mine; // the player's row when it is not among the top
    bool onBoard = false;           // the player has a score on today's board
};

// One line of the list as it reads, for each of its columns.
struct RankingRowView {
    engine::Ref<engine::GameObject> row;       // shown for a filled line
    engine::Ref<engine::GameObject> highlight; // shown on the player's line
    engine::Ref<engine::Text> place, score, who;
};

class RankingListPopup : public PopUp {
    TUMBRA_COMPONENT(RankingListPopup)
public:
    static constexpr int Length = 10;
    static constexpr const char* TextYou = "YOU";

    RankingListPopup() = default;
    RankingListPopup(const RankingListPopup& o)
        : PopUp(o), rows(o.rows), ownRow(o.ownRow), emptyNotice(o.emptyNotice),
          offBoardNotice(o.offBoardNotice), todaysBoard(o.todaysBoard) {}

    // Set by the builder: Length lines, the player's own line below them, the notice of an empty board
    // in place of the lines and the notice of a player off the board in place of the own line.
    std::vector<RankingRowView> rows;
    RankingRowView ownRow;
    engine::Ref<engine::GameObject> emptyNotice, offBoardNotice;
    // Today's board; none while the ranking is not there.
    std::function<std::optional<TodaysBoard>()> todaysBoard;

    void OpenPopUp(const PopupValues* values = nullptr) override;
    void RemapReferences(const engine::CloneMap& map) override;

    // The lines of a board: equal scores share a place, and the player's line is the first of its
    // score (an equal score does not push the player down).
    static RankingList ListOf(const TodaysBoard& board, int length = Length);
    // The board with a run whose write is under way standing in for the player's record.
    static TodaysBoard WithPendingRun(TodaysBoard board, int32_t runScore);
    // Fills the lines from the board now.
    void Refresh();

private:
    void Show(RankingRowView& view, const std::optional<RankingRow>& row);
};

} // namespace Korvel::Tumbra
