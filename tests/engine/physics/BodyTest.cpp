// Bodies: impulses and mass, kinematic bodies, Transform write-through, activation, copies and the
// hand-over of colliders between bodies.
#include <box2d/box2d.h>

#include "PhysicsFixture.h"
#include "engine/physics/Physics2D.h"
#include "engine/physics/detail/BodyProxy.h"
#include "engine/tween/TransformTweens.h"

using namespace engine;

using BodyTest = PhysicsTest;

TEST_F(BodyTest, ImpulseChangesVelocityByImpulseOverMass) {
    struct Case {
        float mass;
        Vec2 size; // the collider's size must not change the mass
        Vec2 start, impulse;
    };
    const Case cases[] = {
        {1, {1, 1}, {0, 0}, {3, 0}},
        {2, {1, 1}, {0, -4}, {0, 10}},
        {0.5f, {3, 2}, {1, 1}, {-1, 2}},
    };
    for (const Case& c : cases) {
        auto& go = Box("runner", {0, 0}, c.size);
        auto& rb = Body(go);
        rb.SetMass(c.mass);
        rb.SetVelocity(c.start);
        rb.AddForce(c.impulse, ForceMode2D::Impulse);
        // No step runs between the push and the read, so the impulse has to act at once. For mass
        // 2, start -4 and impulse 10 the new speed is -4 + 10 / 2 = 1, whatever the collider's
        // size.
        Vec2 want = c.start + c.impulse / c.mass;
        EXPECT_NEAR(rb.velocity().x, want.x, 1e-4f) << c.mass;
        EXPECT_NEAR(rb.velocity().y, want.y, 1e-4f) << c.mass;
        DestroyImmediate(&go);
    }
}

TEST_F(BodyTest, ForceActsOverOneStepAndBadMassIsRefused) {
    auto& go = Box("runner", {0, 0});
    auto& rb = Body(go);
    rb.SetMass(2);
    rb.AddForce({10, 0});
    Steps(1);
    EXPECT_NEAR(rb.velocity().x, 10.0f / 2 * 0.02f, 1e-4f);
    LogCapture capture;
    rb.SetMass(0);
    rb.SetMass(-1);
    EXPECT_EQ(rb.mass(), 2.0f);
    EXPECT_TRUE(capture.Contains("refused", LogLevel::Warning));
}

TEST_F(BodyTest, KinematicBodyIsNotPushedAndStillReportsContacts) {
    auto& wall = Box("wall", {2, 0});
    auto& kin = Body(wall, RigidbodyType2D::Kinematic);
    auto& ball = Box("ball", {0, 0});
    auto& rb = Body(ball);
    Record(wall);
    rb.SetMass(100);
    rb.SetVelocity({20, 0});
    Steps(10);
    EXPECT_EQ(wall.transform().position().x, 2.0f);
    // Both boxes are 1 wide, so the faces meet when the ball's centre is at 1. At 0.4 a step it
    // gets there within three steps; the 0.02 is slack for overlap.
    EXPECT_LT(ball.transform().position().x, 1.0f + 0.02f) << "the heavy ball is stopped by the wall";
    EXPECT_EQ(Only("wall:CollisionEnter:ball").size(), 1u);
    kin.AddForce({100, 0}, ForceMode2D::Impulse);
    EXPECT_EQ(kin.velocity().x, 0.0f) << "kinematic bodies ignore impulses";

    // A kinematic body moves by its own velocity and hands the pose back to its Transform.
    kin.SetVelocity({0, 5});
    Steps(10);
    EXPECT_NEAR(wall.transform().position().y, 1.0f, 1e-3f);
}

