#pragma once
// The player's place on today's board on the result popup, "3rd of 57 today" or "not on today's
// board", and a gauge that grows to a height for the place (full for the first, 10 for the last)
// over 3 / place seconds.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "cloud/RunSubmission.h"
#include "engine/scene/Component.h"
#include "engine/scene/Object.h"

namespace engine {
class RectTransform;
class Text;
} // namespace engine

namespace Korvel::Tumbra {

// Today's board as the ranking holds it when the result opens.
struct TodaysBoard {
    std::vector<int32_t> scores;     // one a player with a score, the player's own record among them
    int32_t myRecord = 0;            // the player's record on it; 0 when there is none today
    bool myRunPending = false;       // this run beat the record and its write is under way
    RunCheck check = RunCheck::None; // this run's check by the verifier, when it was submitted
};

// A place on a board: 1 the best, never beyond the board's size.
struct BoardPlace {
    int place = 1;
    int size = 1;
    bool operator==(const BoardPlace&) const = default;
};

class RankingPanel : public engine::Component {
    TUMBRA_COMPONENT(RankingPanel)
public:
    static constexpr float MinGaugeHeight = 10;

    RankingPanel() = default;
    RankingPanel(const RankingPanel& o)
        : engine::Component(o), rankText(o.rankText), rankGaugeTrm(o.rankGaugeTrm), maxSize(o.maxSize),
          todaysBoard(o.todaysBoard), shownScore_(o.shownScore_), shownCheck_(o.shownCheck_),
          gaugePlayed_(o.gaugePlayed_) {}

    // Set in the scene.
    engine::Ref<engine::Text> rankText;
    engine::Ref<engine::RectTransform> rankGaugeTrm;
    float maxSize = 217;
    // Today's board. Without one no run is on it.
    std::function<std::optional<TodaysBoard>()> todaysBoard;

    void SetRankingText(int32_t currentScore);
    void PlayRankingGauge(int32_t currentScore);
    // The verdict comes in while the popup is open: the text and the gauge follow it.
    void Update() override;

    // "1st", "2nd", "3rd", "21th": the place as the board writes it.
    static std::string PlaceText(int place);
    // "3rd of 57 today", or "not on today's board".
    static std::string RankText(const std::optional<BoardPlace>& place);
    // While the run is checked, or when it was refused, what the board says instead of a place;
    // none when the place stands.
    static std::optional<std::string> CheckText(RunCheck check);
    // The player's place once this run is in: the better of the run and the record of the day,
    // among the other players' records, each player counted once. A run of 0 and a player without
    // a record of the day are on no place.
    static std::optional<BoardPlace> PlaceOnBoard(int32_t runScore, const TodaysBoard& board);
    // The gauge's height for a place among entries.
    static float GaugeHeight(int place, int entries, float maxSize);

    void RemapReferences(const engine::CloneMap& map) override;

private:
    std::optional<BoardPlace> Place(int32_t score) const;
    RunCheck CurrentCheck() const;

    int32_t shownScore_ = 0;
    RunCheck shownCheck_ = RunCheck::None;
    bool gaugePlayed_ = false;
};

} // namespace Korvel::Tumbra
