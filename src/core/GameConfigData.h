#pragma once
// The rules of a run: gravity, item and coin chances, item durations, speed steps by round, the
// computer-runner counts, continue rules and camera timing. Designers edit the asset
// data/Data/Korvel.Tumbra.GameConfigData.json; fields the asset leaves out keep the defaults below.
#include <cstdint>
#include <string>
#include <vector>

#include "core/Enums.h"
#include "core/SingletonSO.h"

namespace Korvel::Tumbra {

struct ItemData {
    ItemType itemType = ItemType::None;
    float itemDuration = 0; // seconds the item lasts

    template <class Self, class V> static void VisitFields(Self& self, V&& visit) {
        visit("itemType", self.itemType);
        visit("itemDuration", self.itemDuration);
    }
};

struct ItemResourceData {
    ItemType itemType = ItemType::None;
    std::string sprite; // resource path of the item's picture

    template <class Self, class V> static void VisitFields(Self& self, V&& visit) {
        visit("itemType", self.itemType);
        visit("sprite", self.sprite);
    }
};

struct AISpawnData {
    int32_t roundCount = 0;
    int32_t spawnAICount = 0;

    template <class Self, class V> static void VisitFields(Self& self, V&& visit) {
        visit("roundCount", self.roundCount);
        visit("spawnAICount", self.spawnAICount);
    }
};

struct GameLevelData {
    int32_t level = 0;
    int32_t roundCount = 0; // the round after which the step applies
    float playerSpeed = 0;  // world units per second

    template <class Self, class V> static void VisitFields(Self& self, V&& visit) {
        visit("level", self.level);
        visit("roundCount", self.roundCount);
        visit("playerSpeed", self.playerSpeed);
    }
};

class GameConfigData : public SingletonSO<GameConfigData> {
public:
    static constexpr const char* FullTypeName = "Korvel.Tumbra.GameConfigData";

    // Negative: the pull points to the runner's feet (world units per second squared).
    float Gravity() const { return gravity; }
    int32_t ItemSpawnPercent() const { return itemSpawnPercent; }
    const std::vector<ItemData>& ItemDataArray() const { return itemDataArray; }
    float MovingWalkerSpeed() const { return movingWalkerSpeed; }
    int32_t CoinSpawnPercent() const { return coinSpawnPercent; }
    int32_t ContinueCount() const { return continueCount; }
    float ContinueProgressTime() const { return continueProgressTime; }
    float CameraChangeDuration() const { return cameraChangeDuration; }
    const std::vector<ItemResourceData>& ItemResourceDataArray() const { return itemResourceDataArray; }
    const std::vector<AISpawnData>& AISpawnDataArray() const { return aiSpawnDataArray; }
    float AISpawnDelay() const { return aiSpawnDelay; }
    const std::vector<GameLevelData>& GameLevelDataArray() const { return gameLevelDataArray; }
    float ThornScale() const { return thornScale; }
    bool IsDebugUseItem() const { return isDebugUseItem; }
    ItemType DebugItemType() const { return debugItemType; }

    // Changed at run time by the tuning panel; never saved.
    int32_t AICount = 0;
    int32_t RoundCount = 0;
    int32_t AiCountByRound = 0;
    int32_t DefaultAICount = 1;
    int32_t DefaultRoundCount = 20;
    int32_t DefaultAICountByRound = 10;

    void SetDefaultAIData();
    // The picture of the first entry for the type; empty (with an error line) when none.
    std::string GetItemSprite(ItemType itemType) const;
    // The duration of the first entry for the type; 0 (with an error line) when none.
    float GetItemDuration(ItemType itemType) const;

    template <class Self, class V> static void VisitFields(Self& self, V&& visit) {
        visit("gravity", self.gravity);
        visit("itemSpawnPercent", self.itemSpawnPercent);
        visit("itemDataArray", self.itemDataArray);
        visit("movingWalkerSpeed", self.movingWalkerSpeed);
        visit("coinSpawnPercent", self.coinSpawnPercent);
        visit("continueCount", self.continueCount);
        visit("continueProgressTime", self.continueProgressTime);
        visit("cameraChangeDuration", self.cameraChangeDuration);
        visit("itemResourceDataArray", self.itemResourceDataArray);
        visit("aiSpawnDataArray", self.aiSpawnDataArray);
        visit("aiSpawnDelay", self.aiSpawnDelay);
        visit("gameLevelDataArray", self.gameLevelDataArray);
        visit("thornScale", self.thornScale);
        visit("isDebugUseItem", self.isDebugUseItem);
        visit("debugItemType", self.debugItemType);
        visit("AICount", self.AICount);
        visit("RoundCount", self.RoundCount);
        visit("AiCountByRound", self.AiCountByRound);
        visit("DefaultAICount", self.DefaultAICount);
        visit("DefaultRoundCount", self.DefaultRoundCount);
        visit("DefaultAICountByRound", self.DefaultAICountByRound);
    }

private:
    float gravity = 0;
    int32_t itemSpawnPercent = 0;
    std::vector<ItemData> itemDataArray;
    float movingWalkerSpeed = 0;
    int32_t coinSpawnPercent = 0;
    int32_t continueCount = 3;
    float continueProgressTime = 5.0f;
    float cameraChangeDuration = 0;
    std::vector<ItemResourceData> itemResourceDataArray;
    std::vector<AISpawnData> aiSpawnDataArray;
    float aiSpawnDelay = 0;
    std::vector<GameLevelData> gameLevelDataArray;
    float thornScale = 0;
    bool isDebugUseItem = false;
    ItemType debugItemType = ItemType::None;
};

} // namespace Korvel::Tumbra
