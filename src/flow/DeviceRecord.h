#pragma once
// What the device keeps of the player's record, so that nothing is lost while the back end cannot be
// reached: the best score (and whether the user record has it yet) and the best run of the day for
// the day's ranking. The next login sends what the server lacks.
#include <cstdint>
#include <optional>

#include "cloud/ScoreData.h"

namespace Korvel::Tumbra::DeviceRecord {

inline constexpr const char* KeyBestScore = "deviceBestScore";
// 1 while the device's best score has not reached the user record.
inline constexpr const char* KeyBestScoreUnsent = "deviceBestScoreUnsent";
// The best run of the last 24 h as a ranking record text.
inline constexpr const char* KeyDayBest = "deviceDayBest";

int32_t BestScore();
bool IsBestScoreUnsent();
// Keeps the score when it beats the kept one; unsent marks it for the next login.
void KeepBestScore(int32_t score, bool unsent);
void MarkBestScoreSent();

// None when no run was kept.
std::optional<ScoreData> DayBest();
// Keeps the run unless the kept one scores at least as much and still counts for the ranking when
// this run is played: the ranking's day is the 24 h before now, not a calendar day.
void KeepDayBest(int32_t score, DateTime playedAt);

} // namespace Korvel::Tumbra::DeviceRecord
