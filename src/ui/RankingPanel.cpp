/*
 * Turns a score into a place through getMyRanking, then shows it as text and as a gauge that grows
 * from zero height.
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

float RankingPanel::GaugeHeight(int place, int entries, float maxSize) {
    if (place == 1) return maxSize;
    // For place 2 of 9 with maxSize 217, c is 1 - 2/10 = 0.8 and the height 207 * 0.8 + 10 =
    // 175.6. The + 1 keeps the divisor above zero for an empty ranking, and a place beyond the
    // entries gives 10.
    const float c =
        std::clamp(1.0f - static_cast<float>(place) / static_cast<float>(entries + 1), 0.0f, 1.0f);
    return (maxSize - MinGaugeHeight) * c + MinGaugeHeight;
}

void RankingPanel::SetRankingText(int32_t currentScore) {
    if (engine::Text* text = rankText.Get()) text->SetText(PlaceText(Place(currentScore)));
}

void RankingPanel::PlayRankingGauge(int32_t currentScore) {
    engine::RectTransform* gauge = rankGaugeTrm.Get();
    if (!gauge) return;
    gauge->gameObject().SetActive(true);
    // At least 1, because the duration below divides by the place: place 2 takes 1.5 seconds.
    const int place = std::max(Place(currentScore), 1);
    const int entries = scoreDataListCount ? scoreDataListCount() : 0;
    // A gauge still growing from an earlier call would fight the new tween over the size.
    engine::Tweens::Kill(gauge);
    gauge->sizeDelta = {gauge->sizeDelta.x, 0};
    const float target = GaugeHeight(place, entries, maxSize);
    engine::DOSizeDelta(*gauge, {gauge->sizeDelta.x, target}, 3.0f / static_cast<float>(place));
}

} // namespace Korvel::Tumbra
