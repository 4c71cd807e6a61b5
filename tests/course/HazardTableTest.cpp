// The hazard table is whole and agrees with itself: each character of a stage line names one kind,
// every device has a builder and a body on a layer the physics knows, every device the runner sees
// has a look, and the bots' masks built from it are the ones they looked through by name.
#include <set>
#include <string>

#include "course/CourseBuilder.h"
#include "course/Ground.h"
#include "course/GroundStage.h"
#include "course/HazardTable.h"
#include "course/HideGroundDepthChecker.h"
#include "course/Map_MovingWalker.h"
#include "course/TutorialCollider.h"
#include "engine/physics/PhysicsLayers.h"
#include "tests/course/CourseFixture.h"

namespace course_test {
namespace {

using HazardTableTest = CourseTest;

TEST_F(HazardTableTest, EachCharacterNamesOneKindAndNoOtherIsARow) {
    std::set<char> characters;
    std::set<std::string> names;
    for (const HazardRow& row : HazardRows()) {
        EXPECT_TRUE(characters.insert(static_cast<char>(row.kind)).second) << row.name;
        EXPECT_TRUE(names.insert(row.name).second) << row.name;
        EXPECT_EQ(FindHazardRow(static_cast<char>(row.kind)), &row) << row.name;
    }
    EXPECT_EQ(characters, (std::set<char>{'=', '_', '^', 'J', '>', 't', 'h'}));
    for (int c = 1; c < 128; ++c) {
        const char ch = static_cast<char>(c);
        EXPECT_EQ(IsRowKind(ch), characters.count(ch) == 1) << "'" << ch << "'";
    }
    // An unknown character is laid as a plain row, never as a device.
    EXPECT_EQ(HazardRowOf('?').kind, RowKind::Plain);
}

TEST_F(HazardTableTest, EveryDeviceHasABuilderABodyOnAKnownLayerAndEverySeenOneALook) {
    std::set<MapType> stageTypes;
    for (const HazardRow& row : HazardRows()) {
        SCOPED_TRACE(row.name);
        EXPECT_TRUE(row.build || row.floor != RowFloor::None) << "a row that lays nothing";
        EXPECT_EQ(row.build != nullptr, row.layer != nullptr);
        if (row.layer) {
            EXPECT_GE(engine::LayerMask::NameToLayer(row.layer), 0) << row.layer;
        }
        EXPECT_TRUE(!row.look || row.build) << "a look with no device to draw";
        EXPECT_TRUE(!(row.hazard || row.kind == RowKind::Pad) || row.look)
            << "a device the runner cannot see";
        EXPECT_TRUE(!row.raised || row.hazard);
        EXPECT_TRUE(!row.joins || row.floor == RowFloor::None) << "joined rows share one device, not tiles";
        EXPECT_TRUE(row.mapType == MapType::None || stageTypes.insert(row.mapType).second);
        // A trigger over a device would fire where the device acts.
        EXPECT_TRUE(!row.triggerMayStand || !row.build);
    }
}

TEST_F(HazardTableTest, OnlyGapsAndThornsAreHazardsAndTheBotsMasksAreTheirLayers) {
    for (const HazardRow& row : HazardRows())
        EXPECT_EQ(IsHazard(row.kind), row.kind == RowKind::Gap || row.kind == RowKind::Thorn) << row.name;
    const HazardMasks masks = BotHazardMasks();
    EXPECT_EQ(masks.hazards, engine::LayerMask::GetMask({"Thorn", "DeadZone"}));
    EXPECT_EQ(masks.raised, engine::LayerMask::GetMask({"Thorn"}));
}

// The builder lays each character's row as its line of the table says: a tile unless it is a gap, a
// moving tile for a walkway, neighbouring gap rows as one dead zone and one bridge, and every device
// with its body on the layer the runners meet it on.
TEST_F(HazardTableTest, TheBuilderLaysEachRowAsItsLineSays) {
    CourseLayout layout;
    GroundLayout ground;
    ground.groundType = GroundType::Down;
    ground.directionType = DirectionType::Right;
    StageLayout stage;
    stage.mapType = MapType::OneLine;
    stage.rows = "=__=^J>th=";
    stage.landings = {{GroundType::Up, 2}};
    ground.stages = {stage};
    layout.grounds = {ground};
    const float cell = layout.settings.cellSize;

    BuiltCourse built = BuildCourse(layout);
    ASSERT_EQ(built.grounds.size(), 1u);
    ASSERT_EQ(built.grounds[0]->groundStageList.size(), 1u);
    GroundStage& laid = *built.grounds[0]->groundStageList[0];
    EXPECT_EQ(laid.groundDepthList.size(), 8u) << "every row but the gap's two has a tile";
    auto layerOf = [](const engine::Component& c) {
        return engine::LayerMask::LayerToName(c.gameObject().layer());
    };

    ASSERT_EQ(laid.deadZoneList.size(), 1u) << "neighbouring gap rows make one dead zone";
    ASSERT_EQ(laid.bridgeList.size(), 1u);
    const DeadZone& zone = *laid.deadZoneList[0];
    EXPECT_EQ(layerOf(zone), "DeadZone");
    EXPECT_NEAR(zone._boxCollider2D->size().x, 2 * cell - 0.04f, 1e-4f) << "it spans both rows";
    ASSERT_EQ(laid.mapThornList.size(), 1u);
    EXPECT_EQ(layerOf(*laid.mapThornList[0]), "Thorn");
    ASSERT_EQ(laid.mapJumpList.size(), 1u);
    EXPECT_EQ(layerOf(*laid.mapJumpList[0]), "Trigger") << "a pad is passed through, not stood on";

    int walkways = 0;
    for (auto& row : laid.groundDepthList)
        walkways += dynamic_cast<Map_MovingWalker*>(row.Get()) != nullptr;
    EXPECT_EQ(walkways, 1);
    auto& scene = engine::SceneManager::Instance();
    const auto tutorials = scene.FindObjectsOfType<TutorialCollider>(true);
    const auto hides = scene.FindObjectsOfType<HideGroundDepthChecker>(true);
    ASSERT_EQ(tutorials.size(), 1u);
    ASSERT_EQ(hides.size(), 1u);
    EXPECT_EQ(layerOf(*tutorials[0]), "Trigger");
    EXPECT_EQ(layerOf(*hides[0]), "Trigger");
}

} // namespace
} // namespace course_test
