#pragma once
// A bridge over a dead-zone gap; while it is out the stage switches the gap's dead zones off.
#include <cstdint>

#include "engine/anim/Animator.h"
#include "engine/scene/Component.h"

namespace Korvel::Tumbra {

class Map_Bridge : public engine::Component {
    TUMBRA_COMPONENT(Map_Bridge)
public:
    static std::int32_t SpawnHash();
    static std::int32_t HideHash();

    engine::Ref<engine::Animator> animator;

    void Show();
    void Hide();
    void ActiveMap(bool active);

    void RemapReferences(const engine::CloneMap& map) override { map.Apply(animator); }
};

} // namespace Korvel::Tumbra
