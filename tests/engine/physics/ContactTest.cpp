// Contact and trigger notices: order, kinds, who hears them, and objects going away mid-contact.
#include <algorithm>

#include "PhysicsFixture.h"
#include "engine/physics/Physics2D.h"

using namespace engine;

using ContactTest = PhysicsTest;

namespace {
// "runner:CollisionStay:floor" -> "CollisionStay"
std::vector<std::string> Kinds(const std::vector<std::string>& lines) {
    std::vector<std::string> out;
    for (auto& l : lines) {
        auto a = l.find(':'), b = l.rfind(':');
        out.push_back(l.substr(a + 1, b - a - 1));
    }
    return out;
}
} // namespace

TEST_F(ContactTest, SolidContactEntersThenStaysEveryStepThenExitsOnce) {
    auto& floor = Box("floor", {0, 0}, {10, 1});
    auto& runner = Box("runner", {0, 1.5f});
    auto& rb = Body(runner);
    Record(floor);
    Record(runner);
    rb.SetVelocity({0, -5});
    Steps(10);
    auto seen = Kinds(Only("runner:"));
    ASSERT_FALSE(seen.empty());
    EXPECT_EQ(seen.front(), "CollisionEnter");
    EXPECT_EQ(std::count(seen.begin(), seen.end(), "CollisionEnter"), 1);
    // Each step after the enter brings exactly one stay to each side.
    size_t stays = Only("runner:CollisionStay").size();
    Steps(4);
    EXPECT_EQ(Only("runner:CollisionStay").size(), stays + 4);
    EXPECT_EQ(Only("floor:CollisionStay").size(), Only("runner:CollisionStay").size());
    EXPECT_EQ(Only("floor:CollisionEnter:runner").size(), 1u);

    // Lifting the runner away ends the contact on the next step, for both sides.
    rb.SetVelocity({0, 0});
    runner.transform().SetPosition({0, 6, 0});
    Steps(1);
    EXPECT_EQ(Kinds(Only("runner:")).back(), "CollisionExit");
    EXPECT_EQ(Only("CollisionExit").size(), 2u);
    size_t total = log.size();
    Steps(3);
    EXPECT_EQ(log.size(), total) << "no notices once the pair has parted";
}

TEST_F(ContactTest, GrowingOrMovingAColliderOnItsBodyKeepsItsContacts) {
    // A runner growing into a giant inside a zone and on a floor stays in touch with both throughout.
    auto& zone = Box("zone", {0, 0}, {20, 20});
    zone.GetComponent<BoxCollider2D>()->SetIsTrigger(true);
    Box("floor", {0, -1}, {10, 1});
    auto& runner = Box("runner", {0, 0.0f});
    auto& rb = Body(runner);
    auto& feet = GameObject::Create("feet", &runner.transform());
    feet.AddComponent<BoxCollider2D>(Vec2{0.5f, 0.5f}, Vec2{0, 0}, true);
    Record(runner);
    Steps(2);
    ASSERT_EQ(Only("runner:TriggerEnter:zone").size(), 2u) << "the body and the feet";
    ASSERT_EQ(Only("runner:CollisionEnter:floor").size(), 1u);
    for (int i = 1; i <= 10; ++i) {
        runner.transform().SetLocalScale({1 + 0.1f * static_cast<float>(i), 1, 1});
        feet.transform().SetLocalPosition({0.01f * static_cast<float>(i), 0, 0});
        Steps(1);
    }
    EXPECT_EQ(Only("Exit").size(), 0u);
    EXPECT_EQ(Only("Enter").size(), 3u);
    EXPECT_EQ(Only("runner:CollisionStay:floor").size(), 11u);
    EXPECT_NE(Physics2D::OverlapCircle({0.95f, 0}, 0.01f, LayerMask::GetMask({"Default"})), nullptr);
    EXPECT_EQ(Physics2D::OverlapCircle({0.95f, 0}, 0.01f), runner.GetComponent<Collider2D>())
        << "the body's shape grew";
    EXPECT_EQ(rb.mass(), 1.0f);
}

TEST_F(ContactTest, TriggersGiveTriggerNoticesAndDoNotStopBodies) {
    auto& zone = Box("zone", {0, 0}, {2, 2});
    zone.GetComponent<BoxCollider2D>()->SetIsTrigger(true);
    auto& runner = Box("runner", {-3, 0});
    auto& rb = Body(runner);
    Record(zone);
    Record(runner);
    rb.SetVelocity({50, 0});
    Steps(10); // a unit a step: through the zone and out the far side
    EXPECT_GT(runner.transform().position().x, 2.0f) << "a trigger must not block";
    EXPECT_EQ(Kinds(Only("runner:")).front(), "TriggerEnter");
    EXPECT_EQ(Only("zone:TriggerEnter:runner").size(), 1u);
    EXPECT_EQ(Only("runner:TriggerExit:zone").size(), 1u);
    EXPECT_TRUE(Only("Collision").empty());
}

