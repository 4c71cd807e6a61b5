// Making the physics world anew keeps every body where and how it moves, keeps or restarts the
// contacts as asked, and leaves two worlds with different pasts stepping alike.
#include <algorithm>

#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody2D.h"
#include "engine/scene/GameObject.h"
#include "tests/engine/physics/PhysicsFixture.h"

using namespace engine;

namespace {

// A falling box pulled down by the test, as the runners carry their own pull.
class Fall : public Component {
    TUMBRA_COMPONENT(Fall)
public:
    void FixedUpdate() override {
        if (auto* rb = GetComponent<Rigidbody2D>())
            rb->SetVelocity(rb->velocity() + Vec2{0.7f, -20.0f} * 0.02f);
    }
};

class RebuildTest : public PhysicsTest {
protected:
    // A floor of tiles and a box falling onto the seam of two of them.
    GameObject& Course() {
        for (int i = 0; i < 6; ++i)
            Box("tile" + std::to_string(i), {static_cast<float>(i) * 0.5f, 0}, {0.5f, 0.5f});
        auto& box = Box("box", {1.2f, 2}, {0.5f, 0.5f});
        Body(box);
        box.AddComponent<Fall>();
        return box;
    }
};

TEST_F(RebuildTest, BodiesKeepTheirPlaceAndMotionAndContactsCarryOnOrStartOver) {
    auto& box = Course();
    Record(box);
    Steps(60);
    const size_t touched = Only("box:CollisionEnter").size();
    ASSERT_GE(touched, 1u) << "resting on the tiles";
    const Vec3 before = box.transform().position();
    box.GetComponent<Rigidbody2D>()->SetVelocity({0.5f, 0});
    const size_t bodies = PhysicsWorld::Instance().BodyCount();

    PhysicsWorld::Instance().Rebuild(true);
    EXPECT_EQ(PhysicsWorld::Instance().BodyCount(), bodies);
    EXPECT_EQ(box.GetComponent<Rigidbody2D>()->velocity().x, 0.5f);
    log.clear();
    Steps(1);
    // On with the speed it had (less the tiles' friction), not from rest.
    EXPECT_GT(box.transform().position().x, before.x + 0.005f) << "it moves on as it did";
    EXPECT_TRUE(Only("Enter").empty() && Only("Exit").empty())
        << "the pairs carry on: " << ::testing::PrintToString(log);
    EXPECT_EQ(Only("box:CollisionStay").size(), touched);

    PhysicsWorld::Instance().Rebuild(false);
    log.clear();
    Steps(1);
    const std::vector<std::string> exits = Only("box:CollisionExit"), enters = Only("box:CollisionEnter");
    EXPECT_EQ(exits.size(), touched) << "every pair starts over";
    EXPECT_EQ(enters.size(), touched);
    for (const std::string& enter : enters) {
        const std::string exit = "box:CollisionExit" + enter.substr(enter.rfind(':'));
        EXPECT_LT(std::find(log.begin(), log.end(), exit), std::find(log.begin(), log.end(), enter))
            << "each pair exits before it enters again: " << enter;
    }
}

TEST_F(RebuildTest, TwoWorldsWithDifferentPastsStepAlikeOnceRebuilt) {
    auto play = [&](bool pastOfItsOwn) {
        NewPhysicsWorld();
        if (pastOfItsOwn) {
            // Bodies that came and went, a pool's worth of put-away objects, and steps taken.
            for (int i = 0; i < 12; ++i) {
                auto& gone = Box("gone" + std::to_string(i), {static_cast<float>(i), 5});
                Body(gone);
                Steps(1);
                if (i % 2)
                    DestroyImmediate(&gone);
                else
                    gone.SetActive(false);
            }
        }
        auto& box = Course();
        if (pastOfItsOwn) {
            box.SetActive(false);
            Steps(3);
            box.SetActive(true);
        }
        box.transform().SetPosition({1.2f, 2, 0});
        box.GetComponent<Rigidbody2D>()->SetVelocity({0, 0});
        PhysicsWorld::Instance().Rebuild(false);
        std::vector<Vec3> path;
        for (int i = 0; i < 150; ++i) {
            Steps(1);
            path.push_back(box.transform().position());
        }
        return path;
    };
    const std::vector<Vec3> fresh = play(false), afterOthers = play(true);
    ASSERT_EQ(fresh.size(), afterOthers.size());
    for (size_t i = 0; i < fresh.size(); ++i)
        ASSERT_TRUE(fresh[i].x == afterOthers[i].x && fresh[i].y == afterOthers[i].y) << "step " << i;
}

} // namespace