TEST_F(BodyTest, BodyTypeSwitchesAtRunTime) {
    auto& go = Box("runner", {0, 0});
    auto& rb = Body(go);
    rb.SetMass(4);
    rb.SetBodyType(RigidbodyType2D::Kinematic);
    EXPECT_TRUE(rb.isKinematic());
    rb.SetVelocity({});
    rb.AddForce({8, 0}, ForceMode2D::Impulse);
    EXPECT_EQ(rb.velocity().x, 0.0f);
    rb.SetBodyType(RigidbodyType2D::Dynamic);
    rb.AddForce({8, 0}, ForceMode2D::Impulse);
    // Box2D recomputes a body's mass from its fixtures when the type changes, so the set mass must
    // outlast that: 8 / 4 = 2.
    EXPECT_NEAR(rb.velocity().x, 2.0f, 1e-4f) << "the set mass survives the switch";
}

TEST_F(BodyTest, MovingTheTransformWritesThroughToTheBody) {
    auto& ground = Box("ground", {0, 0}, {2, 1});
    // Looks down from (5, 5) to (5, -5), asking the world afresh at each call. At the origin the
    // ground spans x from -1 to 1 and is missed; at x = 5 its top is hit at 0.5.
    auto ray = [] { return Physics2D::Raycast({5, 5}, {0, -1}, 10); };
    EXPECT_FALSE(ray());
    ground.transform().SetPosition({5, 0, 0});
    Steps(1);
    ASSERT_TRUE(ray());
    EXPECT_NEAR(ray().point.y, 0.5f, 1e-4f);

    // Without waiting for a step.
    ground.transform().SetPosition({0, 0, 0});
    PhysicsWorld::Instance().SyncTransforms();
    EXPECT_FALSE(ray());

    // A tween moves it too, and so does moving a parent.
    DOMove(ground.transform(), {5, 2, 0}, 0.2f);
    Steps(15);
    ASSERT_TRUE(ray());
    EXPECT_NEAR(ray().point.y, 2.5f, 1e-4f);
    auto& stage = GameObject::Create("stage");
    // Joining the stage keeps the ground's world pose, so lowering the stage by 2 then brings the
    // top from 2.5 to 0.5.
    ground.transform().SetParent(&stage.transform());
    stage.transform().SetPosition({0, -2, 0});
    Steps(1);
    EXPECT_NEAR(ray().point.y, 0.5f, 1e-4f);
}

TEST_F(BodyTest, DynamicBodyMovesItsTransformAndKeepsGameDisplacement) {
    auto& go = Box("runner", {0, 0});
    auto& rb = Body(go);
    rb.SetVelocity({1, 0});
    Steps(50);
    EXPECT_NEAR(go.transform().position().x, 1.0f, 1e-3f);
    // A runner is displaced by the game and keeps its velocity across the teleport.
    go.transform().SetPosition({0, 3, 0});
    Steps(1);
    // One step at speed 1 from the new place gives 0.02. A body that ignored the teleport would
    // carry the object on to 1.02.
    EXPECT_NEAR(go.transform().position().x, 0.02f, 1e-3f);
    EXPECT_NEAR(go.transform().position().y, 3.0f, 1e-3f);
    EXPECT_NEAR(rb.velocity().x, 1.0f, 1e-4f);
}

TEST_F(BodyTest, BodyFollowsActivation) {
    auto& go = Box("runner", {0, 0});
    auto& rb = Body(go);
    rb.SetVelocity({1, 0});
    Steps(5);
    go.SetActive(false);
    EXPECT_FALSE(Physics2D::OverlapCircle({0, 0}, 1));
    go.transform().SetPosition({10, 0, 0});
    Steps(5);
    EXPECT_EQ(go.transform().position().x, 10.0f) << "an inactive body does not move";
    go.SetActive(true);
    // No step has run since the switch, so activation itself has to place the body at the
    // Transform's pose.
    EXPECT_NE(Physics2D::OverlapCircle({10, 0}, 0.1f), nullptr) << "it comes back where its Transform is";
    EXPECT_EQ(rb.velocity().x, 0.0f) << "and at rest";
}