TEST_F(ContactTest, TriggerStaysWhileInside) {
    auto& zone = Box("zone", {0, 0}, {4, 4});
    zone.GetComponent<BoxCollider2D>()->SetIsTrigger(true);
    auto& runner = Box("runner", {0, 0});
    Body(runner);
    Record(zone);
    Steps(5);
    EXPECT_EQ(Kinds(Only("zone:")), (std::vector<std::string>{"TriggerEnter", "TriggerStay", "TriggerStay",
                                                              "TriggerStay", "TriggerStay"}));
}

TEST_F(ContactTest, NormalPointsFromTheOtherColliderTowardTheReceiver) {
    auto& floor = Box("floor", {0, 0}, {10, 1});
    auto& runner = Box("runner", {0, 1.2f});
    auto& rb = Body(runner);
    auto& onRunner = Record(runner);
    auto& onFloor = Record(floor);
    rb.SetVelocity({0, -5});
    Steps(5);
    ASSERT_GT(onRunner.lastEnter.contactCount, 0);
    EXPECT_NEAR(onRunner.lastEnter.GetContact(0).normal.y, 1.0f, 1e-3f);
    EXPECT_NEAR(onFloor.lastEnter.GetContact(0).normal.y, -1.0f, 1e-3f);
    EXPECT_EQ(onFloor.lastEnter.rigidbody, &rb);
    EXPECT_EQ(onRunner.lastEnter.rigidbody, nullptr) << "the floor stands on a static body of its own";
    EXPECT_EQ(onRunner.lastEnter.collider, floor.GetComponent<Collider2D>());
    EXPECT_EQ(onRunner.lastEnter.otherCollider, runner.GetComponent<Collider2D>());
    EXPECT_NEAR(onRunner.lastEnter.GetContact(0).point.y, 0.5f, 0.05f);
}

TEST_F(ContactTest, ChildColliderSpeaksForItsBodysObjectToo) {
    auto& floor = Box("floor", {0, 0}, {10, 1});
    auto& runner = GameObject::Create("runner");
    runner.transform().SetPosition({0, 2, 0});
    auto& rb = Body(runner);
    auto& feet = GameObject::Create("feet", &runner.transform());
    feet.transform().SetLocalPosition({0, -0.5f, 0});
    auto& feetBox = feet.AddComponent<BoxCollider2D>(Vec2{1, 0.2f});
    Record(runner);
    Record(feet);
    Record(floor);
    EXPECT_EQ(feetBox.attachedRigidbody(), &rb);
    rb.SetVelocity({0, -10});
    Steps(8);
    EXPECT_EQ(Only("feet:CollisionEnter:floor").size(), 1u);
    EXPECT_EQ(Only("runner:CollisionEnter:floor").size(), 1u);
    // The floor meets the child collider, whose object is "feet"; the body is the runner's.
    EXPECT_EQ(Only("floor:CollisionEnter:feet").size(), 1u);
    // The child rides on the body: its object moved with the runner.
    EXPECT_NEAR(feet.transform().position().y, runner.transform().position().y - 0.5f, 1e-4f);
}

TEST_F(ContactTest, DeactivatingAnObjectEndsItsContacts) {
    auto& zone = Box("zone", {0, 0}, {4, 4});
    zone.GetComponent<BoxCollider2D>()->SetIsTrigger(true);
    auto& runner = Box("runner", {0, 0});
    Body(runner);
    Record(zone);
    Record(runner);
    Steps(2);
    runner.SetActive(false);
    Steps(1);
    EXPECT_EQ(Only("zone:TriggerExit:runner").size(), 1u);
    // The deactivated side still learns its contact ended.
    EXPECT_EQ(Only("runner:TriggerExit:zone").size(), 1u);
    size_t total = log.size();
    Steps(3);
    EXPECT_EQ(log.size(), total);

    // Back on, it enters again.
    runner.SetActive(true);
    Steps(1);
    EXPECT_EQ(Only("zone:TriggerEnter:runner").size(), 2u);
}

