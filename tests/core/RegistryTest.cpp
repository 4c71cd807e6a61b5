/*
 * Checks the lookups that find a component in the scene and remember it: by type through the two
 * manager tables, by interface through a slot, and through a singleton base. They share one
 * pattern: a live result is kept, and once its object is destroyed the next read searches again.
 * Destroy takes effect at an engine step, so the tests step the engine before they read again;
 * DestroyImmediate needs no step.
 */
#include "core/GlobalManagerTable.h"
#include "core/InterfaceSlot.h"
#include "core/ManagerTable.h"
#include "core/Singleton.h"
#include "engine/scene/Engine.h"
#include "engine/scene/GameObject.h"
#include "tests/core/SpineFixture.h"

using Korvel::GlobalManagerTable;
using Korvel::Tumbra::ManagerTable;

namespace {

struct FakeMapManager : engine::Component {};
struct FakePopupController : engine::Component {
    explicit FakePopupController(bool global) : isGlobal(global) {}
    // Tells the two tables apart: the scene table takes a controller with false, the global table
    // one with true.
    bool isGlobal;
};
struct FakeHaptics : Korvel::Singleton<FakeHaptics> {};
// What a lower folder asks of a higher one, and two components that answer it.
struct Asked {
    virtual ~Asked() = default;
    virtual int Answer() const = 0;
};
// The interface is a second base, so its address may differ from that of the component. The slot
// has to convert the pointer properly, which calling Answer() through it puts to the test.
struct Answering : engine::Component, Asked {
    explicit Answering(int a) : answer(a) {}
    int Answer() const override { return answer; }
    int answer;
};
using AskedSlot = Korvel::detail::InterfaceSlot<Asked>;

class RegistryTest : public SpineTest {};

TEST_F(RegistryTest, SlotFillsOnFirstReadAndRefillsAfterItsObjectIsDestroyed) {
    EXPECT_EQ(ManagerTable::MapManager<FakeMapManager>(), nullptr); // nothing yet, searched again next time

    auto& inactive = engine::GameObject::Create("Inactive");
    inactive.AddComponent<FakeMapManager>();
    inactive.SetActive(false);
    EXPECT_EQ(ManagerTable::MapManager<FakeMapManager>(), nullptr); // active managers only

    auto& first = engine::GameObject::Create("Map").AddComponent<FakeMapManager>();
    EXPECT_EQ(ManagerTable::MapManager<FakeMapManager>(), &first);

    // A newer manager does not replace a live slot.
    auto& second = engine::GameObject::Create("Map2").AddComponent<FakeMapManager>();
    EXPECT_EQ(ManagerTable::MapManager<FakeMapManager>(), &first);

    // With the first gone after the step, the second is the only active candidate; the inactive
    // one from the start must still be passed over.
    engine::Destroy(&first.gameObject());
    engine::Engine::Instance().Step();
    EXPECT_EQ(ManagerTable::MapManager<FakeMapManager>(), &second);
}

TEST_F(RegistryTest, InterfaceSlotKeepsTheFirstImplementerUntilItIsDestroyed) {
    EXPECT_EQ(AskedSlot::Find(), nullptr);
    engine::GameObject::Create("Plain").AddComponent<FakeMapManager>(); // implements nothing
    auto& sleeping = engine::GameObject::Create("Sleeping");
    // Answers 0, a value no check expects, so a wrongly chosen sleeping object would show.
    sleeping.AddComponent<Answering>(0);
    sleeping.SetActive(false);
    EXPECT_EQ(AskedSlot::Find(), nullptr); // active ones only

    auto& first = engine::GameObject::Create("First").AddComponent<Answering>(1);
    auto& second = engine::GameObject::Create("Second").AddComponent<Answering>(2);
    ASSERT_NE(AskedSlot::Find(), nullptr);
    EXPECT_EQ(AskedSlot::Find()->Answer(), 1);

    engine::Destroy(&first.gameObject());
    engine::Engine::Instance().Step();
    ASSERT_NE(AskedSlot::Find(), nullptr);
    EXPECT_EQ(AskedSlot::Find()->Answer(), 2);
    engine::Destroy(&second.gameObject());
    engine::Engine::Instance().Step();
    // The sleeping object still exists, so null here means that it is refused even when nothing
    // else is left.
    EXPECT_EQ(AskedSlot::Find(), nullptr);
}

TEST_F(RegistryTest, PopupControllerSlotsPickByTheGlobalFlag) {
    auto& global = engine::GameObject::Create("GlobalPopups").AddComponent<FakePopupController>(true);
    // A controller exists, but it is the global one, so the scene lookup must stay empty instead
    // of settling for it.
    EXPECT_EQ(ManagerTable::PopupController<FakePopupController>(), nullptr);
    auto& scene = engine::GameObject::Create("ScenePopups").AddComponent<FakePopupController>(false);
    EXPECT_EQ(ManagerTable::PopupController<FakePopupController>(), &scene);
    EXPECT_EQ(GlobalManagerTable::PopupController<FakePopupController>(), &global);

    engine::Destroy(&scene.gameObject());
    engine::Engine::Instance().Step();
    // With the scene controller gone the global one must not take its place, and its own slot must
    // be unaffected.
    EXPECT_EQ(ManagerTable::PopupController<FakePopupController>(), nullptr);
    EXPECT_EQ(GlobalManagerTable::PopupController<FakePopupController>(), &global);
}

TEST_F(RegistryTest, SingletonKeepsTheFirstInstanceAndRemovesLaterOnes) {
    // Empties the slot first, so an instance left from an earlier test cannot make the first one
    // here count as a duplicate.
    FakeHaptics::InitStatic();
    auto& first = engine::GameObject::Create("Haptics").AddComponent<FakeHaptics>();
    engine::LogCapture log;
    auto& duplicate = engine::GameObject::Create("Haptics2").AddComponent<FakeHaptics>();
    EXPECT_TRUE(log.Contains("Singletone is already exist - Haptics2", engine::LogLevel::Warning));
    EXPECT_EQ(FakeHaptics::Instance(), &first);
    // The duplicate goes away during the step, after which its plain reference must not be used;
    // the Ref can still be asked whether the object lives.
    engine::Ref<FakeHaptics> duplicateRef(&duplicate);
    engine::Engine::Instance().Step();
    EXPECT_FALSE(duplicateRef);
    EXPECT_EQ(FakeHaptics::Instance(), &first);
}

TEST_F(RegistryTest, SingletonInstanceFindsInactiveObjectsAndInitStaticEmptiesTheSlot) {
    FakeHaptics::InitStatic();
    auto& go = engine::GameObject::Create("Sleeping");
    // Set inactive before the component is added, so Awake does not run and cannot fill the slot.
    // Instance has to find it by a search that, unlike the manager lookups, includes inactive
    // objects.
    go.SetActive(false);
    auto& haptics = go.AddComponent<FakeHaptics>(); // never awoken
    EXPECT_EQ(FakeHaptics::Instance(), &haptics);

    engine::DestroyImmediate(&go);
    EXPECT_EQ(FakeHaptics::Instance(), nullptr);
    auto& next = engine::GameObject::Create("Next").AddComponent<FakeHaptics>();
    EXPECT_EQ(FakeHaptics::Instance(), &next);
    FakeHaptics::InitStatic();
    // Awake does not run a second time, so after the slot is emptied only a new search can bring
    // this instance back.
    EXPECT_EQ(FakeHaptics::Instance(), &next); // searched again
}

} // namespace
