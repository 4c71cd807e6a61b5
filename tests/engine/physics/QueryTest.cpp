// Ray casts and circle overlaps: nearest hit, masks, buffer caps and degenerate arguments.
#include "PhysicsFixture.h"
#include "engine/physics/Physics2D.h"

#include <limits>

using namespace engine;

using QueryTest = PhysicsTest;

TEST_F(QueryTest, RaycastFindsTheNearestColliderOnTheMask) {
    // The ground's top face is at y = -2 + 0.5 = -1.5 and the thorn sits right on it, up to -0.5.
    // The same ray would meet the thorn first at distance 2.5, so only the mask lets it reach the
    // ground at 3.5.
    auto& ground = Box("ground", {0, -2}, {10, 1}, "Ground");
    Box("thorn", {0, -1}, {1, 1}, "Thorn");
    Box("far", {0, -6}, {10, 1}, "Ground");
    int groundMask = LayerMask::GetMask({"Ground"});

    auto hit = Physics2D::Raycast({0, 2}, {0, -1}, 10, groundMask);
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit.collider, ground.GetComponent<Collider2D>()) << "the thorn is on another layer";
    EXPECT_NEAR(hit.point.y, -1.5f, 1e-4f);
    EXPECT_NEAR(hit.distance, 3.5f, 1e-4f);
    // The fraction is the distance over the ray's full length: 3.5 / 10 = 0.35.
    EXPECT_NEAR(hit.fraction, 0.35f, 1e-4f);
    EXPECT_NEAR(hit.normal.y, 1.0f, 1e-4f);

    auto any = Physics2D::Raycast({0, 2}, {0, -1}, 10, LayerMask::GetMask({"Ground", "Thorn"}));
    ASSERT_TRUE(any);
    EXPECT_EQ(any.collider->gameObject().name(), "thorn");

    // Too short to reach, and a direction that is not a unit vector still measures in world units.
    EXPECT_FALSE(Physics2D::Raycast({0, 2}, {0, -1}, 3.4f, groundMask));
    // The direction is five units long, yet the distance stays 3.5. Left unscaled, the ray would
    // run 50 units and the measure would come out as 0.7.
    EXPECT_NEAR(Physics2D::Raycast({0, 2}, {0, -5}, 10, groundMask).distance, 3.5f, 1e-4f);
}

TEST_F(QueryTest, RaycastFromInsideAColliderHitsItAtTheOrigin) {
    auto& ground = Box("ground", {0, 0}, {4, 4}, "Ground");
    // The origin is inside the box, which spans -2 to 2, so there is no entry face to take a
    // normal from. The hit reports distance zero and a normal pointing back against the ray, here
    // (-1, 0).
    auto hit = Physics2D::Raycast({0.5f, 0.5f}, {1, 0}, 5, LayerMask::GetMask({"Ground"}));
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit.collider, ground.GetComponent<Collider2D>());
    EXPECT_EQ(hit.distance, 0.0f);
    EXPECT_NEAR(hit.normal.x, -1.0f, 1e-6f);
}

TEST_F(QueryTest, DegenerateArgumentsFindNothing) {
    Box("ground", {0, 0}, {4, 4});
    Collider2D* found[4] = {};
    // Each value serves as both ray length and circle radius. The ray points at the box and the
    // circle's centre is inside it, so only the degenerate size can account for the empty result.
    for (float d : {0.0f, -1.0f}) {
        EXPECT_FALSE(Physics2D::Raycast({0, 5}, {0, -1}, d)) << d;
        EXPECT_EQ(Physics2D::OverlapCircleNonAlloc({0, 0}, d, found, 4), 0) << d;
    }
    EXPECT_FALSE(Physics2D::Raycast({0, 5}, {0, 0}, 10));
    // Box2D aborts on a ray with no length or a broken direction; these must come back empty instead.
    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    for (Vec2 dir : {Vec2{inf, 0}, Vec2{0, -inf}, Vec2{nan, 1}}) {
        EXPECT_FALSE(Physics2D::Raycast({0, 5}, dir, 10)) << dir.x << "," << dir.y;
        // Starting inside the box matters because a valid ray there hits at distance zero, so the
        // bad direction has to be turned down before that case is answered.
        EXPECT_FALSE(Physics2D::Raycast({0, 0}, dir, 10)) << "from inside, " << dir.x << "," << dir.y;
    }
    EXPECT_FALSE(Physics2D::Raycast({1000, 5}, {0, -1}, 1e-5f)) << "rounds to no length at all";
    EXPECT_FALSE(Physics2D::Raycast({0, 5}, {0, nan}, 10));
    // A long but finite direction is still a direction.
    EXPECT_TRUE(Physics2D::Raycast({0, 5}, {0, -3e38f}, 10));
    EXPECT_EQ(Physics2D::OverlapCircleNonAlloc({0, 0}, 1, found, 0), 0);
    EXPECT_EQ(Physics2D::OverlapCircleNonAlloc({0, 0}, 1, nullptr, 4), 0);
    // The array was passed with a bad radius and with a capacity of zero. A slot that is still
    // null shows that none of those calls wrote to it.
    EXPECT_EQ(found[0], nullptr);
}

