#pragma once
// Fixed numbers of the game core.
#include <optional>
#include <string>
#include <string_view>

struct Const {
    // Coins and items appear on newly laid grounds only once the round count exceeds this.
    static constexpr int SpawnCoinAndItemMinRoundCount = 2;
    static constexpr int PlayerId = 0;
    // From this round on the marker that points out the local runner is hidden.
    static constexpr int ShowMeImageRoundCount = 10;
    static constexpr int ContinueCount = 3;
    // Not the pool key: the jump-particle pool is keyed by the text "jumpParticleName".
    static constexpr std::string_view jumpParticleName = "JumpParticle";

    // Database paths, relative to an instance's root.
    static constexpr std::string_view FBDBUserPath = "users/";
    static constexpr std::string_view FBDBRankingPath = "ranking/";
    // The cloud's (cloud/CloudConst.cpp): the user shard instance of a key, the signed-in user's id
    // (none without a signed-in user) and the paths under it.
    static std::string GetUserDbUrl(const std::string& key);
    static std::optional<std::string> GetUid();
    static std::string FBDBUidPath();
    static std::string FBDBRankingUidPath();
};
