// What the course reads of the run and the runners follows the scene as it is now: a scene change, a
// runner given back to its pool or renumbered, never leave it an answer from before.
#include "tests/course/CourseFixture.h"

#include "engine/scene/SceneManager.h"

using namespace course_test;

namespace {

class CourseRunStateTest : public FullWorldTest {
protected:
    static TestRunState& MakeRun(int32_t rounds, ItemType item = ItemType::None) {
        auto& run = engine::GameObject::Create("Run").AddComponent<TestRunState>();
        run.rounds = rounds;
        run.item = item;
        return run;
    }
    // Loads a scene that holds one run of its own.
    void ChangeScene() {
        engine::SceneManager::Instance().RegisterScene("Next",
                                                       [](engine::Scene&) { MakeRun(7, ItemType::Bridge); });
        engine::SceneManager::Instance().LoadScene("Next");
        eng().StepFrames(1);
    }
};

TEST_F(CourseRunStateTest, TheRunIsTheOneInTheSceneNow) {
    EXPECT_EQ(CourseRunState::Rounds(), 0) << "no run yet";
    TestRunState& first = MakeRun(2);
    EXPECT_EQ(CourseRunState::Find(), &first);
    first.rounds = 3;
    EXPECT_EQ(CourseRunState::Rounds(), 3) << "read as it stands";

    ChangeScene();
    EXPECT_EQ(CourseRunState::Rounds(), 7);
    EXPECT_EQ(CourseRunState::ItemInEffect(), ItemType::Bridge);

    CourseRunState* next = CourseRunState::Find();
    auto* owner = dynamic_cast<engine::Component*>(next);
    ASSERT_NE(owner, nullptr);
    owner->gameObject().SetActive(false);
    EXPECT_EQ(CourseRunState::Find(), nullptr) << "an inactive run is not searched for, nor kept";
    EXPECT_EQ(CourseRunState::ItemInEffect(), ItemType::None);
    owner->gameObject().SetActive(true);
    EXPECT_EQ(CourseRunState::Find(), next);
}

TEST_F(CourseRunStateTest, ARunnerIsFoundByTheIdItHasNow) {
    TestRunner& runner = TestRunner::Create({0, 0}, 5, false);
    EXPECT_EQ(CourseRunState::FindRunner(5), &runner);
    EXPECT_EQ(CourseRunState::FindRunner(6), nullptr);
    runner.id = 8; // renumbered where it stands
    EXPECT_EQ(CourseRunState::FindRunner(5), nullptr);
    EXPECT_EQ(CourseRunState::FindRunner(8), &runner);

    // Given back to its pool, then out again under another id.
    runner.gameObject().SetActive(false);
    EXPECT_EQ(CourseRunState::FindRunner(8), nullptr);
    runner.id = 9;
    runner.gameObject().SetActive(true);
    EXPECT_EQ(CourseRunState::FindRunner(8), nullptr);
    EXPECT_EQ(CourseRunState::FindRunner(9), &runner);

    // Destroyed, and another takes its id.
    engine::DestroyImmediate(&runner.gameObject());
    EXPECT_EQ(CourseRunState::FindRunner(9), nullptr);
    TestRunner& other = TestRunner::Create({0, 0}, 9, false);
    EXPECT_EQ(CourseRunState::FindRunner(9), &other);

    ChangeScene();
    EXPECT_EQ(CourseRunState::FindRunner(9), nullptr) << "gone with its scene";
}

} // namespace
