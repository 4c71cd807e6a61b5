#pragma once
// Sequences the four grounds of the ring: the first map of a run, the next ground ahead of the local
// runner with its stage, coins and item, the retirement of rows and grounds behind it, the turns at the
// corners, the jump-pad flight, item effects and the reset to the starting state.
#include <vector>

#include "core/EventListener.h"
#include "core/EventPayload.h"
#include "core/GameConfigData.h"
#include "course/Ground.h"
#include "engine/scene/Component.h"
#include "engine/scene/GameObject.h"
#include "engine/task/Task.h"

namespace Korvel::Tumbra {

struct MapData {
    DirectionType directionType = DirectionType::None;
    engine::Ref<Ground> ground;
};

class MapManager : public engine::Component, public EventListener {
    TUMBRA_COMPONENT(MapManager)
public:
    static constexpr int mapCount = 4;

    std::vector<MapData> mapDataList;
    GameConfigData* gameConfigData = nullptr; // the shared asset when left empty
    float showAnimationDuration = 0;
    float showCellPosX = 0;
    float showCellPosY = 0;
    float hideAnimationDuration = 0;
    float hideCellPosX = 0;
    float hideCellPosY = 0;
    engine::Ref<engine::GameObject> feverTimeBGObj;
    bool isSpawnItem = false;

    MapManager() { mapDataList.reserve(mapCount); }
    MapManager(const MapManager& o) = default;

    void Awake() override;

    void ShowFirstMap();
    void ResetMap();
    void OnUseItem(ItemType itemType);
    void CompleteUseItem(ItemType itemType);
    void HideAllItem();
    void ActiveFeverObj(bool isActive);
    void SetIsSpawnItem(bool value) { isSpawnItem = value; }
    void ShowGroundStageByJump(DirectionType currentDirectionType, engine::Vec3 playerPosition);
    void HideGroundStage(DirectionType currentDirectionType);

    // The layouts a ground is chosen from while the giant or the bridge item is in effect.
    static const std::vector<MapType>& GigantismMapTypes();
    static const std::vector<MapType>& BridgeMapTypes();

    static DirectionType GetNextDirectionType(DirectionType d);
    static DirectionType GetPrevDirectionType(DirectionType d);

    void OnShowNextGround(DirectionType currentDirectionType);
    void OnCollisionGroundDepth(const CollisionGroundDepthData& data);

    // The ground listed for the direction (the first matching entry), or nullptr.
    Ground* GetGround(DirectionType directionType) const;

    void RemapReferences(const engine::CloneMap& map) override;

protected:
    void AddEvents() override;

private:
    void HideGroundStage(Ground& ground);
    void HideGroundDepthInStage(GroundDepth* groundDepth, Ground& ground);
    Ground* ShowGroundStage(DirectionType directionType, MapType mapType);
    void ShowCoinItem(Ground& ground, ItemType itemType);
    void HideCoinItem(GroundType groundType);
    void SelectItem(Ground& ground);
    const GameConfigData* Config() const;
    engine::Task<void> ShowGroundStageByJumpTask(DirectionType currentDirectionType,
                                                 engine::Vec3 playerPosition);
    engine::Task<void> ResetMapTask();
};

} // namespace Korvel::Tumbra
