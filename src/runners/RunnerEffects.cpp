/*
 * Plays pooled effects through one cycle: Show places and activates the object, Update advances
 * Animate, and GiveBack returns it to the pool named by PoolKey. Subclasses choose the clock and
 * the kind of rotation. PlayerDeadParticle replaces the common grow-and-fade with pieces flying
 * outwards.
 */
#include "runners/RunnerEffects.h"

#include <algorithm>
#include <cmath>
#include <numbers>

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
    renderers_.clear();
    for (engine::Renderer* r : gameObject().GetComponentsInChildren<engine::Renderer>(true))
        renderers_.emplace_back(r);
    // The first frame is set before activation, so the last showing's faded look never appears.
    Animate(0);
    gameObject().SetActive(true);
    if (RealTime()) {
        // A timer left from an earlier showing would give this one back too soon.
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
    // Real-time effects are only animated here; their delayed call gives them back.
    if (!RealTime() && elapsed_ >= Lifetime) GiveBack();
}

void PooledEffect::GiveBack() {
    // Keeps a second call from putting the same object in the pool twice.
    if (!showing_) return;
    showing_ = false;
    if (ObjectPool* pool = ObjectPool::Instance()) {
        pool->Enqueue(PoolKey(), this);
    } else {
        gameObject().SetActive(false);
    }
}

void PooledEffect::Animate(float t) {
    if (t > 1) t = 1;
    for (const auto& ref : renderers_)
        if (engine::Renderer* r = ref.Get()) r->SetOpacity(1 - t);
    // Scale goes from 0.4 to 1.2; halfway it is 0.8 at opacity 0.5.
    float s = 0.4f + 0.8f * t;
    transform().SetLocalScale({s, s, 1});
}

// For 4 pieces, index 0 points at 22.5 degrees. Indices 0, 1 and 2 reach 1.4, 2 and 1.7 units,
// then the lengths repeat. A count of 0 is treated as 1 to avoid dividing by zero.
engine::Vec3 PlayerDeadParticle::SpokeEnd(int index, int count) {
    const float angle = 2 * std::numbers::pi_v<float> * (static_cast<float>(index) + 0.25f) /
                        static_cast<float>(std::max(count, 1));
    // Three spoke lengths in turn, so the cloud is ragged rather than a ring.
    const float reach = Reach * (0.7f + 0.15f * static_cast<float>((index * 2) % 3));
    return {std::cos(angle) * reach, std::sin(angle) * reach, 0};
}

engine::Vec3 PlayerDeadParticle::PiecePosition(int index, int count, float share) {
    share = std::clamp(share, 0.0f, 1.0f);
    // Fast at first, then slowing: half the time covers 0.875 of the way.
    const float eased = 1 - (1 - share) * (1 - share) * (1 - share);
    const engine::Vec3 end = SpokeEnd(index, count);
    return {end.x * eased, end.y * eased, 0};
}

void PlayerDeadParticle::Animate(float t) {
    // The burst fills only the first half of the lifetime: t = 0.25 gives a share of 0.5, and from
    // t = 0.5 on it stays at 1.
    const float share = std::clamp(std::min(t * Lifetime / BurstDuration, 1.0f), 0.0f, 1.0f);
    const float eased = 1 - (1 - share) * (1 - share) * (1 - share);
    transform().SetLocalScale({1, 1, 1});
    const int count = transform().childCount();
    // Spokes depend only on the piece count, so they are recomputed only when it changes.
    if (spokes_.size() != static_cast<size_t>(count)) {
        spokes_.clear();
        for (int i = 0; i < count; ++i)
            spokes_.push_back(SpokeEnd(i, count));
    }
    const float s = 1 - 0.6f * share;
    for (int i = 0; i < count; ++i) {
        engine::Transform* piece = transform().GetChild(i);
        const engine::Vec3& end = spokes_[static_cast<size_t>(i)];
        piece->SetLocalPosition({end.x * eased, end.y * eased, 0});
        piece->SetLocalScale({s, s, 1});
    }
    // The pieces' renderers: everything under the effect but its own object.
    for (const auto& ref : Renderers())
        if (engine::Renderer* r = ref.Get(); r && &r->gameObject() != &gameObject()) r->SetOpacity(1 - share);
}

} // namespace Korvel::Tumbra
