// The hazard table is whole and agrees with itself: each character of a stage line names one kind,
// every device has a builder and a body on a layer the physics knows, every device the runner sees
// has a look, and the bots' masks built from it are the ones they looked through by name.
#include <set>
#include <string>

#include "course/HazardTable.h"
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

} // namespace
} // namespace course_test
