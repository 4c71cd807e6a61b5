#pragma once
// The item holder of a ground: it shows one of the item pictures and hands the item to the local
// runner that touches it.
#include <vector>

#include "core/Enums.h"
#include "engine/math/Vector.h"
#include "engine/scene/Component.h"
#include "engine/scene/GameObject.h"

namespace Korvel::Tumbra {

struct ItemElement {
    ItemType itemType = ItemType::None;
    engine::Ref<engine::GameObject> itemObj;
};

class BaseItem : public engine::Component {
    TUMBRA_COMPONENT(BaseItem)
public:
    std::vector<ItemElement> itemElementArray;
    engine::Transform* pivotTransform = nullptr;
    bool isSpawn = false;
    ItemType currentItemType = ItemType::None;

    void Spawn(engine::Vec3 spawnPosition, float rotZ, ItemType itemType);
    void Hide();
    bool IsSpawn() const { return isSpawn; }

    void OnTriggerEnter2D(engine::Collider2D& other) override;
    void RemapReferences(const engine::CloneMap& map) override;
};

} // namespace Korvel::Tumbra
