#pragma once
// The player's place in the day's ranking on the result popup: "1st", "2nd", "3rd", "{n}th", and a
// gauge that grows to a height for the place (full for the first, 10 for the last) over 3 / place
// seconds.
#include <cstdint>
#include <functional>
#include <string>

#include "engine/scene/Component.h"
#include "engine/scene/Object.h"

namespace engine {
class RectTransform;
class Text;
} // namespace engine

namespace Korvel::Tumbra {

class RankingPanel : public engine::Component {
    TUMBRA_COMPONENT(RankingPanel)
public:
    static constexpr float MinGaugeHeight = 10;

    RankingPanel() = default;
    RankingPanel(const RankingPanel& o)
        : engine::Component(o), rankText(o.rankText), rankGaugeTrm(o.rankGaugeTrm), maxSize(o.maxSize),
          getMyRanking(o.getMyRanking), scoreDataListCount(o.scoreDataListCount) {}

    // Set in the scene.
    engine::Ref<engine::Text> rankText;
    engine::Ref<engine::RectTransform> rankGaugeTrm;
    float maxSize = 217;
    // The day's ranking: the place of a score (1 the best) and the number of entries. Until the
    // ranking is wired in, every score is first of none.
    std::function<int(int32_t score)> getMyRanking;
    std::function<int()> scoreDataListCount;

    void SetRankingText(int32_t currentScore);
    void PlayRankingGauge(int32_t currentScore);

    // "1st", "2nd", "3rd", "21th": the place as the board writes it.
    static std::string PlaceText(int place);
    // The gauge's height for a place among entries.
    static float GaugeHeight(int place, int entries, float maxSize);

    void RemapReferences(const engine::CloneMap& map) override;

private:
    int Place(int32_t score) const { return getMyRanking ? getMyRanking(score) : 1; }
};

} // namespace Korvel::Tumbra
