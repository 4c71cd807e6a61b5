/*
 * Decides which records of a board count for today and which leave first when it is too full. Each
 * record's text is split into a score and a time: the day test uses the time alone, while the
 * ranking goes by score, then time, then key. The functions only return keys; removing the records
 * is left to the caller.
 */
#include "backend/db/Board.h"

#include <algorithm>
#include <limits>
#include <tuple>

#include "protocol/RankingRecord.h"

namespace tumbra::backend::board {

using nlohmann::json;

namespace {

// A record's rank from below; a child that is no record sorts first.
std::tuple<std::int64_t, std::int64_t> Standing(const json& record) {
    constexpr std::int64_t kNone = std::numeric_limits<std::int64_t>::min();
    if (!record.is_string()) return {kNone, kNone};
    auto parts = protocol::SplitRankingRecord(record.get_ref<const std::string&>());
    if (!parts) return {kNone, kNone};
    const auto score = protocol::ParseRankingScore(parts->score);
    const auto time = protocol::ParseRankingMilliseconds(parts->milliseconds);
    // A part that does not parse gets the minimum on its own, so a record with a good score but a
    // bad time still ranks by its score.
    return {score ? *score : kNone, time ? *time : kNone};
}

} // namespace

bool OfToday(const json& record, std::int64_t nowMs) {
    if (!record.is_string()) return false;
    auto parts = protocol::SplitRankingRecord(record.get_ref<const std::string&>());
    if (!parts) return false;
    const auto time = protocol::ParseRankingMilliseconds(parts->milliseconds);
    return time && protocol::OnTodaysBoard(*time, nowMs);
}

std::vector<std::string> Stale(const json& board, std::int64_t nowMs) {
    std::vector<std::string> stale;
    if (!board.is_object()) return stale;
    for (auto it = board.begin(); it != board.end(); ++it)
        if (!OfToday(it.value(), nowMs)) stale.push_back(it.key());
    return stale;
}

std::vector<std::string> Lowest(const json& board, std::size_t count) {
    if (!board.is_object()) return {};
    using Ranked = std::tuple<std::int64_t, std::int64_t, const std::string*>;
    std::vector<Ranked> ranked;
    ranked.reserve(board.size());
    for (auto it = board.begin(); it != board.end(); ++it) {
        auto [score, time] = Standing(it.value());
        // Points at the key inside `board`, which must therefore stay unchanged until the result
        // is built.
        ranked.emplace_back(score, time, &it.key());
    }
    count = std::min(count, ranked.size());
    auto byStanding = [](const Ranked& a, const Ranked& b) {
        return std::tie(std::get<0>(a), std::get<1>(a), *std::get<2>(a)) <
               std::tie(std::get<0>(b), std::get<1>(b), *std::get<2>(b));
    };
    // With five records and a count of 2, this brings the two lowest to the front in no set order,
    // and the sort then orders just those two.
    std::nth_element(ranked.begin(), ranked.begin() + static_cast<long>(count), ranked.end(), byStanding);
    std::sort(ranked.begin(), ranked.begin() + static_cast<long>(count), byStanding);
    std::vector<std::string> keys;
    for (std::size_t i = 0; i < count; ++i)
        keys.push_back(*std::get<2>(ranked[i]));
    return keys;
}

} // namespace tumbra::backend::board
