#include "core/Const.h"
#include "engine/log/Log.h"
#include "tests/runners/RunnerFixture.h"

using namespace Korvel::Tumbra;

TEST_F(RunnerTest, ComputerRunnerEntersFromBeyondTheFloor) {
    struct Case {
        DirectionType direction;
        engine::Vec2 move;
        engine::Vec2 offset;
    };
    const Case cases[] = {{DirectionType::Up, {0, 1}, {8, 0}},
                          {DirectionType::Down, {0, -1}, {-8, 0}},
                          {DirectionType::Left, {-1, 0}, {0, 8}},
                          {DirectionType::Right, {1, 0}, {0, -8}}};
    for (const Case& c : cases) {
        auto* ai = manager->GetPlayer(0) ? SpawnOne() : nullptr;
        ASSERT_NE(ai, nullptr);
        const engine::Vec3 at{3, 40, 0};
        ai->Spawn(ai->Id(), at, c.move, c.direction);
        engine::Vec3 p = ai->transform().position();
        EXPECT_NEAR(p.x, at.x + c.offset.x, 1e-4) << Korvel::Helper::EnumToString(c.direction);
        EXPECT_NEAR(p.y, at.y + c.offset.y, 1e-4) << Korvel::Helper::EnumToString(c.direction);
        EXPECT_EQ(ai->PlayerState(), PlayerState::Spawn);
        eng().StepSeconds(0.35);
        EXPECT_EQ(ai->PlayerState(), PlayerState::Move);
        EXPECT_EQ(ai->gameObject().name(), std::to_string(ai->Id()));
        EXPECT_NEAR(ai->MoveSpeed(), player->MoveSpeed(), 0.5f + 1e-4);
        ai->KillPlayer();
        eng().StepSeconds(0.4);
    }
}

TEST_F(RunnerTest, ComputerRunnersJumpAtHazardsFromRoundTen) {
    // A thorn right under the runners' line keeps a hazard in reach all along.
    for (int x = -2; x < 40; ++x)
        Hazard("Thorn", {x + 0.5f, 0.4f});
    struct Case {
        int round;
        bool jumps;
    };
    for (Case c : {Case{0, false}, Case{9, false}, Case{10, true}}) {
        while (flow->UserRoundCount() < c.round)
            flow->UpdateRound();
        auto* ai = SpawnOne();
        ASSERT_NE(ai, nullptr);
        ai->Spawn(ai->Id(), {0.5f, RunnerTemplates::BodySize / 2, 0}, {1, 0}, DirectionType::Right);
        eng().StepSeconds(3);
        EXPECT_EQ(ai->JumpCount() > 0, c.jumps) << "round " << c.round;
        if (c.jumps) {
            // On the ground at every decision it jumps: one jump per landing, at least one per interval.
            EXPECT_GE(ai->JumpCount(), static_cast<int>(2.6f / std::max(0.6f, ai->AILogicDuration() + 0.6f)));
        }
        ai->KillPlayer();
        eng().StepSeconds(0.4);
    }
}

TEST_F(RunnerTest, LeavingThePlayAreaIsReportedOnce) {
    auto* ai = SpawnOne();
    ASSERT_NE(ai, nullptr);
    eng().StepSeconds(0.4);
    const int32_t id = ai->Id();
    // Remove the game flow's reaction so the runner stays out there.
    flow->gameObject().SetActive(false);
    flow->SetEnabled(false);
    ai->transform().SetPosition({150, 0, 0});
    eng().StepFrames(30);
    int deaths = 0;
    for (auto& e : tape->Of(EventType::DeadPlayer))
        deaths += e.id == id;
    EXPECT_EQ(deaths, 1);
}

TEST_F(RunnerTest, GiantLandingClearsComputerRunners) {
    StartRun();
    for (int i = 0; i < 3; ++i)
        ASSERT_NE(SpawnOne(), nullptr);
    eng().StepSeconds(0.4);
    ASSERT_EQ(manager->GetAliveAICount(), 3);

    player->Jump();
    eng().StepSeconds(1);
    EXPECT_EQ(manager->GetAliveAICount(), 3) << "an ordinary landing leaves them";

    engine::LogCapture log;
    Bus().PostNotification(EventType::UseItem, nullptr, UseItemData{ItemType::Gigantism});
    eng().StepSeconds(0.4);
    player->Jump();
    eng().StepSeconds(1);
    EXPECT_EQ(tape->Count(EventType::UseItemSKill), 1);
    EXPECT_EQ(manager->GetAliveAICount(), 0);
    EXPECT_EQ(manager->playerDict.size(), 1u) << "only the local runner stays registered";
    int traces = 0;
    for (auto& l : log.Lines())
        traces += l.text == "AIIDeadAI" && l.level == engine::LogLevel::Info;
    EXPECT_EQ(traces, 3);
    eng().StepSeconds(0.5);
    EXPECT_EQ(ObjectPool::Instance()->Count("BasePlayer"), 10u) << "every runner went back to its pool";
}

