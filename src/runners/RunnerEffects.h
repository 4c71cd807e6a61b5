#pragma once
// The short-lived effects of the runners: shown at a place with a rotation, then given back to their
// pool after one second. Jump and jump-pad effects count that second in game time themselves; giant
// landings and deaths count it in real time.
#include <string>
#include <vector>

#include "course/ParticleEffect.h"
#include "engine/math/Vector.h"
#include "engine/scene/Component.h"
#include "engine/tween/Tween.h"

namespace engine {
class Renderer;
}

namespace Korvel::Tumbra {

// The course takes its pad's burst from the pool as a ParticleEffect, knowing no runner code.
class PooledEffect : public engine::Component, public ParticleEffect {
public:
    static constexpr float Lifetime = 1.0f;

    void Show(engine::Vec3 position, engine::Vec3 rotation) override;
    void Update() override;
    bool IsShowing() const { return showing_; }

protected:
    PooledEffect() = default;
    PooledEffect(const PooledEffect& o) : engine::Component(o) {}

    virtual const char* PoolKey() const = 0;
    virtual bool WorldRotation() const = 0;
    virtual bool RealTime() const = 0;

    // The burst grows and fades over the effect's second; t runs from 0 to 1.
    virtual void Animate(float t);
    // The renderers of the effect and everything under it, as they were when it was last shown (each
    // showing takes them anew: a pooled copy may have changed in between).
    const std::vector<engine::Ref<engine::Renderer>>& Renderers() const { return renderers_; }

private:
    void GiveBack();

    std::vector<engine::Ref<engine::Renderer>> renderers_;
    bool showing_ = false;
    float elapsed_ = 0;
    engine::Tween giveBack_;
};

class JumpPadParticle : public PooledEffect {
    TUMBRA_COMPONENT(JumpPadParticle)
protected:
    const char* PoolKey() const override { return "JumpPadParticle"; }
    bool WorldRotation() const override { return false; }
    bool RealTime() const override { return false; }
};

class GiantJumpParticle : public PooledEffect {
    TUMBRA_COMPONENT(GiantJumpParticle)
protected:
    const char* PoolKey() const override { return "GiantJumpParticle"; }
    bool WorldRotation() const override { return true; }
    bool RealTime() const override { return true; }
};

// A death reads at a glance: its pieces fly out from the runner on fixed spokes (no draw from the run's
// random stream, so a replayed run looks the same) and are gone after BurstDuration.
class PlayerDeadParticle : public PooledEffect {
    TUMBRA_COMPONENT(PlayerDeadParticle)
public:
    static constexpr float BurstDuration = 0.5f;
    static constexpr float Reach = 2.0f;

    // Where the index-th of count pieces is when the burst is at the given share of its flight.
    static engine::Vec3 PiecePosition(int index, int count, float share);

protected:
    void Animate(float t) override;

private:
    // The index-th piece's place at the end of its flight.
    static engine::Vec3 SpokeEnd(int index, int count);
    // SpokeEnd of each piece, for the count of pieces they were taken for.
    std::vector<engine::Vec3> spokes_;

    const char* PoolKey() const override { return "PlayerDeadParticle"; }
    bool WorldRotation() const override { return true; }
    bool RealTime() const override { return true; }
};

} // namespace Korvel::Tumbra

class PlayerJumpParticle : public Korvel::Tumbra::PooledEffect {
    TUMBRA_COMPONENT(PlayerJumpParticle)
protected:
    const char* PoolKey() const override { return "jumpParticleName"; }
    bool WorldRotation() const override { return false; }
    bool RealTime() const override { return false; }
};
