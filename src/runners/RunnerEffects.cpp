/*
 * Shows a pooled effect, animates it for its lifetime and returns it to its pool. Show resets and
 * activates it, Update advances the animation, and GiveBack ends it. The subclasses choose the
 * pool key, the rotation space and the clock.
 */
#include "runners/RunnerEffects.h"

#include "course/ObjectPool.h"
#include "engine/render/Renderer.h"
#include "engine/scene/GameObject.h"
#include "engine/time/Time.h"

namespace Korvel::Tumbra {

void PooledEffect::Show(engine::Vec3 position, engine::Vec3 rotation) {
    engine::Transform& t = transform();
    t.SetPosition(position);
    if (WorldRotation()) {
        t.SetEulerAngles(rotation);
    } else {
        t.SetLocalEulerAngles(rotation);
    }
    showing_ = true;
    elapsed_ = 0;
    // Applied before activation, so a reused effect does not appear with the faded, enlarged look
    // of its last showing.
    Animate(0);
    gameObject().SetActive(true);
    if (RealTime()) {
        // A timer left from an earlier showing would end this one too soon.
        giveBack_.Kill();
        giveBack_ = engine::Tweens::DelayedCall(
            Lifetime, [this] { GiveBack(); }, true);
        giveBack_.SetTarget(*this);
    }
}

void PooledEffect::Update() {
    if (!showing_) return;
    elapsed_ += RealTime() ? engine::Time::unscaledDeltaTime() : engine::Time::deltaTime();
    Animate(elapsed_ / Lifetime);
    // Real-time effects are only animated here, as their delayed call returns them.
    if (!RealTime() && elapsed_ >= Lifetime) GiveBack();
}

void PooledEffect::GiveBack() {
    // Keeps one showing from being returned to the pool twice.
    if (!showing_) return;
    showing_ = false;
    if (ObjectPool* pool = ObjectPool::Instance()) {
        pool->Enqueue(PoolKey(), this);
    } else {
        gameObject().SetActive(false);
    }
}

// Opacity falls from 1 to 0 while scale grows from 0.4 to 1.2; halfway they are 0.5 and 0.8. The
// clamp covers a last frame that overshoots the lifetime.
void PooledEffect::Animate(float t) {
    if (t > 1) t = 1;
    for (engine::Renderer* r : gameObject().GetComponentsInChildren<engine::Renderer>(true))
        r->SetOpacity(1 - t);
    float s = 0.4f + 0.8f * t;
    transform().SetLocalScale({s, s, 1});
}

} // namespace Korvel::Tumbra
