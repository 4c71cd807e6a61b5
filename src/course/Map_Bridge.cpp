/*
 * Switches a bridge on and off around its two animations. Hide leaves the object active for 0.15
 * seconds and registers the delayed switch-off under this component, which is how Show can find
 * and cancel it.
 */
#include "course/Map_Bridge.h"

#include "engine/scene/GameObject.h"
#include "engine/tween/Tween.h"

namespace Korvel::Tumbra {

std::int32_t Map_Bridge::SpawnHash() {
    static const std::int32_t hash = engine::Animator::StringToHash("Spawn");
    return hash;
}

std::int32_t Map_Bridge::HideHash() {
    static const std::int32_t hash = engine::Animator::StringToHash("Hide");
    return hash;
}

void Map_Bridge::Show() {
    // A bridge on its way out is called back rather than left to vanish under a runner.
    bool leaving = engine::Tweens::Kill(this) > 0;
    // Example: Show 0.1 seconds after Hide kills the pending call, so leaving is true and Spawn
    // plays again.
    if (gameObject().activeSelf() && !leaving) return;
    gameObject().SetActive(true);
    if (animator) animator->Play(SpawnHash());
}

void Map_Bridge::Hide() {
    if (animator) animator->Play(HideHash());
    engine::Ref<engine::GameObject> self(&gameObject());
    engine::Tweens::DelayedCall(
        0.15f,
        [self] {
            if (self) self->SetActive(false);
        },
        true)
        .SetTarget(*this);
}

void Map_Bridge::ActiveMap(bool active) {
    gameObject().SetActive(active);
}

} // namespace Korvel::Tumbra
