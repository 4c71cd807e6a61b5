#include "course/BaseItem.h"

#include "core/EventType.h"
#include "course/CourseEvents.h"
#include "course/CourseRunner.h"
#include "engine/physics/Collider2D.h"
#include "engine/tween/TransformTweens.h"

namespace Korvel::Tumbra {

void BaseItem::Spawn(engine::Vec3 spawnPosition, float rotZ, ItemType itemType) {
    isSpawn = true;
    currentItemType = itemType;
    for (auto& element : itemElementArray)
        if (element.itemObj) element.itemObj->SetActive(element.itemType == itemType);
    if (pivotTransform) pivotTransform->SetLocalEulerAngles({0, 0, rotZ});
    transform().SetPosition({spawnPosition.x, spawnPosition.y, 0});
    // Grown from nothing, and its body made so, whatever size it was put away at: the size a body is
    // made at decides where the physics files it, and so the order it meets what it touches.
    engine::Tweens::Kill(&transform());
    transform().SetLocalScale({0, 0, 0});
    gameObject().SetActive(true);
    engine::DOScale(transform(), 1.0f, 0.3f);
}

void BaseItem::Hide() {
    isSpawn = false;
    engine::Tweens::Kill(&transform());
    engine::Ref<engine::GameObject> self(&gameObject());
    engine::DOScale(transform(), 0.0f, 0.3f).OnComplete([self] {
        if (self) self->SetActive(false);
    });
}

void BaseItem::OnTriggerEnter2D(engine::Collider2D& other) {
    // A holder shrinking away has been taken; touching it again gives nothing.
    if (!isSpawn || !other.gameObject().CompareTag("Player")) return;
    CourseRunner* runner = CourseRunner::OnBody(other);
    if (!runner || runner->Id() != 0) return;
    PostCourseEvent(EventType::UseItem, this, UseItemData{currentItemType});
    Hide();
}

void BaseItem::RemapReferences(const engine::CloneMap& map) {
    for (auto& element : itemElementArray)
        map.Apply(element.itemObj);
    if (pivotTransform) {
        // A raw transform pointer is remapped through its game object, and stays as it is when the
        // map lacks that object.
        if (auto* go = map.Find(&pivotTransform->gameObject())) pivotTransform = &go->transform();
    }
}

} // namespace Korvel::Tumbra
