// A jump-pad flight on the shipped course: the landing ground shows a plain line at once, and the
// ground after it follows 0.4 s later only when the flight started far enough along the new direction.
#include "course/CourseBuilder.h"
#include "course/MapManager.h"
#include "engine/render/Camera.h"
#include "tests/course/CourseFixture.h"

namespace course_test {
namespace {

class GroundStageJumpTest : public CourseTest {
protected:
    void SetUp() override {
        CourseTest::SetUp();
        BuiltCourse course;
        BuildShippedCourse(course);
        if (HasFatalFailure()) return;
        map = course.mapManager;
        // A view off the origin, so that viewport and world points differ on both axes.
        auto& go = engine::GameObject::Create("Camera");
        go.SetTag("MainCamera");
        go.transform().SetPosition({1, 2, -10});
        camera = &go.AddComponent<engine::Camera>();
        camera->SetOrthographicSize(10);
        Frames(1);
    }
    Ground& G(DirectionType d) { return *map->GetGround(d); }
    void HideAll() {
        for (DirectionType d :
             {DirectionType::Right, DirectionType::Up, DirectionType::Left, DirectionType::Down})
            G(d).Hide(map->hideCellPosX, map->hideCellPosY, 0, false);
        Frames(2);
    }

    MapManager* map = nullptr;
    engine::Camera* camera = nullptr;
};

TEST_F(GroundStageJumpTest, TheNextGroundFollowsOnlyAFlightThatStartedFarEnoughAlong) {
    // The line of the view a flight must have passed, and the way the new direction runs across it.
    struct Case {
        DirectionType direction;
        engine::Vec3 viewport;
        engine::Vec3 along; // one unit in the new direction of travel
    };
    const Case cases[] = {
        {DirectionType::Up, {0, 0.7f, 0}, {0, 1, 0}},
        {DirectionType::Down, {0, 0.4f, 0}, {0, -1, 0}},
        {DirectionType::Left, {0.4f, 0, 0}, {-1, 0, 0}},
        {DirectionType::Right, {0.7f, 0, 0}, {1, 0, 0}},
    };
    for (const Case& c : cases) {
        const engine::Vec3 line = camera->ViewportToWorldPoint(c.viewport);
        for (bool pastTheLine : {true, false}) {
            SCOPED_TRACE(std::to_string(static_cast<int>(c.direction)) +
                         (pastTheLine ? " past" : " short of") + " the line");
            HideAll();
            Ground& landing = G(c.direction);
            Ground& after = G(MapManager::GetNextDirectionType(c.direction));
            map->ShowGroundStageByJump(c.direction, line + c.along * (pastTheLine ? 1.0f : -1.0f));

            ASSERT_TRUE(landing.IsShowGroundStage());
            EXPECT_EQ(landing.SelectedGroundStage()->GetMapType(), MapType::OneLine);
            for (auto& row : landing.SelectedGroundStage()->GroundDepthList())
                for (auto& cell : row->CellList())
                    EXPECT_TRUE(cell->gameObject().activeSelf())
                        << "the landing line is shown without animation";
            Seconds(0.35);
            EXPECT_FALSE(after.IsShowGroundStage()) << "the ground after the landing waits 0.4 s";
            Seconds(0.1);
            EXPECT_EQ(after.IsShowGroundStage(), pastTheLine);
        }
    }
}

} // namespace
} // namespace course_test
