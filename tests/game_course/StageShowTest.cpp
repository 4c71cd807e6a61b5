// A stage comes out the same way every time, and one hidden while it comes out leaves nothing behind:
// a run after Home meets the course a fresh scene has.
#include "course/CourseBuilder.h"
#include "course/DeadZone.h"
#include "course/GroundStage.h"
#include "course/MapManager.h"
#include "course/Map_Bridge.h"
#include "course/Map_Jump.h"
#include "course/Map_Thorn.h"
#include "tests/game_course/CourseFixture.h"
#include "util/Random.h"

namespace course_test {
namespace {

class StageShowTest : public CourseTest {
protected:
    void SetUp() override {
        CourseTest::SetUp();
        Korvel::Random::Seed(7);
        course = BuildCourseFromContent();
        Frames(1);
        for (Ground* ground : course.grounds)
            for (auto& stage : ground->groundStageList)
                if (stage && !stage->mapJumpList.empty() && !stage->mapThornList.empty() && !withDevices) {
                    withDevices = stage.Get();
                    groundType = ground->groundType;
                }
        ASSERT_TRUE(withDevices) << "the shipped course has a stage with thorns and pads";
    }
    static bool Out(const engine::Component* c) { return c && c->gameObject().activeInHierarchy(); }
    void Show() { withDevices->Show(groundType, 0.1f, 3, 3, ItemType::None, false); }
    // Rows sliding away over a moment, as a ground behind the runner goes.
    void Hide() { withDevices->HideAllGroundDepth(3, 3, 0.3f, groundType, true); }

    BuiltCourse course;
    GroundStage* withDevices = nullptr;
    GroundType groundType = GroundType::Down;
};

TEST_F(StageShowTest, PadsAreOutFromTheSameFrameOnTheFirstShowAsOnLaterOnes) {
    Map_Jump* pad = withDevices->mapJumpList.front().Get();
    for (int show = 0; show < 2; ++show) {
        SCOPED_TRACE("show " + std::to_string(show + 1));
        Show();
        EXPECT_TRUE(Out(pad)) << "out as the stage comes out";
        Frames(2);
        EXPECT_TRUE(Out(pad));
        Hide();
        Frames(30);
        EXPECT_FALSE(Out(pad)) << "away with its stage";
    }
}

TEST_F(StageShowTest, AStageHiddenAsItComesOutKeepsItsThornsAway) {
    Show();
    Hide(); // in the same frame: Home just as the next ground came out
    Frames(30);
    for (auto& thorn : withDevices->mapThornList)
        EXPECT_FALSE(thorn && thorn->gameObject().activeSelf()) << thorn->gameObject().name();
    Show();
    Frames(30);
    EXPECT_TRUE(Out(withDevices->mapThornList.front().Get())) << "a later show brings them out";
}

TEST_F(StageShowTest, AStageBridgedWhileAwayComesOutWithItsGapsDeadly) {
    GroundStage* gapped = nullptr;
    GroundType type = GroundType::Down;
    for (Ground* ground : course.grounds)
        for (auto& stage : ground->groundStageList)
            if (stage && !stage->deadZoneList.empty() && !stage->bridgeList.empty() && !gapped) {
                gapped = stage.Get();
                type = ground->groundType;
            }
    ASSERT_TRUE(gapped) << "the shipped course has a stage with bridged gaps";
    // A bridge item reaches the last stage of a ground that is not out.
    gapped->ShowBridge();
    gapped->Show(type, 0.1f, 3, 3, ItemType::None, false);
    Frames(2);
    for (auto& zone : gapped->deadZoneList)
        EXPECT_TRUE(zone->gameObject().activeInHierarchy()) << zone->gameObject().name();
    for (auto& bridge : gapped->bridgeList)
        EXPECT_FALSE(bridge->gameObject().activeSelf()) << bridge->gameObject().name();
}

} // namespace
} // namespace course_test
