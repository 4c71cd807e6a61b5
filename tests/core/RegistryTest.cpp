#include "core/GlobalManagerTable.h"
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
    bool isGlobal;
};
struct FakeHaptics : Korvel::Singleton<FakeHaptics> {};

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

    engine::Destroy(&first.gameObject());
    engine::Engine::Instance().Step();
    EXPECT_EQ(ManagerTable::MapManager<FakeMapManager>(), &second);
}

TEST_F(RegistryTest, PopupControllerSlotsPickByTheGlobalFlag) {
    auto& global = engine::GameObject::Create("GlobalPopups").AddComponent<FakePopupController>(true);
    EXPECT_EQ(ManagerTable::PopupController<FakePopupController>(), nullptr);
    auto& scene = engine::GameObject::Create("ScenePopups").AddComponent<FakePopupController>(false);
    EXPECT_EQ(ManagerTable::PopupController<FakePopupController>(), &scene);
    EXPECT_EQ(GlobalManagerTable::PopupController<FakePopupController>(), &global);

    engine::Destroy(&scene.gameObject());
    engine::Engine::Instance().Step();
    EXPECT_EQ(ManagerTable::PopupController<FakePopupController>(), nullptr);
    EXPECT_EQ(GlobalManagerTable::PopupController<FakePopupController>(), &global);
}

TEST_F(RegistryTest, SingletonKeepsTheFirstInstanceAndRemovesLaterOnes) {
    FakeHaptics::InitStatic();
    auto& first = engine::GameObject::Create("Haptics").AddComponent<FakeHaptics>();
    engine::LogCapture log;
    auto& duplicate = engine::GameObject::Create("Haptics2").AddComponent<FakeHaptics>();
    EXPECT_TRUE(log.Contains("Singletone is already exist - Haptics2", engine::LogLevel::Warning));
    EXPECT_EQ(FakeHaptics::Instance(), &first);
    engine::Ref<FakeHaptics> duplicateRef(&duplicate);
    engine::Engine::Instance().Step();
    EXPECT_FALSE(duplicateRef);
    EXPECT_EQ(FakeHaptics::Instance(), &first);
}

TEST_F(RegistryTest, SingletonInstanceFindsInactiveObjectsAndInitStaticEmptiesTheSlot) {
    FakeHaptics::InitStatic();
    auto& go = engine::GameObject::Create("Sleeping");
    go.SetActive(false);
    auto& haptics = go.AddComponent<FakeHaptics>(); // never awoken
    EXPECT_EQ(FakeHaptics::Instance(), &haptics);

    engine::DestroyImmediate(&go);
    EXPECT_EQ(FakeHaptics::Instance(), nullptr);
    auto& next = engine::GameObject::Create("Next").AddComponent<FakeHaptics>();
    EXPECT_EQ(FakeHaptics::Instance(), &next);
    FakeHaptics::InitStatic();
    EXPECT_EQ(FakeHaptics::Instance(), &next); // searched again
}

} // namespace
