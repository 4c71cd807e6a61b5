// A stage comes out the same way every time, and one hidden while it comes out leaves nothing behind:
// a run after Home meets the course a fresh scene has.
#include <box2d/box2d.h>

#include <string>
#include <utility>
#include <vector>

#include "course/BaseItem.h"
#include "course/CourseBuilder.h"
#include "course/DeadZone.h"
#include "course/GroundStage.h"
#include "course/MapManager.h"
#include "course/Map_Bridge.h"
#include "course/Map_Jump.h"
#include "course/Map_Thorn.h"
#include "engine/physics/Collider2D.h"
#include "engine/physics/PhysicsWorld.h"
#include "tests/course/CourseFixture.h"

namespace course_test {
namespace {

class StageShowTest : public CourseTest {
protected:
    void SetUp() override {
        CourseTest::SetUp();
        BuildShippedCourse(course);
        if (HasFatalFailure()) return;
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
    // Every fixture of the physics with the collider it stands for, in the order the physics keeps them.
    static std::vector<std::pair<b2Fixture*, const engine::Collider2D*>> Fixtures() {
        std::vector<std::pair<b2Fixture*, const engine::Collider2D*>> out;
        for (b2Body* body = engine::PhysicsWorld::Instance().world().GetBodyList(); body;
             body = body->GetNext())
            for (b2Fixture* f = body->GetFixtureList(); f; f = f->GetNext())
                if (const auto* c = reinterpret_cast<const engine::Collider2D*>(f->GetUserData().pointer))
                    out.emplace_back(f, c);
        return out;
    }
    // The objects under the stage that have bodies, in the order the physics keeps the bodies.
    std::vector<std::string> BodiesInOrder() const {
        std::vector<std::string> names;
        for (const auto& [fixture, collider] : Fixtures()) {
            const engine::Transform* parent = collider->transform().parent();
            if (parent && &parent->gameObject() == &withDevices->gameObject())
                names.push_back(collider->gameObject().name());
        }
        return names;
    }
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

TEST_F(StageShowTest, AStageComesOutWithItsBodiesInTheOrderOfItsFirstShowWhateverItsLastLapLeft) {
    Show();
    Frames(2);
    const std::vector<std::string> first = BodiesInOrder();
    ASSERT_GT(first.size(), withDevices->groundDepthList.size()) << "rows and thorns";
    // The runner passed its first rows, which slid away; then Home took the stage away while the rest
    // were sliding away, which leaves them switched on under a stage switched off.
    for (size_t i = 0; i < 3; ++i)
        withDevices->HideGroundDepth(withDevices->groundDepthList[i].Get(), 3, 3, 0.1f, groundType, true);
    Frames(30);
    Hide();
    Frames(1);
    withDevices->HideAllGroundDepth(3, 3, 0, groundType, false);
    Frames(30);
    ASSERT_FALSE(withDevices->gameObject().activeSelf());
    Show();
    Frames(2);
    EXPECT_EQ(BodiesInOrder(), first);
}

TEST_F(StageShowTest, AnItemSpawnedAgainIsFiledInThePhysicsAsOnItsFirstSpawn) {
    BaseItem* item = course.grounds.front()->item.Get();
    ASSERT_TRUE(item);
    // The bounds the physics files the item's body under as it comes out: they shape the physics' tree,
    // and so the order of the pairs it finds from then on.
    auto filed = [item] {
        for (const auto& [fixture, collider] : Fixtures())
            if (&collider->gameObject() == &item->gameObject()) {
                const b2AABB box = fixture->GetAABB(0);
                return std::vector<float>{box.lowerBound.x, box.lowerBound.y, box.upperBound.x,
                                          box.upperBound.y};
            }
        return std::vector<float>{};
    };
    std::vector<float> first;
    for (int spawn = 0; spawn < 2; ++spawn) {
        SCOPED_TRACE("spawn " + std::to_string(spawn + 1));
        item->Spawn({1, 2, 0}, 0, ItemType::Bridge);
        const std::vector<float> now = filed();
        ASSERT_EQ(now.size(), 4u);
        if (spawn == 0) first = now;
        EXPECT_EQ(now, first);
        item->Hide(); // taken: it shrinks away
        Seconds(1);
        ASSERT_FALSE(item->gameObject().activeSelf());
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
