/*
 * Turns a score and today's board into the place text and the gauge beside it. SetRankingText and
 * PlayRankingGauge ask todaysBoard anew through Place, so they may see a different board each
 * time. Both remember what they showed, and Update compares the check with that memory to redraw
 * when the verdict changes.
 */
#include "ui/RankingPanel.h"

#include <algorithm>

#include "engine/scene/GameObject.h"
#include "engine/tween/Tween.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "engine/ui/UITweens.h"

namespace Korvel::Tumbra {

void RankingPanel::RemapReferences(const engine::CloneMap& map) {
    map.Apply(rankText);
    map.Apply(rankGaugeTrm);
}

std::string RankingPanel::PlaceText(int place) {
    switch (place) {
    case 1:
        return "1st";
    case 2:
        return "2nd";
    case 3:
        return "3rd";
    default:
        return std::to_string(place) + "th";
    }
}

std::string RankingPanel::RankText(const std::optional<BoardPlace>& place) {
    if (!place) return "not on today's board";
    return PlaceText(place->place) + " of " + std::to_string(place->size) + " today";
}

std::optional<std::string> RankingPanel::CheckText(RunCheck check) {
    switch (check) {
    case RunCheck::Checking:
        return "checking the run...";
    case RunCheck::Offline:
        return "checked when the game is online";
    case RunCheck::Rejected:
        return "not ranked: the run did not check out";
    // No text means the place stands; Place relies on this to tell whether a run may be ranked.
    default:
        return std::nullopt;
    }
}

std::optional<BoardPlace> RankingPanel::PlaceOnBoard(int32_t runScore, const TodaysBoard& board) {
    if (runScore <= 0) return std::nullopt;
    // With scores 50, 40, 30 and a record of 40, a pending run of 60 counts as 60: place 1 of 3.
    // Not pending, the record of 40 counts: place 2 of 3.
    const int32_t mine = board.myRunPending ? std::max(board.myRecord, runScore) : board.myRecord;
    if (mine <= 0) return std::nullopt;
    std::vector<int32_t> others = board.scores;
    // The player's own record stands once on the board, as whichever is the better.
    if (board.myRecord > 0)
        if (auto own = std::find(others.begin(), others.end(), board.myRecord); own != others.end())
            others.erase(own);
    BoardPlace place;
    place.size = static_cast<int>(others.size()) + 1;
    // An equal score does not push the player down.
    place.place = 1 + static_cast<int>(std::count_if(others.begin(), others.end(),
                                                     [mine](int32_t other) { return other > mine; }));
    return place;
}

std::optional<BoardPlace> RankingPanel::Place(int32_t score) const {
    const std::optional<TodaysBoard> board = todaysBoard ? todaysBoard() : std::nullopt;
    // A run still being checked, or refused, has no place yet.
    if (!board || CheckText(board->check)) return std::nullopt;
    return PlaceOnBoard(score, *board);
}

RunCheck RankingPanel::CurrentCheck() const {
    const std::optional<TodaysBoard> board = todaysBoard ? todaysBoard() : std::nullopt;
    return board ? board->check : RunCheck::None;
}

void RankingPanel::Update() {
    if (CurrentCheck() == shownCheck_) return;
    // SetRankingText clears gaugePlayed_, so it is read first; a gauge not yet started is left for
    // its own animation frame.
    const bool gaugeShown = gaugePlayed_;
    SetRankingText(shownScore_);
    if (gaugeShown) PlayRankingGauge(shownScore_);
}

float RankingPanel::GaugeHeight(int place, int entries, float maxSize) {
    // The formula would leave even the first place short of full. With maxSize 217, place 2 of 3
    // gives c = 1 - 2/4 = 0.5 and a height of 207 * 0.5 + 10 = 113.5.
    if (place == 1) return maxSize;
    const float c =
        std::clamp(1.0f - static_cast<float>(place) / static_cast<float>(entries + 1), 0.0f, 1.0f);
    return (maxSize - MinGaugeHeight) * c + MinGaugeHeight;
}

void RankingPanel::SetRankingText(int32_t currentScore) {
    shownScore_ = currentScore;
    shownCheck_ = CurrentCheck();
    gaugePlayed_ = false;
    // Place yields nothing during a check or after a refusal, so the check's text must win or the
    // panel would say "not on today's board".
    const std::optional<std::string> checking = CheckText(shownCheck_);
    if (engine::Text* text = rankText.Get())
        text->SetText(checking ? *checking : RankText(Place(currentScore)));
}

void RankingPanel::PlayRankingGauge(int32_t currentScore) {
    engine::RectTransform* gauge = rankGaugeTrm.Get();
    if (!gauge) return;
    // Set even when no place follows, so that Update fills the gauge once the check passes.
    gaugePlayed_ = true;
    gauge->gameObject().SetActive(true);
    // A tween still running from an earlier call would go on resizing the gauge after the reset to
    // 0.
    engine::Tweens::Kill(gauge);
    gauge->sizeDelta = {gauge->sizeDelta.x, 0};
    // Off the board the gauge stays empty: there is no place to fill it to.
    const std::optional<BoardPlace> place = Place(currentScore);
    if (!place) return;
    const float target = GaugeHeight(place->place, place->size, maxSize);
    engine::DOSizeDelta(*gauge, {gauge->sizeDelta.x, target}, 3.0f / static_cast<float>(place->place));
}

} // namespace Korvel::Tumbra
