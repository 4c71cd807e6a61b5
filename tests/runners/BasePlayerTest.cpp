/*
 * Drives the local runner through starts, landings, turns, the giant item and death, then reads
 * back its state, its transform and the events on the tape. A contact with a new row stores that
 * row and posts it together with the one stored before, so the posted entries form a chain. The
 * first row after a death, the same row again, a row behind the runner and rows met just after a
 * turn add nothing to the tape. The tests clear the tape or take a count beforehand, so that
 * earlier contacts do not blur the result.
 */
#include "engine/physics/Collision2D.h"
#include "engine/physics/Rigidbody2D.h"
#include "runners/PlayerAnimation.h"
#include "tests/runners/RunnerFixture.h"

using namespace Korvel::Tumbra;

TEST_F(RunnerTest, GameStartLandsAndTheFirstRowOnlyStored) {
    // Fresh from a death, in the middle of one row.
    player->KillPlayer();
    // The death has to finish first: it ends by switching the runner off and moving it to the
    // origin, which would undo the placement below.
    eng().StepSeconds(0.5);
    player->ShowStandAnimation();
    player->transform().SetPosition({0.5f, RunnerTemplates::BodySize / 2, 0});
    // Cleared after the runner is placed, so that a count of 0 speaks for the contact with
    // floor[20] alone.
    tape->entries.clear();
    eng().StepFrames(3);
    EXPECT_EQ(player->CurrentGroundDepth().Get(), floor[20]->GetComponent<GroundDepth>());
    EXPECT_EQ(tape->Count(EventType::CollisionGroundDepth), 0) << "the first contact only stores its row";
    player->GameStart(0);
    EXPECT_EQ(player->PlayerState(), PlayerState::Jump);
    eng().StepSeconds(1.5);
    ASSERT_EQ(player->PlayerState(), PlayerState::Move);
    auto rows = tape->Of(EventType::CollisionGroundDepth);
    ASSERT_GE(rows.size(), 2u);
    EXPECT_EQ(rows[0].rows.prevGroundDepth.Get(), floor[20]->GetComponent<GroundDepth>())
        << "the row stood on at the start is the first previous row";
    // Each entry's previous row must be the row of the entry before it. A row stored without being
    // posted, or posted without being stored, would break the chain.
    for (size_t i = 1; i < rows.size(); ++i)
        EXPECT_EQ(rows[i].rows.prevGroundDepth, rows[i - 1].rows.groundDepth);
    EXPECT_EQ(rows.back().rows.directionType, DirectionType::Right);
}

TEST_F(RunnerTest, ARowTheRunnerIsLeavingIsNotANewRow) {
    // Coming down across two rows, the one behind may be reported after the one ahead.
    player->transform().SetPosition({0.5f, RunnerTemplates::BodySize / 2, 0});
    eng().StepFrames(3);
    ASSERT_EQ(player->CurrentGroundDepth().Get(), floor[20]->GetComponent<GroundDepth>());
    struct Case {
        int row;
        bool posts;
    };
    // floor[k] covers x from k - 20 to k - 19; the runner's middle is at 0.5.
    for (Case c : {Case{19, false}, Case{21, true}}) {
        // Running right, the runner has its middle at 0.5. Row 19 ends at 0, behind it, and posts
        // nothing; row 21 begins at 1, ahead of it, and posts once. The contact is made by hand
        // because the order in which physics reports two rows cannot be chosen.
        tape->entries.clear();
        engine::Collision2D contact;
        contact.gameObject = floor[c.row];
        player->OnCollisionEnter2D(contact);
        EXPECT_EQ(tape->Count(EventType::CollisionGroundDepth), c.posts ? 1 : 0) << "row " << c.row;
    }
}

TEST_F(RunnerTest, LandingOnTheSameRowPostsNothing) {
    // One long row: every landing touches the row already stored.
    for (auto* row : floor)
        row->SetActive(false);
    // The slab spans x from -100 to 100 with its top at y 0, so the runner cannot leave it during
    // the test.
    auto& slab = Row("Slab", {0, -0.5f}, {200, 1});
    player->transform().SetPosition({0, 0.35f, 0});
    StartRun();
    ASSERT_EQ(player->CurrentGroundDepth().Get(), slab.GetComponent<GroundDepth>());
    // Starting the run may itself have posted, so the jump is judged by the count staying the same
    // and not by a count of 0.
    const int before = tape->Count(EventType::CollisionGroundDepth);
    engine::LogCapture log;
    player->Jump();
    eng().StepSeconds(1.0);
    EXPECT_EQ(player->PlayerState(), PlayerState::Move);
    EXPECT_EQ(tape->Count(EventType::CollisionGroundDepth), before);
    EXPECT_TRUE(log.Contains("same ground depth"));
}

TEST_F(RunnerTest, SpeedAlongTheCourseByState) {
    struct Case {
        const char* name;
        PlayerState state;
        float expected; // units per second along the course
    };
    StartRun();
    player->SetMoveSpeed(12);
    // With moveSpeed at 12 the runner covers about 2.4 units in the measured 0.2 seconds. In the
    // air it covers about 1.2, which shows that the raised moveSpeed does not carry into a jump.
    const Case cases[] = {{"running uses moveSpeed", PlayerState::Move, 12},
                          {"airborne uses the default speed", PlayerState::Jump, 6}};
    for (const Case& c : cases) {
        // Jumping right before the measurement keeps the runner airborne for the whole 0.2
        // seconds.
        if (c.state == PlayerState::Jump) player->Jump();
        float x0 = player->transform().position().x;
        eng().StepSeconds(0.2);
        float x1 = player->transform().position().x;
        EXPECT_NEAR((x1 - x0) / 0.2f, c.expected, 0.8f) << c.name;
        eng().StepSeconds(1.0);
    }
}