TEST_F(ContactTest, HandlerMayDestroyOrDeactivateTheOtherDuringDelivery) {
    struct Case {
        const char* name;
        std::function<void(GameObject&)> act;
        bool runnerSurvives; // still an object after the frame
        bool thornHearsExit; // the contact ends while both colliders live
    };
    const Case cases[] = {
        {"Destroy", [](GameObject& go) { Destroy(&go); }, false, false},
        {"DestroyImmediate", [](GameObject& go) { DestroyImmediate(&go); }, false, false},
        {"SetActive(false)", [](GameObject& go) { go.SetActive(false); }, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        NewPhysicsWorld();
        log.clear();
        // The runner starts inside a thorn and a coin: both pairs begin in the same step.
        auto& thorn = Box("thorn", {0, 0}, {2, 2});
        auto& coin = Box("coin", {0, 0}, {2, 2});
        coin.GetComponent<Collider2D>()->SetIsTrigger(true);
        auto& runner = Box("runner", {0, 0});
        Body(runner);
        Recorder& hit = Record(thorn);
        Record(coin);
        Record(runner);
        Ref<GameObject> victim(&runner);
        hit.onCollisionEnter = [&c](const Collision2D& col) { c.act(*col.gameObject); };
        Steps(1);
        EXPECT_EQ(Only("thorn:CollisionEnter:runner").size(), 1u);
        EXPECT_EQ(static_cast<bool>(victim), c.runnerSurvives);
        Steps(3);
        EXPECT_EQ(Only("thorn:CollisionExit:runner").size(), c.thornHearsExit ? 1u : 0u);
        EXPECT_TRUE(Only("Stay").empty()) << "no pair with the runner lasts past its removal";
        EXPECT_EQ(PhysicsWorld::Instance().TouchingCount(), 0u);
    }
}

TEST_F(ContactTest, PairsEndedByAStayHandlerGetNoFurtherNotices) {
    auto& zone = Box("zone", {0, 0}, {4, 4});
    zone.GetComponent<BoxCollider2D>()->SetIsTrigger(true);
    auto& a = Box("a", {0, 0});
    auto& b = Box("b", {0.5f, 0});
    Body(a);
    Body(b);
    Record(a);
    Record(b);
    Recorder& onZone = Record(zone);
    Ref<GameObject> victim(&a);
    // The first stay the zone hears removes "a" at once, in the middle of the stay walk.
    onZone.onStay = [&victim] {
        if (victim) DestroyImmediate(victim.Get());
    };
    Steps(4);
    EXPECT_FALSE(victim);
    EXPECT_LE(Only("a:TriggerStay").size(), 1u);
    EXPECT_TRUE(Only("zone:TriggerExit:a").empty()) << "a destroyed collider is not handed to anyone";
    EXPECT_GE(Only("b:TriggerStay").size(), 2u) << "the other pairs keep their notices";
}

namespace {
// Hears solid stays only, and counts them.
class SolidStayCounter : public Component {
public:
    void OnCollisionStay2D(const Collision2D&) override { ++stays; }
    int stays = 0;
};
// Hears enters only: its stay hooks are the empty ones.
class EnterOnly : public Component {
public:
    void OnCollisionEnter2D(const Collision2D&) override {}
    void OnTriggerEnter2D(Collider2D&) override {}
};
} // namespace

// Stay notices go only to the components that take them, but they still reach a listener on either
// side of the pair, on the body's object of a child collider, and one added while the pair touches.
TEST_F(ContactTest, StaysReachEveryListenerWhereverItSits) {
    enum class Where { Runner, Floor, BodyOfChildCollider, AddedLaterToFloor };
    for (Where where : {Where::Runner, Where::Floor, Where::BodyOfChildCollider, Where::AddedLaterToFloor}) {
        SCOPED_TRACE(static_cast<int>(where));
        NewPhysicsWorld();
        auto& floor = Box("floor", {0, 0}, {10, 1});
        floor.AddComponent<EnterOnly>();
        auto& runner = GameObject::Create("runner");
        runner.transform().SetPosition({0, 1.5f, 0});
        auto& rb = Body(runner);
        runner.AddComponent<EnterOnly>();
        if (where == Where::BodyOfChildCollider) {
            auto& feet = GameObject::Create("feet", &runner.transform());
            feet.AddComponent<BoxCollider2D>(Vec2{1, 1});
            feet.AddComponent<EnterOnly>();
        } else {
            runner.AddComponent<BoxCollider2D>(Vec2{1, 1});
        }
        GameObject& host = where == Where::Floor || where == Where::AddedLaterToFloor ? floor : runner;
        SolidStayCounter* counter =
            where == Where::AddedLaterToFloor ? nullptr : &host.AddComponent<SolidStayCounter>();
        rb.SetVelocity({0, -5});
        Steps(10);
        ASSERT_EQ(PhysicsWorld::Instance().TouchingCount(), 1u);
        if (!counter) counter = &host.AddComponent<SolidStayCounter>();
        int before = counter->stays;
        Steps(4);
        EXPECT_EQ(counter->stays, before + 4) << "one stay a step";
    }
}

// A component that takes solid stays only keeps getting them while it also sits in a trigger, whose
// stays it leaves to the empty hook.
TEST_F(ContactTest, EmptyTriggerStayDoesNotSilenceSolidStays) {
    auto& floor = Box("floor", {0, 0}, {10, 1});
    auto& zone = Box("zone", {0, 1.5f}, {4, 4});
    zone.GetComponent<BoxCollider2D>()->SetIsTrigger(true);
    zone.AddComponent<EnterOnly>();
    floor.AddComponent<EnterOnly>();
    auto& runner = Box("runner", {0, 1.5f});
    Body(runner).SetVelocity({0, -5});
    auto& counter = runner.AddComponent<SolidStayCounter>();
    Steps(10);
    ASSERT_EQ(PhysicsWorld::Instance().TouchingCount(), 2u) << "on the floor and inside the zone";
    int before = counter.stays;
    Steps(4);
    EXPECT_EQ(counter.stays, before + 4);
}
