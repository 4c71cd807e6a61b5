/*
 * Resets the tunable counts and looks up item settings by type, scanning each array in order until
 * the first match.
 */
#include "core/GameConfigData.h"

#include "engine/log/Log.h"
#include "util/Helper.h"

namespace Korvel::Tumbra {

// Copies the Default fields over the live ones; if the asset leaves them out, that gives 1, 20 and
// 10.
void GameConfigData::SetDefaultAIData() {
    AICount = DefaultAICount;
    RoundCount = DefaultRoundCount;
    AiCountByRound = DefaultAICountByRound;
}

std::string GameConfigData::GetItemSprite(ItemType itemType) const {
    for (const auto& entry : itemResourceDataArray)
        if (entry.itemType == itemType) return entry.sprite;
    engine::Log::Error("Failed get item" + Helper::EnumToString(itemType));
    return {};
}

float GameConfigData::GetItemDuration(ItemType itemType) const {
    for (const auto& entry : itemDataArray)
        if (entry.itemType == itemType) return entry.itemDuration;
    engine::Log::Error("Failed get item duration" + Helper::EnumToString(itemType));
    return 0;
}

} // namespace Korvel::Tumbra