TEST_F(RunnerTest, TurnIgnoresRowsForHalfASecondOfRealTime) {
    // A wall of rows on the right; touching its first row turns the runner up the wall, as the map does.
    std::vector<engine::GameObject*> wall;
    for (int i = 0; i < 12; ++i)
        wall.push_back(&Row("Wall" + std::to_string(i), {5.5f, i + 0.5f}));
    GroundDepth* wall0 = wall[0]->GetComponent<GroundDepth>();
    struct Turner {
        Player* p;
        GroundDepth* at;
        void On(EventType, engine::Component*, Korvel::EventPayload d) {
            if (auto* rows = d.As<CollisionGroundDepthData>(); rows && rows->groundDepth.Get() == at)
                p->ChangeDirection();
        }
    } turner{player, wall0};
    // The listener holds turner by reference, so the subscription must end no later than turner
    // does. It is declared after turner and is reset before the tape is read.
    Korvel::Subscription turning = Bus().AddListener(
        EventType::CollisionGroundDepth,
        [&turner](EventType e, engine::Component* s, Korvel::EventPayload d) { turner.On(e, s, d); });

    StartRun();
    // Stepping frame by frame stops right after the turn, while the guard is still on. The limit
    // of 120 frames turns a missed wall into a failed assertion instead of an endless loop.
    for (int i = 0; i < 120 && player->CurrentDirectionType() == DirectionType::Right; ++i)
        eng().StepFrames(1);
    ASSERT_EQ(player->CurrentDirectionType(), DirectionType::Up);
    EXPECT_TRUE(player->IsChangingDirection());
    EXPECT_EQ(flow->UserRoundCount(), 1) << "a turn of the local runner counts a round";
    // The time scale does not hold the guard.
    engine::Time::SetTimeScale(0.5f);
    eng().StepSeconds(0.6);
    EXPECT_FALSE(player->IsChangingDirection());
    // The time scale is shared by the whole engine, so it is put back before the runner goes on up
    // the wall.
    engine::Time::SetTimeScale(1);
    eng().StepSeconds(0.6);
    turning.Reset();

    std::vector<EventTape::Entry> afterTurn;
    bool seenWall = false;
    for (auto& e : tape->Of(EventType::CollisionGroundDepth)) {
        // The entry is collected before seenWall is updated, which leaves wall0's own entry out:
        // afterTurn[0] is the first row posted after the turn.
        if (seenWall) afterTurn.push_back(e);
        seenWall = seenWall || e.rows.groundDepth.Get() == wall0;
    }
    ASSERT_FALSE(afterTurn.empty());
    EXPECT_EQ(afterTurn[0].rows.prevGroundDepth.Get(), wall0)
        << "rows passed during the guard are not stored";
    // The runner passed wall[1] while the guard was on, so the first row posted afterwards lies
    // further up.
    EXPECT_NE(afterTurn[0].rows.groundDepth.Get(), wall[1]->GetComponent<GroundDepth>());
    EXPECT_EQ(afterTurn[0].rows.directionType, DirectionType::Up);
    EXPECT_NEAR(player->transform().position().x, 5 - RunnerTemplates::BodySize / 2, 0.1f)
        << "held to the wall";
}

TEST_F(RunnerTest, GiantGroundCheckReachesFurther) {
    // The height of the body's centre at the frame the landing is noticed shows how far the ray reaches.
    struct Case {
        ItemType item;
        float above, atMost;
    };
    StartRun();
    // The two ranges meet at 0.61: a giant whose landing is noticed no higher than a normal
    // runner's fails the lower bound.
    for (Case c : {Case{ItemType::None, 0.3f, 0.61f}, Case{ItemType::Gigantism, 0.61f, 1.21f}}) {
        player->OnUseItem(c.item);
        eng().StepSeconds(0.5);
        player->Jump();
        // A value of -1 means not landed yet. If the runner is not back in Move within 120 frames
        // it stays -1 and fails the check against c.above.
        float landedAt = -1;
        for (int i = 0; i < 120 && landedAt < 0; ++i) {
            eng().StepFrames(1);
            if (player->PlayerState() == PlayerState::Move) landedAt = player->transform().position().y;
        }
        EXPECT_GT(landedAt, c.above) << Korvel::Helper::EnumToString(c.item);
        EXPECT_LE(landedAt, c.atMost) << Korvel::Helper::EnumToString(c.item);
    }
}

TEST_F(RunnerTest, DeathRunsOnceAndLeavesNoGiantBehind) {
    StartRun();
    player->OnUseItem(ItemType::Gigantism);
    eng().StepSeconds(0.1);
    player->KillPlayer();
    player->KillPlayer();
    EXPECT_EQ(player->PlayerState(), PlayerState::Dead);
    // The item is given up at once, while the scale, the position and the body are checked only
    // after the death wait.
    EXPECT_FALSE(player->UseItem());
    EXPECT_EQ(player->ItemType(), ItemType::None);
    eng().StepSeconds(0.5);
    EXPECT_FALSE(player->gameObject().activeSelf());
    EXPECT_EQ(player->transform().localScale().x, 1.0f);
    EXPECT_EQ(player->transform().position(), (engine::Vec3{0, 0, 0}));
    EXPECT_FALSE(player->Rigidbody()->isKinematic()) << "the body is dynamic again after the death";
}
