/*
 * Turns a touch by the local runner into a jump: the trigger finds the runner, and JumpRoutine
 * plays the effect and the animation, sends the runner to the landing point and has Hide called a
 * second later. While isEnterPlayer is set, the trigger ignores touches.
 */
#include "course/Map_Jump.h"

#include "course/CourseRunner.h"
#include "course/ObjectPool.h"
#include "course/ParticleEffect.h"
#include "engine/physics/Collider2D.h"
#include "engine/tween/Tween.h"

namespace Korvel::Tumbra {

std::int32_t Map_Jump::JumpAndHideHash() {
    static const std::int32_t hash = engine::Animator::StringToHash(JumpAndHide);
    return hash;
}

void Map_Jump::Show() {
    gameObject().SetActive(true);
    isEnterPlayer = false;
}

void Map_Jump::Hide() {
    isEnterPlayer = false;
}

void Map_Jump::OnTriggerEnter2D(engine::Collider2D& other) {
    if (isEnterPlayer || !other.gameObject().CompareTag("Player")) return;
    CourseRunner* player = CourseRunner::LocalPlayerOnBody(other);
    if (!player) return;
    StartRoutine([this, player]() { return JumpRoutine(player); });
}

// The player argument is a plain pointer, so it is used only before the co_await.
engine::Task<void> Map_Jump::JumpRoutine(CourseRunner* player) {
    isEnterPlayer = true;
    // A missing pool or effect costs only the particles; the jump goes on.
    if (ObjectPool* pool = ObjectPool::Instance()) {
        if (auto* effect = pool->Dequeue<ParticleEffect>("JumpPadParticle"))
            effect->Show(transform().position(), transform().eulerAngles());
    }
    if (animator) animator->Play(JumpAndHideHash());
    engine::Vec3 end = jumpEndPointTransform ? jumpEndPointTransform->position() : transform().position();
    player->DoMoveToJumpEndPosition(end);
    isEnterPlayer = false;
    engine::Ref<Map_Jump> self(this);
    engine::Tweens::DelayedCall(
        1.0f,
        [self] {
            if (self) self->Hide();
        },
        true)
        .SetTarget(*this);
    auto frame = engine::NextFrame();
    co_await frame;
}

void Map_Jump::RemapReferences(const engine::CloneMap& map) {
    map.Apply(jumpParticleObj);
    map.Apply(animator);
    // A plain pointer is remapped through its game object, and stays as it was when that object is
    // not in the clone map.
    if (jumpEndPointTransform) {
        if (auto* go = map.Find(&jumpEndPointTransform->gameObject()))
            jumpEndPointTransform = &go->transform();
    }
}

} // namespace Korvel::Tumbra
