// A pooled effect fades the renderers it has at each showing: one taken away while it waited in its
// pool is left alone, one added is faded with the rest.
#include <gtest/gtest.h>

#include "engine/render/ShapeRenderer.h"
#include "engine/scene/GameObject.h"
#include "runners/RunnerEffects.h"
#include "tests/support/FullWorldFixture.h"

using namespace Korvel::Tumbra;

namespace {

using PooledEffectTest = FullWorldTest;

engine::ShapeRenderer& Piece(engine::GameObject& effect, const char* name) {
    return engine::GameObject::Create(name, &effect.transform()).AddComponent<engine::ShapeRenderer>();
}

TEST_F(PooledEffectTest, EachShowingFadesTheRenderersItHasThen) {
    auto& go = engine::GameObject::Create("Pad");
    auto& effect = go.AddComponent<JumpPadParticle>();
    engine::ShapeRenderer& kept = Piece(go, "kept");
    engine::ShapeRenderer& gone = Piece(go, "gone");
    effect.Show({}, {});
    eng().StepSeconds(0.5);
    EXPECT_NEAR(kept.opacity(), 0.5f, 0.05f);
    EXPECT_NEAR(gone.opacity(), 0.5f, 0.05f);
    eng().StepSeconds(0.6);
    ASSERT_FALSE(effect.IsShowing()) << "given back after its second";

    engine::DestroyImmediate(&gone.gameObject());
    engine::ShapeRenderer& added = Piece(go, "added");
    effect.Show({}, {});
    EXPECT_EQ(kept.opacity(), 1.0f);
    EXPECT_EQ(added.opacity(), 1.0f);
    eng().StepSeconds(0.5);
    EXPECT_NEAR(kept.opacity(), 0.5f, 0.05f);
    EXPECT_NEAR(added.opacity(), 0.5f, 0.05f);
}

} // namespace
