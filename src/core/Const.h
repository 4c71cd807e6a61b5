#pragma once
// Fixed numbers of the game core.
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
};
