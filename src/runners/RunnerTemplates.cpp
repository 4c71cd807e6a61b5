/*
 * Assembles runner and effect objects piece by piece in code. Both runner kinds pass through the
 * same three steps: a physics root, then a rig of child objects under it, then a runner component
 * that is handed pointers to those children. Each kind adds its own extras after that. The local
 * runner ends up active, while the computer runner and the effect objects are left inactive to be
 * copied. Effect objects are plain shapes under an empty root, with the behaviour component added
 * last.
 */
#include "runners/RunnerTemplates.h"

#include "core/AIConfigData.h"
#include "core/PlayerConfigData.h"
#include "engine/anim/SkeletonPlayer.h"
#include "engine/physics/BoxCollider2D.h"
#include "engine/physics/PhysicsLayers.h"
#include "engine/physics/Rigidbody2D.h"
#include "engine/render/ShapeRenderer.h"
#include "engine/scene/GameObject.h"
#include "look/Style.h"
#include "runners/AIBehaviour.h"
#include "runners/Player.h"
#include "runners/PlayerAnimation.h"
#include "runners/RunnerEffects.h"

namespace Korvel::Tumbra {

namespace {
// Plain pointers to the children of one runner, passed from the building step to the component
// that stores them. They own nothing.
struct RunnerParts {
    engine::Transform* rig;
    engine::Transform* skeleton;
    engine::Transform* jumpPoint;
    engine::Transform* landingPoint;
};

RunnerParts BuildParts(engine::GameObject& root) {
    // The root's origin is the centre of the square, so the floor side lies half a side below it:
    // -0.25 for a body of 0.5.
    const float feet = -RunnerTemplates::BodySize / 2;
    engine::GameObject& rig = engine::GameObject::Create("Rig", &root.transform());
    engine::GameObject& skeleton = engine::GameObject::Create("Skeleton", &rig.transform());
    skeleton.transform().SetLocalPosition({0, feet, 0});
    engine::SkeletonPlayer::AddTo(skeleton, RunnerTemplates::SkeletonResource);
    // Both particle points hang under the rig, not the root, so turning the rig carries them to
    // the new floor side along with the feet.
    engine::GameObject& jump = engine::GameObject::Create("JumpParticlePoint", &rig.transform());
    jump.transform().SetLocalPosition({0, feet, 0});
    engine::GameObject& landing = engine::GameObject::Create("LandingParticlePoint", &rig.transform());
    landing.transform().SetLocalPosition({0, feet, 0});
    return {&rig.transform(), &skeleton.transform(), &jump.transform(), &landing.transform()};
}

// Works for any component with these four fields, which is how both runner kinds share the wiring.
template <class Runner> Runner& AddRunner(engine::GameObject& go, const RunnerParts& parts) {
    auto& runner = go.AddComponent<Runner>();
    runner.playerConfigData = PlayerConfigData::Load();
    runner.rigTransform = parts.rig;
    runner.jumpParticlePointTransform = parts.jumpPoint;
    runner.landingParticlePointTransform = parts.landingPoint;
    return runner;
}
} // namespace

engine::GameObject& RunnerTemplates::MakeRunner(const std::string& name, const char* layer,
                                                engine::Transform* parent) {
    engine::GameObject& go = engine::GameObject::Create(name, parent);
    // Computer runners get this tag too; only the layer tells the two kinds apart.
    go.SetTag("Player");
    go.SetLayer(engine::LayerMask::NameToLayer(layer));
    auto& body = go.AddComponent<engine::Rigidbody2D>(engine::RigidbodyType2D::Dynamic);
    body.SetFixedRotation(true);
    // The physics world's own gravity must not act here, because the pull depends on the running
    // direction and comes from RunnerFlow.
    body.SetGravityScale(0);
    body.SetSleepMode(engine::RigidbodySleepMode2D::NeverSleep);
    auto& box = go.AddComponent<engine::BoxCollider2D>(engine::Vec2{BodySize, BodySize});
    // Without friction, contact with a floor or wall does not slow the runner.
    box.SetFriction(0);
    return go;
}

engine::GameObject& RunnerTemplates::MakePlayer(engine::Vec3 initPosition, engine::Transform* parent) {
    engine::GameObject& go = MakeRunner("Player", "Player", parent);
    // Stays inactive until the parts, fields and marker are in place; the last step switches it
    // on. Move nothing that needs those fields ahead of them.
    go.SetActive(false);
    go.transform().SetPosition(initPosition);
    RunnerParts parts = BuildParts(go);
    auto& player = AddRunner<Player>(go, parts);
    player.initPosition = initPosition;
    // The marker: a small downward triangle over the runner's head.
    engine::GameObject& me = engine::GameObject::Create("MeImage", parts.rig);
    me.transform().SetLocalPosition({0, 1.05f, 0});
    auto& marker = me.AddComponent<engine::ShapeRenderer>();
    marker.shape = engine::ShapeKind::Polygon;
    // Relative to the marker's own centre, 1.05 above the body's: the flat edge sits at 1.21 and
    // the tip at 0.93, clear of the body's top at 0.25.
    marker.points = {{-0.18f, 0.16f}, {0.18f, 0.16f}, {0, -0.12f}};
    marker.SetColor(engine::Color::FromHex("#FFF36B"));
    marker.SetSortingOrder(20);
    player.meSpriteRenderer = &marker;
    go.AddComponent<PlayerAnimation>();
    go.SetActive(true);
    return go;
}

engine::GameObject& RunnerTemplates::MakeAITemplate(engine::Transform* parent) {
    engine::GameObject& go = MakeRunner("AIRunner", "AI", parent);
    go.SetActive(false);
    RunnerParts parts = BuildParts(go);
    auto& ai = AddRunner<AIBehaviour>(go, parts);
    ai.aiConfigData = AIConfigData::Load();
    ai.skeletonTransform = parts.skeleton;
    // Recolouring is skipped if the skeleton child carries no player component.
    if (auto* skeleton = parts.skeleton->gameObject().GetComponent<engine::SkeletonPlayer>()) {
        // Computer runners wear muted colours so the local runner stands out.
        skeleton->SetPaletteColor("body", engine::Color::FromHex("#8FA3BF"));
        skeleton->SetPaletteColor("bodyShade", engine::Color::FromHex("#71839E"));
        skeleton->SetPaletteColor("limb", engine::Color::FromHex("#8797B0"));
        skeleton->SetPaletteColor("limbBack", engine::Color::FromHex("#67768E"));
    }
    go.AddComponent<PlayerAnimation>();
    return go;
}

engine::GameObject& RunnerTemplates::MakeEffectObject(const std::string& name, const char* colorHex) {
    engine::GameObject& go = engine::GameObject::Create(name);
    go.SetActive(false);
    for (int i = 0; i < 3; ++i) {
        engine::GameObject& dot = engine::GameObject::Create("Dot", &go.transform());
        // Gives a shallow arch: (-0.25, 0), (0, 0.1), (0.25, 0).
        dot.transform().SetLocalPosition(
            {-0.25f + 0.25f * static_cast<float>(i), 0.1f * static_cast<float>(i % 2), 0});
        auto& shape = dot.AddComponent<engine::ShapeRenderer>();
        shape.shape = engine::ShapeKind::Circle;
        shape.size = {0.18f, 0.18f};
        shape.SetColor(engine::Color::FromHex(colorHex));
        shape.SetSortingOrder(15);
    }
    return go;
}

engine::GameObject& RunnerTemplates::MakeDeathBurstTemplate(const std::string& name) {
    engine::GameObject& go = engine::GameObject::Create(name);
    go.SetActive(false);
    const Style& style = Style::Get();
    const engine::Color colors[] = {style.color("runner"), style.color("thorn"), style.color("runnerFace")};
    for (int i = 0; i < DeathBurstPieces; ++i) {
        engine::GameObject& piece = engine::GameObject::Create("Piece", &go.transform());
        auto& shape = piece.AddComponent<engine::ShapeRenderer>();
        // Round and square pieces alternate, large and small, so the burst has some grain.
        shape.shape = i % 2 ? engine::ShapeKind::RoundedRectangle : engine::ShapeKind::Circle;
        // Size and colour both follow i % 3, so every large piece has the "runner" colour. With
        // shape on i % 2 the pattern repeats every 6 pieces: 18 pieces give 6 large and 12 small,
        // half of them circles.
        const float side = i % 3 ? 0.3f : 0.42f;
        shape.size = {side, side};
        shape.cornerRadius = side * 0.25f;
        shape.SetColor(colors[i % 3]);
        // At 30 this lies above the marker (20) and the effect dots (15).
        shape.SetSortingOrder(DeathBurstOrder);
    }
    go.AddComponent<PlayerDeadParticle>();
    return go;
}

} // namespace Korvel::Tumbra
