/*
 * Reads and writes the text form of a score and its time, leaving the format itself to the
 * protocol functions. Parts that cannot be read fall back to 0 or the earliest time, so
 * construction still yields a complete record.
 */
#include "cloud/ScoreData.h"

#include "cloud/CultureDateTime.h"
#include "engine/log/Log.h"
#include "protocol/RankingRecord.h"

namespace Korvel {

namespace {

// Text that does not parse gives the earliest time, like one out of range.
DateTime TimeFrom(std::string_view millis) {
    auto value = tumbra::protocol::ParseRankingMilliseconds(millis);
    // Beyond the year 9999 a time is not a time either.
    if (!value || *value < -62135596800000 || *value > 253402300799999) return CultureDateTime::Earliest();
    return Helper::ConvertFromUnixTimestamp(*value);
}

} // namespace

// The time is set up front because the early return below leaves it untouched.
ScoreData::ScoreData(const std::string& text) : lastUpdateTime(CultureDateTime::Earliest()) {
    auto parts = tumbra::protocol::SplitRankingRecord(text);
    if (!parts) {
        engine::Log::Error("Not Collect Format");
        return;
    }
    auto parsed = tumbra::protocol::ParseRankingScore(parts->score);
    if (!parsed) engine::Log::Error("Not Collect Score Format");
    score = parsed.value_or(0);
    lastUpdateTime = TimeFrom(parts->milliseconds);
}

ScoreData::ScoreData(int32_t score, const std::string& millisecondText)
    : score(score), lastUpdateTime(TimeFrom(millisecondText)) {}

std::string ScoreData::ToString() const {
    return tumbra::protocol::FormatRankingRecord({score, Helper::ConvertToUnixTimestamp(lastUpdateTime)});
}

} // namespace Korvel
