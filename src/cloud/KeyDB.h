/*
 * Spells the instance keys in one place, so the code that registers them and the code that loads
 * agree.
 */
#pragma once
// The database instance keys the game registers.
#include <string>
#include <string_view>

namespace Key::DB {
inline constexpr std::string_view CommonDB = "Common";
inline constexpr std::string_view TestUserDB = "TestUser";
inline constexpr std::string_view RankingDB = "Ranking";
inline constexpr std::string_view RankingDBTest = "TestRanking";
inline constexpr std::string_view IapHistoryDB = "IapHistory";
// The key is appended unchecked: "7" gives "User7".
inline std::string GetUserDB(const std::string& key) {
    return "User" + key;
}
} // namespace Key::DB
