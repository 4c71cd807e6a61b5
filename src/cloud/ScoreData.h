#pragma once
// One ranking record: a score and when it was set, stored as the text "score,milliseconds".
#include <cstdint>
#include <string>

#include "util/Helper.h"

namespace Korvel {

class ScoreData {
public:
    ScoreData() = default;
    ScoreData(int32_t score, DateTime lastUpdateTime) : score(score), lastUpdateTime(lastUpdateTime) {}
    // A text of the wrong shape has score 0 and no time (the earliest); a score that is not a
    // number counts as 0 at its stored time. Both are logged.
    explicit ScoreData(const std::string& text);
    ScoreData(int32_t score, const std::string& millisecondText);

    int32_t Score() const { return score; }
    DateTime LastUpdateTime() const { return lastUpdateTime; }
    void SetData(int32_t newScore, DateTime newTime) {
        score = newScore;
        lastUpdateTime = newTime;
    }
    std::string ToString() const;

private:
    int32_t score = 0;
    DateTime lastUpdateTime;
};

} // namespace Korvel