TEST_F(BodyTest, CopyGetsABodyOfItsOwn) {
    auto& original = Box("runner", {0, 0});
    Body(original).SetMass(3);
    auto& copy = Instantiate(original);
    auto* copyBody = copy.GetComponent<Rigidbody2D>();
    ASSERT_NE(copyBody, nullptr);
    EXPECT_NE(copyBody, original.GetComponent<Rigidbody2D>());
    EXPECT_EQ(copyBody->mass(), 3.0f);
    EXPECT_EQ(PhysicsWorld::Instance().BodyCount(), 2u);
    copy.transform().SetPosition({5, 0, 0});
    // Impulse 3 on mass 3 gives speed 1, so the step shifts the copy by only 0.02 and the query at
    // x = 5 still finds it. On a shared body the original would have gained speed too.
    copyBody->AddForce({3, 0}, ForceMode2D::Impulse);
    Steps(1);
    EXPECT_EQ(original.GetComponent<Rigidbody2D>()->velocity().x, 0.0f);
    EXPECT_EQ(copy.GetComponent<Collider2D>()->attachedRigidbody(), copyBody);
    EXPECT_NE(Physics2D::OverlapCircle({5, 0}, 0.1f), nullptr);
    EXPECT_NE(Physics2D::OverlapCircle({0, 0}, 0.1f), nullptr);
}

TEST_F(BodyTest, CollidersMoveBetweenBodies) {
    // Collider first: it stands alone until a body arrives, then joins it.
    auto& go = Box("runner", {0, 0});
    auto* box = go.GetComponent<BoxCollider2D>();
    EXPECT_EQ(box->attachedRigidbody(), nullptr);
    // No Rigidbody2D exists yet: the one body counted is the static one under the lone collider.
    // Adding a Rigidbody2D must replace it, so the count stays 1.
    EXPECT_EQ(PhysicsWorld::Instance().BodyCount(), 1u);
    auto& rb = Body(go);
    EXPECT_EQ(box->attachedRigidbody(), &rb);
    EXPECT_EQ(PhysicsWorld::Instance().BodyCount(), 1u);

    // A reparented collider joins the body above it at the next step.
    auto& loose = Box("loose", {3, 0});
    loose.transform().SetParent(&go.transform());
    Steps(1);
    EXPECT_EQ(loose.GetComponent<Collider2D>()->attachedRigidbody(), &rb);
    rb.SetVelocity({0, 1});
    Steps(50);
    EXPECT_NEAR(loose.transform().position().y, 1.0f, 1e-3f);

    // Without the body the colliders stand on static bodies of their own and can still be found.
    DestroyImmediate(&rb);
    EXPECT_EQ(box->attachedRigidbody(), nullptr);
    EXPECT_EQ(PhysicsWorld::Instance().BodyCount(), 2u);
    EXPECT_NE(Physics2D::OverlapCircle({3, 1}, 0.1f), nullptr);
    // The runner is at (0, 1), so a width of 4 reaches x = 2, where the old one ended at 0.5. The
    // loose box starts at 2.5 and cannot be what the query finds.
    box->SetSize({4, 4});
    EXPECT_NE(Physics2D::OverlapCircle({1.8f, 1}, 0.1f), nullptr) << "a new size rebuilds the shape";
}

