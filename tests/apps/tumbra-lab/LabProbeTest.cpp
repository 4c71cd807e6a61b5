// The lab names a death after the hazard whose device reported it, as the hazard table names the
// hazard, so a new hazard shows in the reports under its own name; a runner leaving the play area
// reports itself, which is no hazard.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "LabProbe.h"
#include "core/GlobalEventManager.h"
#include "course/CourseBuilder.h"
#include "course/DeadZone.h"
#include "course/GroundDepth.h"
#include "course/HazardTable.h"
#include "course/Map_Jump.h"
#include "course/Map_Thorn.h"
#include "engine/physics/Collider2D.h"
#include "engine/physics/PhysicsLayers.h"
#include "engine/prefs/Preferences.h"
#include "engine/scene/GameObject.h"
#include "tests/support/FullWorldFixture.h"

using namespace Korvel::Tumbra;

namespace {

class LabProbeTest : public FullWorldTest {
protected:
    void SetUp() override {
        FullWorldTest::SetUp();
        engine::Preferences::Instance().OpenInMemory();
        engine::GameObject::Create("Bus").AddComponent<Korvel::GlobalEventManager>();
        common::Result<BuiltCourse> built = BuildCourseFromContent();
        ASSERT_TRUE(built) << built.Error().message;
    }
    template <class T> static std::vector<T*> All() {
        return engine::SceneManager::Instance().FindObjectsOfType<T>(true);
    }
};

TEST_F(LabProbeTest, ADeathIsNamedByTheHazardRowOfItsDevice) {
    // Today's hazards keep the names the reports have always used.
    ASSERT_FALSE(All<Map_Thorn>().empty());
    ASSERT_FALSE(All<DeadZone>().empty());
    for (const Map_Thorn* thorn : All<Map_Thorn>()) {
        const HazardRow* row = tumbra_lab::KillingHazard(thorn);
        ASSERT_NE(row, nullptr) << thorn->gameObject().name();
        EXPECT_STREQ(row->name, "Thorn");
    }
    for (const DeadZone* zone : All<DeadZone>()) {
        const HazardRow* row = tumbra_lab::KillingHazard(zone);
        ASSERT_NE(row, nullptr) << zone->gameObject().name();
        EXPECT_STREQ(row->name, "Gap");
    }

    // Every device the course lays for a hazard of the table answers with that hazard's row.
    std::map<std::string, int> named;
    for (const engine::Collider2D* device : All<engine::Collider2D>())
        if (const HazardRow* row = tumbra_lab::KillingHazard(device)) {
            ++named[row->name];
            EXPECT_EQ(engine::LayerMask::NameToLayer(row->layer), device->gameObject().layer());
        }
    for (const HazardRow& row : HazardRows())
        if (row.hazard) {
            EXPECT_GT(named[row.name], 0) << row.name << " is laid on the course under its name";
        }

    // Rows and pads (on the triggers' layer) are not hazards; nor is a missing sender.
    ASSERT_FALSE(All<GroundDepth>().empty());
    ASSERT_FALSE(All<Map_Jump>().empty());
    EXPECT_EQ(tumbra_lab::KillingHazard(All<GroundDepth>().front()), nullptr);
    EXPECT_EQ(tumbra_lab::KillingHazard(All<Map_Jump>().front()), nullptr);
    EXPECT_EQ(tumbra_lab::KillingHazard(nullptr), nullptr);
}

} // namespace
