#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// The ranking record text: the score in decimal (a leading "-" when negative), one comma, and the
// time the score was set in Unix milliseconds. Nothing else, no blanks.
namespace tumbra::protocol {

struct RankingRecord {
    std::int32_t score = 0;
    std::int64_t milliseconds = 0;

    bool operator==(const RankingRecord&) const = default;
};

std::string FormatRankingRecord(const RankingRecord& record);

// A record stands on the board for one day from the time it holds.
inline constexpr std::int64_t kRankingDayMs = 24LL * 3600 * 1000;
// Whether a record set at `milliseconds` is on the board of the day at `nowMs`: at most a day old,
// and at most a day ahead, since a record from later would stay on the board longer than its day.
bool OnTodaysBoard(std::int64_t milliseconds, std::int64_t nowMs);

// nullopt unless the text is exactly one well-formed record whose numbers fit their types.
std::optional<RankingRecord> ParseRankingRecord(std::string_view text);

// The record's two parts as written, for a reader that takes each part on its own (the game counts
// a record with a bad score as score 0 at its time); nullopt unless there is exactly one comma.
struct RankingRecordParts {
    std::string_view score;
    std::string_view milliseconds;
};
std::optional<RankingRecordParts> SplitRankingRecord(std::string_view text);
std::optional<std::int32_t> ParseRankingScore(std::string_view part);
std::optional<std::int64_t> ParseRankingMilliseconds(std::string_view part);

} // namespace tumbra::protocol
