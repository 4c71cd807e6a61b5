#pragma once
// The authoring holder kept in the scene for building stages: templates, the four grounds and the
// last stage built. It does nothing while playing; the course builder fills it as it lays stages out.
#include <cstdint>
#include <vector>

#include "core/Enums.h"
#include "course/Cell.h"
#include "course/DeadZone.h"
#include "course/Ground.h"
#include "course/GroundDepth.h"
#include "course/GroundStage.h"
#include "course/Map_Bridge.h"
#include "engine/scene/Component.h"

namespace Korvel::Tumbra {

class GroundStageFactory : public engine::Component {
    TUMBRA_COMPONENT(GroundStageFactory)
public:
    engine::Ref<DeadZone> deadZone;
    engine::Ref<GroundDepth> groundDepth;
    engine::Ref<GroundStage> groundStage;
    engine::Ref<Ground> bottomGround;
    engine::Ref<Ground> topGround;
    engine::Ref<Ground> rightGround;
    engine::Ref<Ground> leftGround;
    engine::Ref<Map_Bridge> bridge;
    engine::Ref<Cell> cell;
    float cellScale = 1;
    GroundType groundType = GroundType::Down;
    std::vector<int32_t> groundDepthList;
    engine::Ref<GroundStage> lastestCreateStage;

    void RemapReferences(const engine::CloneMap& map) override {
        map.Apply(deadZone);
        map.Apply(groundDepth);
        map.Apply(groundStage);
        map.Apply(bottomGround);
        map.Apply(topGround);
        map.Apply(rightGround);
        map.Apply(leftGround);
        map.Apply(bridge);
        map.Apply(cell);
        map.Apply(lastestCreateStage);
    }
};

} // namespace Korvel::Tumbra
