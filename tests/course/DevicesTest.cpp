// Hazards, devices, triggers, coins and items against a stand-in runner body moved by the test, and the
// object pool's growth.
#include "core/GameConfigData.h"
#include "course/BaseItem.h"
#include "course/Coin.h"
#include "course/DeadZone.h"
#include "course/Map_Jump.h"
#include "course/Map_MovingWalker.h"
#include "course/Map_Thorn.h"
#include "course/NextGroundShowChecker.h"
#include "course/ObjectPool.h"
#include "course/ParticleEffect.h"
#include "course/TutorialCollider.h"
#include "engine/log/Log.h"
#include "tests/course/CourseFixture.h"

namespace course_test {
namespace {

// Puts a runner on one device at a time and checks what the device posts or does to the runner,
// then checks the object pool by itself. Device builds an object with a collider at the origin,
// and Touch makes a fresh contact by moving the runner away and back with physics steps in
// between. Events come back through the fixture's recorder, whose counts run on through a test, so
// later checks build on earlier ones. The pool tests use no contacts: they follow queue counts and
// the values carried by the copies.
class DevicesTest : public CourseTest {
protected:
    // A device object at the origin with a box collider.
    template <class T> T& Device(const char* name, engine::Vec2 size, bool trigger, const char* layer) {
        auto& go = engine::GameObject::Create(name);
        go.SetLayer(engine::LayerMask::NameToLayer(layer));
        // Added before the component, so a T that looks for its collider when it is added can find
        // it.
        go.AddComponent<engine::BoxCollider2D>(size, engine::Vec2{}, trigger);
        return go.AddComponent<T>();
    }
    // Steps physics with the runner away, then onto the device, so the contact begins.
    void Touch(TestRunner& runner, engine::Vec2 at = {0, 0}) {
        // Far outside the small boxes at the origin. These two frames end a contact still open
        // from an earlier touch; without them a runner already on the device would begin no new
        // one. A whole touch is four frames, about 0.07 s.
        runner.MoveTo({50, 50});
        Frames(2);
        runner.MoveTo(at);
        Frames(2);
    }
    // In the order posted and with repeats kept, so tests can tell one report from several.
    std::vector<int> DeadIds() const {
        std::vector<int> ids;
        for (auto& p : recorder->posted)
            if (p.type == EventType::DeadPlayer) ids.push_back(p.id);
        return ids;
    }
};

TEST_F(DevicesTest, ThornKillsOnContactButNotInSpawnNorWhileDeadUnlessContactBeginsAgain) {
    // A solid collider, not a trigger, so the thorn is tested through collision contacts.
    Device<Map_Thorn>("Thorn", {0.4f, 0.4f}, false, "Thorn");
    auto& runner = TestRunner::Create({50, 50}, 0);
    runner.state = PlayerState::Spawn;
    Touch(runner);
    EXPECT_TRUE(DeadIds().empty());
    runner.state = PlayerState::Move;
    Touch(runner);
    // Only asks for some report, since a living runner may be reported more than once during a
    // contact.
    ASSERT_FALSE(DeadIds().empty());
    EXPECT_EQ(DeadIds()[0], 0);
    // Nothing here turns the event into a death, so the test sets the state itself.
    runner.state = PlayerState::Dead;
    size_t before = DeadIds().size();
    Frames(5); // the contact lasts: a dead runner is not reported again
    EXPECT_EQ(DeadIds().size(), before);
    Touch(runner); // a new contact is
    // The start of a contact reports even a dead runner, and the frames that follow add nothing,
    // so the count grows by exactly one.
    EXPECT_EQ(DeadIds().size(), before + 1);
}

TEST_F(DevicesTest, DeadZoneKillsAnyRunnerButNotInSpawnAndNotWhileSwitchedOff) {
    auto& zone = Device<DeadZone>("DeadZone", {0.5f, 0.5f}, true, "DeadZone");
    auto& ai = TestRunner::Create({50, 50}, 42, false);
    ai.state = PlayerState::Spawn;
    Touch(ai);
    EXPECT_TRUE(DeadIds().empty());
    ai.state = PlayerState::Move;
    Touch(ai);
    // Compares the whole list: one touch gives one report, and the touch during Spawn gave none.
    EXPECT_EQ(DeadIds(), std::vector<int>{42});
    zone.gameObject().SetActive(false);
    Touch(ai);
    // The list is cumulative, so the same single entry means that the switched-off zone added
    // nothing.
    EXPECT_EQ(DeadIds(), std::vector<int>{42});
}

// An effect the pool can copy and the pad can show. It only counts, and never returns itself to
// the pool, so one taken stays missing from the pool's count.
class TestEffect : public engine::Component, public ParticleEffect {
    TUMBRA_COMPONENT(TestEffect)
public:
    int shows = 0;
    void Show(engine::Vec3, engine::Vec3) override { ++shows; }
};

TEST_F(DevicesTest, JumpPadThrowsOnlyTheLocalRunnerToItsLandingPoint) {
    auto& pad = Device<Map_Jump>("Jump", {0.45f, 0.3f}, true, "Trigger");
    auto& end = engine::GameObject::Create("End");
    end.transform().SetPosition({1, 4.5f});
    pad.jumpEndPointTransform = &end.transform();
    auto& pool = engine::GameObject::Create("Pool").AddComponent<ObjectPool>();
    auto& effect = engine::GameObject::Create("Effect");
    effect.AddComponent<TestEffect>();
    pool.CreateObjectPoolDict<TestEffect>("JumpPadParticle", effect, nullptr, 5);
    // Called once the landing point and the pool of effects are in place.
    pad.Show();

    auto& ai = TestRunner::Create({50, 50}, 42, false);
    Touch(ai);
    EXPECT_TRUE(ai.flights.empty());
    auto& player = TestRunner::Create({60, 60}, 0, true);
    Touch(player);
    ASSERT_EQ(player.flights.size(), 1u);
    EXPECT_FLOAT_EQ(player.flights[0].y, 4.5f);
    // Five copies less the one taken for the local runner; the other runner's touch took none.
    // Four left is too many to make the pool grow.
    EXPECT_EQ(pool.Count("JumpPadParticle"), 4);
    EXPECT_FALSE(pad.isEnterPlayer) << "cleared once the runner is launched";
}

TEST_F(DevicesTest, WalkwaySetsTheSpeedWhileTouchedAndRestoresItAfter) {
    auto& walker = Device<Map_MovingWalker>("Walkway", {0.5f, 0.5f}, false, "Ground");
    walker.gameObject().SetTag("GroundDepth");
    auto& runner = TestRunner::Create({50, 50}, 0);
    Touch(runner);
    // Compared with the configuration rather than a number, so retuning the walkway does not break
    // the test.
    EXPECT_FLOAT_EQ(runner.moveSpeed, GameConfigData::Instance()->MovingWalkerSpeed());
    runner.moveSpeed = 3; // the level raised it meanwhile; every physics step on the walkway sets it again
    // The contact goes on without a new touch, so the speed can only have been set again by the
    // steps in between.
    Frames(2);
    EXPECT_FLOAT_EQ(runner.moveSpeed, GameConfigData::Instance()->MovingWalkerSpeed());
    runner.MoveTo({50, 50});
    Frames(2);
    // One contact ended, so the default was asked for once; moving away before the first touch
    // ended none.
    EXPECT_EQ(runner.defaultSpeedCalls, 1);
    EXPECT_FLOAT_EQ(runner.moveSpeed, 6);
}

TEST_F(DevicesTest, NextGroundTriggerFiresOnceForTheLocalRunnerGoingItsWay) {
    auto& checker = Device<NextGroundShowChecker>("Next", {0.5f, 4}, true, "Trigger");
    checker.directionType = DirectionType::Right;
    // Must exist before the first touch, as the refusal of the other runner shows only in the log.
    engine::LogCapture log;
    auto& ai = TestRunner::Create({50, 50}, 42, false);
    Touch(ai);
    EXPECT_TRUE(log.Contains("player is null", engine::LogLevel::Info));
    auto& player = TestRunner::Create({60, 60}, 0, true);
    // The refused touch must leave the trigger active, or the touch in the right direction below
    // could not fire it.
    player.direction = DirectionType::Up; // not this ground's way
    Touch(player);
    EXPECT_EQ(recorder->Count(EventType::ShowNextGround), 0);
    player.direction = DirectionType::Right;
    Touch(player);
    ASSERT_EQ(recorder->Count(EventType::ShowNextGround), 1);
    EXPECT_EQ(recorder->posted.back().direction, DirectionType::Right);
    // Having fired, the trigger switches its own object off, so it cannot fire again for this
    // runner.
    EXPECT_FALSE(checker.gameObject().activeSelf());
}

TEST_F(DevicesTest, TutorialTriggerOnlyBeforeTheTutorialIsDone) {
    Device<TutorialCollider>("Tutorial", {0.5f, 4}, true, "Trigger");
    auto& player = TestRunner::Create({50, 50}, 0, true);
    SetTutorialDone(true);
    Touch(player);
    EXPECT_EQ(recorder->Count(EventType::ShowTutorial), 0);
    SetTutorialDone(false);
    // The flag now allows the tutorial, so Spawn is the only thing left to hold it back; the next
    // step lifts that too.
    player.state = PlayerState::Spawn;
    Touch(player);
    EXPECT_EQ(recorder->Count(EventType::ShowTutorial), 0);
    player.state = PlayerState::Move;
    Touch(player);
    EXPECT_EQ(recorder->Count(EventType::ShowTutorial), 1);
}

TEST_F(DevicesTest, CoinCountsEachTouchOfTheLocalRunnerAndGoesASecondLater) {
    auto& coin = Device<Coin>("Coin", {0.4f, 0.4f}, true, "Coin");
    auto& image = engine::GameObject::Create("Image", &coin.transform());
    // Linked by hand, since the test builds the coin from bare objects.
    coin.coinImageTransform = &image.transform();
    auto& ai = TestRunner::Create({50, 50}, 42, false);
    Touch(ai);
    EXPECT_EQ(recorder->Count(EventType::GetCoin), 0);
    auto& player = TestRunner::Create({60, 60}, 0, true);
    Touch(player);
    // Two touches are eight frames, about 0.13 s, well within the second before the coin goes.
    Touch(player); // within the second: still touchable
    EXPECT_EQ(recorder->Count(EventType::GetCoin), 2);
    EXPECT_TRUE(coin.gameObject().activeSelf());
    Seconds(1.1);
    EXPECT_FALSE(coin.gameObject().activeSelf());
    // The image is back at full size once the coin is gone, so the same coin can be shown again.
    EXPECT_FLOAT_EQ(image.transform().localScale().x, 1);
}

TEST_F(DevicesTest, ItemGoesToTheLocalRunnerOnlyAndShrinksAway) {
    auto& item = Device<BaseItem>("Item", {0.8f, 0.8f}, true, "Item");
    auto& pivot = engine::GameObject::Create("Pivot", &item.transform());
    item.pivotTransform = &pivot.transform();
    // One look for each item type, all under the pivot, so the check below can tell the chosen one
    // from the other two.
    for (ItemType t : {ItemType::Gigantism, ItemType::Bridge, ItemType::FeverTime})
        item.itemElementArray.push_back({t, &engine::GameObject::Create("Look", &pivot.transform())});
    item.Spawn({0, 0, 0}, 90, ItemType::Bridge);
    EXPECT_FLOAT_EQ(pivot.transform().localEulerAngles().z, 90);
    // Exactly the look of the spawned type is active; the angle of 90 went to the pivot and not to
    // the looks one by one.
    for (auto& e : item.itemElementArray)
        EXPECT_EQ(e.itemObj->activeSelf(), e.itemType == ItemType::Bridge);
    Seconds(0.4);
    auto& ai = TestRunner::Create({50, 50}, 42, false);
    Touch(ai);
    EXPECT_EQ(recorder->Count(EventType::UseItem), 0);
    auto& player = TestRunner::Create({60, 60}, 0, true);
    Touch(player);
    ASSERT_EQ(recorder->Count(EventType::UseItem), 1);
    EXPECT_EQ(recorder->posted.back().item, ItemType::Bridge);
    // Taken at once, though the object itself stays active until it has shrunk away.
    EXPECT_FALSE(item.IsSpawn());
    // Longer than the 0.3 s the holder takes to shrink, so the object must be off by now.
    Seconds(0.4);
    EXPECT_FALSE(item.gameObject().activeSelf());
}

TEST_F(DevicesTest, AnItemIsTakenOnceWhileItShrinksAwayAndAgainOncePlacedAgain) {
    auto& item = Device<BaseItem>("Item", {0.8f, 0.8f}, true, "Item");
    item.Spawn({0, 0, 0}, 0, ItemType::Gigantism);
    Seconds(0.4);
    auto& player = TestRunner::Create({60, 60}, 0, true);
    // Three touches within the 0.3 s the holder takes to shrink away.
    for (int touch = 0; touch < 3; ++touch)
        Touch(player);
    // Three touches are 12 frames, about 0.2 s, so the item is still shrinking at the last one. It
    // is the item that refuses the second and third touch, not an object already switched off.
    EXPECT_EQ(recorder->Count(EventType::UseItem), 1);
    Seconds(0.4);
    // Spawning again is what lets the item be taken once more, now with the new type.
    item.Spawn({0, 0, 0}, 0, ItemType::FeverTime);
    Seconds(0.4);
    Touch(player);
    ASSERT_EQ(recorder->Count(EventType::UseItem), 2);
    EXPECT_EQ(recorder->posted.back().item, ItemType::FeverTime);
}

class Pooled : public engine::Component {
    TUMBRA_COMPONENT(Pooled)
public:
    // Marks a copy, so a test can tell which object it was copied from.
    int value = 0;
};

class ObjectPoolTest : public CourseTest {
protected:
    // Makes a new pool at every call, so a test calls it once and keeps the reference.
    ObjectPool& Pool() { return engine::GameObject::Create("Pool").AddComponent<ObjectPool>(); }
};

TEST_F(ObjectPoolTest, TakingBelowThreeGrowsByTwentyCopiesOfTheObjectTaken) {
    ObjectPool& pool = Pool();
    // Three copies already in the scene, each in its own state.
    auto& parent = engine::GameObject::Create("Parent");
    // The values 1, 2 and 3 show both the order of the queue and, later, which object the growth
    // copied.
    for (int v : {1, 2, 3})
        engine::GameObject::Create("P", &parent.transform()).AddComponent<Pooled>().value = v;
    pool.AddAlreadyCreatedPoolObject<Pooled>("P", parent);
    Pooled* first = pool.Dequeue<Pooled>("P");
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->value, 1);
    // Three less one leaves 2, which is below three, so 20 copies join: 2 + 20 = 22.
    EXPECT_EQ(pool.Count("P"), 22);
    // The objects from the scene come out first, in their order, because the copies joined behind
    // them.
    EXPECT_EQ(pool.Dequeue<Pooled>("P")->value, 2);
    EXPECT_EQ(pool.Dequeue<Pooled>("P")->value, 3);
    Pooled* grown = pool.Dequeue<Pooled>("P");
    EXPECT_EQ(grown->value, 1) << "a copy of the object taken, not of a template";
    EXPECT_EQ(grown->transform().parent(), &parent.transform());
    // Growth makes its copies inactive, so whoever takes one has to switch it on.
    EXPECT_FALSE(grown->gameObject().activeSelf());

