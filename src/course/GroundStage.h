#pragma once
// One authored layout of a ground: its rows in running order and the devices placed on it.
#include <vector>

#include "core/Enums.h"
#include "course/DeadZone.h"
#include "course/GroundDepth.h"
#include "course/Map_Bridge.h"
#include "course/Map_Jump.h"
#include "course/Map_Thorn.h"
#include "engine/scene/Component.h"
#include "engine/task/Task.h"

namespace Korvel::Tumbra {

class GroundStage : public engine::Component {
    TUMBRA_COMPONENT(GroundStage)
public:
    // IsLastGroundDepth takes the final entry as the end of the stage, so the order matters.
    std::vector<engine::Ref<GroundDepth>> groundDepthList;
    std::vector<engine::Ref<Map_Bridge>> bridgeList;
    // Switched as one group against bridgeList: on when the bridges are hidden, off when they are
    // shown.
    std::vector<engine::Ref<DeadZone>> deadZoneList;
    std::vector<engine::Ref<Map_Thorn>> mapThornList;
    std::vector<engine::Ref<Map_Jump>> mapJumpList;
    MapType mapType = MapType::None;
    // Set as soon as showing starts, cleared only after the last row has reported itself away.
    bool isActive = false;

    void Show(GroundType groundType, float showAnimationDuration, float showCellPosX, float showCellPosY,
              ItemType itemType, bool useAnimation);
    // Runs on as a background task until every row is away, then switches the stage off.
    void HideAllGroundDepth(float hideCellPosX, float hideCellPosY, float duration, GroundType groundType,
                            bool useAnimation);
    // Leaves the other rows and isActive alone; a later HideAllGroundDepth counts this row as
    // already gone.
    void HideGroundDepth(GroundDepth* groundDepth, float hideCellPosX, float hideCellPosY, float duration,
                         GroundType groundType, bool useAnimation);
    float GetHidePos(GroundType groundType, float hideCellPosX, float hideCellPosY) const;
    bool IsContainGroundDepth(const GroundDepth* groundDepth) const;
    bool IsLastGroundDepth(const GroundDepth* groundDepth) const;

    void ShowJump();
    void HideJump();
    void ShowThorn();
    void HideThorn();
    void ShowBridge();
    void HideBridge();

    MapType GetMapType() const { return mapType; }
    bool IsActive() const { return isActive; }
    const std::vector<engine::Ref<GroundDepth>>& GroundDepthList() const { return groundDepthList; }

    // Authoring.
    void AddMapThorn(Map_Thorn& thorn) { mapThornList.emplace_back(&thorn); }
    void AddJump(Map_Jump& jump) { mapJumpList.emplace_back(&jump); }

    void RemapReferences(const engine::CloneMap& map) override;

private:
    engine::Task<void> ShowRoutine(GroundType groundType, float showAnimationDuration, float showPos,
                                   ItemType itemType, bool useAnimation, int showing);
    engine::Task<void> HideAllRoutine(float hideCellPosX, float hideCellPosY, float duration,
                                      GroundType groundType, bool useAnimation);
    int IndexOf(const GroundDepth* groundDepth) const;

    // Counts the stage's shows and hides, so a show that resumes after a hide knows it was overtaken.
    int showsAndHides_ = 0;
};

} // namespace Korvel::Tumbra