TEST_F(BodyTest, ReparentIsNoticedWhateverTheParentsHistory) {
    // A transform's change count sums its ancestors' counts, so moving under a parent that moved fewer
    // times can leave the sum where it was; the move between bodies must still be seen.
    auto& a = GameObject::Create("a");
    auto& b = GameObject::Create("b");
    b.transform().SetPosition({5, 0, 0});
    auto& rbA = Body(a, RigidbodyType2D::Kinematic);
    auto& rbB = Body(b, RigidbodyType2D::Kinematic);
    auto& child = GameObject::Create("child", &a.transform());
    auto& box = child.AddComponent<BoxCollider2D>(Vec2{1, 1});
    auto& rider = GameObject::Create("rider", &a.transform());
    auto& riderBody = Body(rider, RigidbodyType2D::Kinematic);
    // A reparent with world pose kept touches the child three times, one without it once.
    while (a.transform().Version() < b.transform().Version() + 3)
        a.transform().SetPosition({0, 0, 0});
    Steps(1);
    ASSERT_EQ(box.attachedRigidbody(), &rbA);
    // The counts can cancel here. With b at 1, a at 4 and the child's own at n, the sum is n + 4
    // before the move and (n + 3) + 1 after it.
    child.transform().SetParent(&b.transform());
    Steps(1);
    EXPECT_EQ(box.attachedRigidbody(), &rbB);
    rbB.SetVelocity({0, 50}); // one unit up in a step: the shape rides on b's body, not a's
    Steps(1);
    rbB.SetVelocity({0, 0});
    // The child kept its world pose at the origin and then rose by 1 with b, so it spans y from
    // 0.5 to 1.5.
    EXPECT_TRUE(box.OverlapPoint({0, 1.2f}));
    EXPECT_FALSE(box.OverlapPoint({0, -0.2f}));

    // Either count may be ahead by now. The two loops raise whichever lags until a's is exactly
    // one above b's, which the single touch of the next reparent makes up for.
    while (a.transform().Version() > b.transform().Version() + 1)
        b.transform().SetPosition({5, 0, 0});
    while (a.transform().Version() < b.transform().Version() + 1)
        a.transform().SetPosition({0, 0, 0});
    Steps(1);
    // Passing false keeps the local pose, so the rider jumps to x = 5 with its new parent. It has
    // a body of its own, so this checks the pose and not a collider's attachment.
    rider.transform().SetParent(&b.transform(), false);
    Steps(1);
    EXPECT_NEAR(riderBody.position().x, 5.0f, 1e-4f) << "the body follows its object to the new parent";
}

TEST_F(BodyTest, ScaleAndOffsetShapeTheCollider) {
    auto& go = GameObject::Create("thorn");
    go.transform().SetPosition({0, 0, 0});
    go.transform().SetLocalScale({2, 2, 1});
    // Scale applies to size and offset alike: the centre lies at 2 * 1 = 2 and the half width is
    // 1, so the box spans x from 1 to 3. At scale 1 it spans 0.5 to 1.5, which frees the point at
    // 2.9.
    go.AddComponent<BoxCollider2D>(Vec2{1, 1}, Vec2{1, 0});
    EXPECT_NE(Physics2D::OverlapCircle({2.9f, 0}, 0.05f), nullptr);
    EXPECT_EQ(Physics2D::OverlapCircle({0.9f, 0}, 0.05f), nullptr);
    go.transform().SetLocalScale({1, 1, 1});
    Steps(1);
    EXPECT_EQ(Physics2D::OverlapCircle({2.9f, 0}, 0.05f), nullptr);
    auto& circle = GameObject::Create("coin");
    circle.transform().SetPosition({0, 5, 0});
    circle.AddComponent<CircleCollider2D>(0.5f);
    EXPECT_NE(Physics2D::OverlapCircle({0.45f, 5}, 0.01f), nullptr);
    // The point is 0.4 off on both axes, about 0.57 from the centre: outside the radius of 0.5 but
    // inside a square of that half width.
    EXPECT_EQ(Physics2D::OverlapCircle({0.4f, 5.4f}, 0.01f), nullptr) << "a circle, not its box";
}

TEST_F(BodyTest, ContinuousCollisionStopsFastBodiesAtThinFloors) {
    for (bool continuous : {false, true}) {
        SCOPED_TRACE(continuous);
        NewPhysicsWorld();
        EXPECT_FALSE(PhysicsWorld::Instance().continuousPhysics()) << "discrete after a reset";
        PhysicsWorld::Instance().SetContinuousPhysics(continuous);
        Box("floor", {0, 0}, {10, 0.1f});
        auto& bullet = Box("bullet", {0, 3}, {0.2f, 0.2f});
        Body(bullet).SetVelocity({0, -200}); // 4 units a step
        // Discrete stepping looks for overlap only where a step ends, so a move much longer than
        // the floor's 0.1 can pass it unseen. Continuous collision sweeps the path between and
        // stops the bullet above the floor.
        Steps(3);
        EXPECT_EQ(bullet.transform().position().y > 0, continuous);
    }
}