    // Four copies: a take leaves three and makes nothing.
    auto& tmpl = engine::GameObject::Create("T");
    tmpl.AddComponent<Pooled>();
    pool.CreateObjectPoolDict<Pooled>("Four", tmpl, nullptr, 4);
    // Taken after the pool is filled, so the equal count below proves that the take created no
    // object.
    size_t objects = engine::SceneManager::Instance().ObjectCount();
    pool.Dequeue<Pooled>("Four");
    EXPECT_EQ(pool.Count("Four"), 3);
    EXPECT_EQ(engine::SceneManager::Instance().ObjectCount(), objects);
}

TEST_F(ObjectPoolTest, ARestoredQueueIsTheOneAFreshSceneHas) {
    ObjectPool& pool = Pool();
    // Made from a template: used copies, and the twenty the growth made, give way to fresh ones.
    auto& tmpl = engine::GameObject::Create("T");
    tmpl.AddComponent<Pooled>().value = 7;
    pool.CreateObjectPoolDict<Pooled>("Made", tmpl, nullptr, 5);
    std::vector<Pooled*> made;
    // The count goes 5, 4, 3, then 2 + 20 = 22 at the third take, and ends at 20.
    for (int i = 0; i < 5; ++i) {
        made.push_back(pool.Dequeue<Pooled>("Made")); // the third take grows the queue by twenty
        made.back()->value = 100 + i;                 // what a run did to it
    }
    // With the five used copies back the queue holds 25, which the restore has to bring down to 5.
    for (Pooled* copy : made)
        pool.Enqueue("Made", copy);
    pool.RestoreAsInAFreshScene();
    EXPECT_EQ(pool.Count("Made"), 5);
    for (int i = 0; i < 5; ++i) {
        Pooled* copy = pool.Dequeue<Pooled>("Made");
        ASSERT_NE(copy, nullptr);
        EXPECT_EQ(copy->value, 7) << "a copy of the template as it stands, not of a used one";
        // Compares addresses: none of the copies used before may come out again.
        EXPECT_EQ(std::find(made.begin(), made.end(), copy), made.end());
    }

    // Found in the scene: no template to make them again, so they go back in the order they were made,
    // without the one destroyed while it was out.
    auto& parent = engine::GameObject::Create("Parent");
    std::vector<Pooled*> found;
    for (int i = 0; i < 6; ++i)
        found.push_back(&engine::GameObject::Create("P", &parent.transform()).AddComponent<Pooled>());
    pool.AddAlreadyCreatedPoolObject<Pooled>("Found", parent);
    // Six less three leaves 3, so nothing grows and the queue holds only objects found in the
    // scene.
    for (int i = 0; i < 3; ++i)
        pool.Dequeue<Pooled>("Found");
    // Given back in reverse, so the queue reads 3, 4, 5, 2, 0 and the restore has an order to put
    // right.
    for (int i : {2, 0})
        pool.Enqueue("Found", found[static_cast<size_t>(i)]);
    // Destroyed while out of the queue; the restore must leave it out rather than hand back a dead
    // object.
    engine::DestroyImmediate(&found[1]->gameObject());
    pool.RestoreAsInAFreshScene();
    EXPECT_EQ(pool.Count("Found"), 5);
    // The third take leaves 2 and makes the queue grow again, but the copies join at the end, so
    // the last two takes still give 4 and 5.
    for (int i : {0, 2, 3, 4, 5})
        EXPECT_EQ(pool.Dequeue<Pooled>("Found"), found[static_cast<size_t>(i)]);
}

TEST_F(ObjectPoolTest, KeysAndMessages) {
    ObjectPool& pool = Pool();
    auto& tmpl = engine::GameObject::Create("T");
    tmpl.AddComponent<Pooled>();
    engine::LogCapture log;
    pool.CreateObjectPoolDict<Pooled>("Pooled", tmpl, nullptr, 5);
    // A key already in use is refused with a message and the first queue stays, so the count is 5
    // and not 9 or 14.
    pool.CreateObjectPoolDict<Pooled>("Pooled", tmpl, nullptr, 9);
    EXPECT_TRUE(log.Contains("Pooled is already created"));
    EXPECT_EQ(pool.Count("Pooled"), 5);
    // An empty key is the type's name.
    Pooled* taken = pool.Dequeue<Pooled>("");
    ASSERT_NE(taken, nullptr);
    // An unknown key gives null and a message, so a caller has to check what it gets.
    EXPECT_EQ(pool.Dequeue<Pooled>("Missing"), nullptr);
    EXPECT_TRUE(log.Contains("Missing isn't contain"));
    taken->gameObject().SetActive(true);
    pool.Enqueue<Pooled>("Missing", taken);
    // Returning to an unknown key leaves the object alone; only a queue that takes it in switches
    // it off, as the next step shows.
    EXPECT_TRUE(taken->gameObject().activeSelf());
    pool.Enqueue<Pooled>("Pooled", taken);
    EXPECT_FALSE(taken->gameObject().activeSelf());
    // One was taken and one came back: 5 - 1 + 1.
    EXPECT_EQ(pool.Count("Pooled"), 5);
    pool.Remove("Nope");
    EXPECT_TRUE(log.Contains("Nope isn't contain dict"));
    // The first call empties the pool, so that the second finds nothing to clear and reports a
    // count of 0.
    pool.ClearAll("");
    pool.ClearAll("");
    EXPECT_TRUE(log.Contains("object pool dict count is 0"));
}

} // namespace
} // namespace course_test