TEST_F(QueryTest, OverlapCircleFillsAtMostTheBufferAndHonoursTheMask) {
    // The thorns stand at x = 0, 0.5, 1, 1.5 and 2, each 0.4 wide. All five are within 3 units of
    // (1, 0), so a buffer of three has to cut the result short.
    for (int i = 0; i < 5; ++i)
        Box("thorn" + std::to_string(i), {i * 0.5f, 0}, {0.4f, 0.4f}, "Thorn");
    Box("deadzone", {0, 0}, {0.4f, 0.4f}, "DeadZone");
    Box("outside", {0, 5}, {0.4f, 0.4f}, "Thorn");
    Collider2D* buffer[4] = {};
    // This made-up address is only compared, never dereferenced. It fills the slot just past the
    // capacity of three passed below, where an overrun would replace it.
    Collider2D* sentinel = reinterpret_cast<Collider2D*>(0x1);
    Collider2D* three[3 + 1] = {nullptr, nullptr, nullptr, sentinel};
    int thorn = LayerMask::GetMask({"Thorn"});

    EXPECT_EQ(Physics2D::OverlapCircleNonAlloc({1, 0}, 3, three, 3, thorn), 3);
    EXPECT_EQ(three[3], sentinel) << "wrote past the caller's buffer";
    // The dead zone covers the same square as the first thorn, so the mask alone brings the count
    // down to one.
    EXPECT_EQ(Physics2D::OverlapCircleNonAlloc({1, 0}, 3, buffer, 4, LayerMask::GetMask({"DeadZone"})), 1);
    EXPECT_EQ(buffer[0]->gameObject().name(), "deadzone");
    // The circle has to reach the shape, not only its bounding box.
    EXPECT_EQ(Physics2D::OverlapCircleNonAlloc({0.8f, 0.8f}, 0.3f, buffer, 4, thorn), 0);
    // The nearest points of the thorns at x = 0.5 and 1 are about 0.61 and 0.6 away, inside the
    // radius of 0.7. Those at x = 0 and 1.5 are about 0.85 and 0.78 away, though the circle's
    // bounding box overlaps them; comparing boxes alone would count four.
    EXPECT_EQ(Physics2D::OverlapCircleNonAlloc({0.8f, 0.8f}, 0.7f, buffer, 4, thorn), 2);
    EXPECT_NE(Physics2D::OverlapCircle({0, 5}, 0.1f, thorn), nullptr);
}

TEST_F(QueryTest, TriggersAreFoundUnlessSwitchedOffAndInactiveCollidersNever) {
    auto& zone = Box("zone", {0, 0}, {2, 2});
    zone.GetComponent<Collider2D>()->SetIsTrigger(true);
    EXPECT_TRUE(Physics2D::Raycast({0, 5}, {0, -1}, 10));
    EXPECT_NE(Physics2D::OverlapCircle({0, 0}, 0.5f), nullptr);
    // The switch belongs to the whole physics world, not to one query. It is turned back on below
    // so that the later misses can come only from the inactive object.
    PhysicsWorld::Instance().SetQueriesHitTriggers(false);
    EXPECT_FALSE(Physics2D::Raycast({0, 5}, {0, -1}, 10));
    EXPECT_EQ(Physics2D::OverlapCircle({0, 0}, 0.5f), nullptr);
    PhysicsWorld::Instance().SetQueriesHitTriggers(true);

    zone.SetActive(false);
    EXPECT_FALSE(Physics2D::Raycast({0, 5}, {0, -1}, 10));
    EXPECT_EQ(Physics2D::OverlapCircle({0, 0}, 0.5f), nullptr);
    // Activating the object again must bring its collider back into queries without adding it
    // anew.
    zone.SetActive(true);
    EXPECT_NE(Physics2D::OverlapCircle({0, 0}, 0.5f), nullptr);
}

// The collider is on the child and the rigidbody on its parent, so the hit has to name the child's
// collider and the body it is attached to, not look for a body on the child itself.
TEST_F(QueryTest, QueriesReportTheBodyOfAChildCollider) {
    auto& runner = GameObject::Create("runner");
    auto& rb = Body(runner);
    auto& part = GameObject::Create("part", &runner.transform());
    part.transform().SetLocalPosition({2, 0, 0});
    part.AddComponent<BoxCollider2D>();
    auto hit = Physics2D::Raycast({2, 5}, {0, -1}, 10);
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit.collider->gameObject().name(), "part");
    EXPECT_EQ(hit.rigidbody, &rb);
    EXPECT_NEAR(hit.point.y, 0.5f, 1e-4f);
}