TEST_F(RunnerTest, BulkOperationsAndCounts) {
    StartRun();
    auto* a = SpawnOne();
    auto* b = SpawnOne();
    ASSERT_TRUE(a && b);
    eng().StepSeconds(0.4);
    manager->UpdatePlayerSpeed(9);
    EXPECT_EQ(player->MoveSpeed(), 9) << "the local runner's speed changes too";
    EXPECT_EQ(a->MoveSpeed(), 9);
    a->KillPlayer();
    EXPECT_EQ(manager->GetAliveAICount(), 1) << "a runner in its death wait is not counted";
    eng().StepSeconds(0.4);
    EXPECT_EQ(manager->GetPlayer(a->Id()), nullptr);

    manager->Reset();
    EXPECT_EQ(manager->playerDict.size(), 1u);
    EXPECT_EQ(player->PlayerState(), PlayerState::Spawn);
    eng().StepFrames(2);
    EXPECT_FALSE(b->gameObject().activeSelf());
}

// A second report of a computer runner's death is told apart from a report about a runner nobody knows
// only while that runner is dead on the course: back in its pool it stays dead but is gone.
TEST_F(RunnerTest, ARunnerIsKnownDeadOnlyWhileItDiesOnTheCourse) {
    StartRun();
    AIBehaviour* ai = SpawnOne();
    AIBehaviour* other = SpawnOne();
    ASSERT_TRUE(ai && other);
    eng().StepSeconds(0.4);
    const int32_t id = ai->Id();
    EXPECT_FALSE(manager->IsDeadAI(id)) << "alive";

    engine::LogCapture log;
    Bus().PostNotification(EventType::DeadPlayer, nullptr, DeadPlayerData{id});
    ASSERT_EQ(manager->GetPlayer(id), nullptr) << "taken out of the registry at once";
    EXPECT_TRUE(manager->IsDeadAI(id));
    EXPECT_FALSE(manager->IsDeadAI(other->Id()));
    EXPECT_FALSE(manager->IsDeadAI(Const::PlayerId));
    Bus().PostNotification(EventType::DeadPlayer, nullptr, DeadPlayerData{id});
    int already = 0;
    for (auto& l : log.Lines()) {
        already += l.text == "Player already dead " + std::to_string(id);
        EXPECT_NE(l.level, engine::LogLevel::Error) << l.text;
    }
    EXPECT_EQ(already, 1);

    eng().StepSeconds(0.4);
    ASSERT_FALSE(ai->gameObject().activeSelf());
    ASSERT_EQ(ai->PlayerState(), PlayerState::Dead) << "the pooled runner still reads dead";
    EXPECT_FALSE(manager->IsDeadAI(id)) << "back in its pool";

    // Out again under the same id, it is a live runner of the registry.
    AIBehaviour* again = nullptr;
    for (int i = 0; i < 10 && again != ai; ++i)
        again = SpawnOne();
    ASSERT_EQ(again, ai);
    EXPECT_FALSE(manager->IsDeadAI(id));

    // Taken off by a reset, standing again rather than dead.
    eng().StepSeconds(0.4);
    manager->Reset();
    EXPECT_FALSE(manager->IsDeadAI(id));
}

TEST_F(RunnerTest, SpawnBatchPausesAfterEachRunnerAndStopsForFever) {
    StartRun();
    engine::CancellationTokenSource cts;
    auto batch = manager->SpawnAIAsync(3, 2.0f, cts);
    EXPECT_EQ(manager->playerDict.size(), 2u) << "the first runner comes at once";
    eng().StepSeconds(4.1);
    EXPECT_EQ(manager->playerDict.size(), 4u);
    EXPECT_FALSE(batch.IsDone());
    eng().StepSeconds(2.0);
    EXPECT_TRUE(batch.IsDone()) << "the batch also waits after its last runner";

    auto second = manager->SpawnAIAsync(3, 2.0f, cts);
    const size_t afterFirst = manager->playerDict.size();
    Bus().PostNotification(EventType::UseItem, nullptr, UseItemData{ItemType::FeverTime});
    EXPECT_EQ(manager->GetAliveAICount(), 0) << "fever clears the course";
    eng().StepSeconds(4.5);
    EXPECT_EQ(manager->GetAliveAICount(), 0) << "and the batch adds no runner during fever";
    EXPECT_LE(manager->playerDict.size(), afterFirst);
}

// A runner destroyed while it waits out its death (a scene change, the game closing) ends that wait
// without touching the parts already freed with it.
TEST_F(RunnerTest, ARunnerDestroyedDuringItsDeathWaitEndsQuietly) {
    StartRun();
    AIBehaviour* ai = SpawnOne();
    ASSERT_TRUE(ai);
    eng().StepSeconds(0.4);
    Bus().PostNotification(EventType::DeadPlayer, nullptr, DeadPlayerData{ai->Id()});
    eng().StepSeconds(0.1);
    const int32_t id = ai->Id();
    engine::Destroy(&ai->gameObject());
    eng().StepSeconds(1.0);
    EXPECT_FALSE(manager->IsDeadAI(id));
    // Nothing of the destroyed runner went back to the pool: the next runners are whole.
    for (int i = 0; i < 4; ++i) {
        AIBehaviour* next = SpawnOne();
        ASSERT_NE(next, nullptr);
        EXPECT_TRUE(next->gameObject().activeInHierarchy());
    }
}
