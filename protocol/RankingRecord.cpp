#include "protocol/RankingRecord.h"

#include <charconv>

namespace tumbra::protocol {

namespace {

// from_chars accepts a leading "-" but no "+" and no blanks, which is the record's own grammar;
// what it does not check is that the whole part was consumed, so check that here.
template <typename T> std::optional<T> ParseWhole(std::string_view text) {
    if (text.empty()) return std::nullopt;
    T value{};
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return value;
}

} // namespace

std::string FormatRankingRecord(const RankingRecord& record) {
    return std::to_string(record.score) + "," + std::to_string(record.milliseconds);
}

bool OnTodaysBoard(std::int64_t milliseconds, std::int64_t nowMs) {
    return milliseconds >= nowMs - kRankingDayMs && milliseconds <= nowMs + kRankingDayMs;
}

std::optional<RankingRecordParts> SplitRankingRecord(std::string_view text) {
    size_t comma = text.find(',');
    if (comma == std::string_view::npos || text.find(',', comma + 1) != std::string_view::npos)
        return std::nullopt;
    return RankingRecordParts{text.substr(0, comma), text.substr(comma + 1)};
}

std::optional<std::int32_t> ParseRankingScore(std::string_view part) {
    return ParseWhole<std::int32_t>(part);
}

std::optional<std::int64_t> ParseRankingMilliseconds(std::string_view part) {
    return ParseWhole<std::int64_t>(part);
}

std::optional<RankingRecord> ParseRankingRecord(std::string_view text) {
    auto parts = SplitRankingRecord(text);
    if (!parts) return std::nullopt;
    auto score = ParseRankingScore(parts->score);
    auto milliseconds = ParseRankingMilliseconds(parts->milliseconds);
    if (!score || !milliseconds) return std::nullopt;
    return RankingRecord{*score, *milliseconds};
}

} // namespace tumbra::protocol
