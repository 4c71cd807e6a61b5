#pragma once
// One side of the square course: its alternative layouts (stages), of which at most one is out at a
// time, its item holder and its next-ground trigger.
#include <vector>

#include "core/Enums.h"
#include "course/BaseItem.h"
#include "course/GroundStage.h"
#include "course/NextGroundShowChecker.h"
#include "engine/render/Camera.h"
#include "engine/scene/Component.h"

namespace Korvel::Tumbra {

class Ground : public engine::Component {
    TUMBRA_COMPONENT(Ground)
public:
    // Draws before a selection that finds no matching stage gives up and takes the first stage.
    static constexpr int kMaxSelectionDraws = 64;

    engine::Ref<BaseItem> item;
    std::vector<engine::Ref<GroundStage>> groundStageList;
    DirectionType directionType = DirectionType::None;
    GroundType groundType = GroundType::Down;
    engine::Ref<NextGroundShowChecker> nextGroundShowChecker;
    bool isShowGroundStage = false;
    int activateGroundStageIndex = 0;
    float ratio = 0.7f;
    float offset = 1.8f;
    engine::Ref<engine::Camera> mainCam;

    void ShowFirstMap(float showAnimationDuration, float showCellPosX, float showCellPosY, ItemType itemType,
                      bool useAnimation);
    void Show(float showAnimationDuration, float showCellPosX, float showCellPosY, ItemType itemType,
              MapType mapType, bool useAnimation);
    GroundStage* RandomStageSelect(float showAnimationDuration, float showCellPosX, float showCellPosY,
                                   ItemType itemType);
    GroundStage* StageSelectByMapType(float showAnimationDuration, float showCellPosX, float showCellPosY,
                                      ItemType itemType, const std::vector<MapType>& selectedMapTypeList,
                                      bool useAnimation);
    GroundStage* RemoveMapTypeAndSelectStage(float showAnimationDuration, float showCellPosX,
                                             float showCellPosY, ItemType itemType,
                                             const std::vector<MapType>& removeMapTypeList,
                                             bool useAnimation);

    void Hide(float hideCellPosX, float hideCellPosY, float duration, bool useAnimation);
    void Hide(GroundDepth* groundDepth, float hideCellPosX, float hideCellPosY, float duration);

    bool IsContainInStageGround(const GroundDepth* groundDepth) const;
    bool IsActiveStage() const;

    void SpawnItem(ItemType itemType);
    void HideItem();
    void ShowBridge();
    void HideBridge();
    void ShowJump();
    void HideJump();
    void ShowThorn();
    void HideThorn();
    void SpawnMapItem(MapItemType mapItemType);
    float GetItemRotationZ() const;

    GroundStage* SelectedGroundStage() const;
    int StageCount() const { return static_cast<int>(groundStageList.size()); }
    GroundType GetGroundType() const { return groundType; }
    bool IsShowGroundStage() const { return isShowGroundStage; }

    // Authoring.
    void AddGroundStage(GroundStage& stage) { groundStageList.emplace_back(&stage); }
    void RemoveGroundStage(GroundStage& stage);

    void RemapReferences(const engine::CloneMap& map) override;

private:
    GroundStage* FirstOfType(MapType mapType) const;
    GroundStage* RandomStage() const;
    // Draws until the stage matches; after kMaxSelectionDraws draws the first stage, with an error line.
    template <class Match> GroundStage* DrawStage(Match match, const char* rule) const;
    // The selection's common end: show the stage and mark the ground as out.
    GroundStage* Select(GroundStage* stage, float showAnimationDuration, float showCellPosX,
                        float showCellPosY, ItemType itemType, bool useAnimation);
};

} // namespace Korvel::Tumbra
