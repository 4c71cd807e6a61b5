#include "flow/DeviceRecord.h"

#include <chrono>

#include "engine/prefs/Preferences.h"

namespace Korvel::Tumbra::DeviceRecord {

namespace {
// Every change is written at once; a failed write has its own log line and stays in memory.
engine::Preferences& Prefs() {
    return engine::Preferences::Instance();
}
} // namespace

int32_t BestScore() {
    return Prefs().GetInt(KeyBestScore, 0);
}

bool IsBestScoreUnsent() {
    return Prefs().GetInt(KeyBestScoreUnsent, 0) != 0;
}

void KeepBestScore(int32_t score, bool unsent) {
    // An equal score passes: with 50 kept, 40 is dropped, but 50 again can still set the unsent
    // mark.
    if (score < BestScore()) return;
    Prefs().SetInt(KeyBestScore, score);
    if (unsent) Prefs().SetInt(KeyBestScoreUnsent, 1);
}

void MarkBestScoreSent() {
    if (!IsBestScoreUnsent()) return;
    Prefs().DeleteKey(KeyBestScoreUnsent);
}

std::optional<ScoreData> DayBest() {
    if (!Prefs().HasKey(KeyDayBest)) return std::nullopt;
    return ScoreData(Prefs().GetString(KeyDayBest));
}

void KeepDayBest(int32_t score, DateTime playedAt) {
    const std::optional<ScoreData> kept = DayBest();
    // As the ranking counts: a record exactly one day old still stands.
    if (kept && kept->LastUpdateTime() + std::chrono::days(1) >= playedAt && kept->Score() >= score) return;
    Prefs().SetString(KeyDayBest, ScoreData(score, playedAt).ToString());
}

} // namespace Korvel::Tumbra::DeviceRecord
