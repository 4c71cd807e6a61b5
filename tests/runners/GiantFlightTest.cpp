// The jump-pad flight across the course: from the floor to the ceiling the runner lands on, giant or
// not, and whatever the giant item does on the way.
#include "core/PlayerConfigData.h"
#include "engine/physics/Rigidbody2D.h"
#include "tests/runners/RunnerFixture.h"

using namespace Korvel::Tumbra;

namespace {

class FlightTest : public RunnerTest {
protected:
    // The underside of the ceiling, the floor of the way back.
    static constexpr float CeilingBottom = 6;

    void SetUp() override {
        RunnerTest::SetUp();
        // Rows as the course has them: half a unit long and thick.
        for (int i = -40; i < 120; ++i)
            Row("Ceiling" + std::to_string(i), {0.5f * i + 0.25f, CeilingBottom + 0.25f}, {0.5f, 0.5f});
    }
    // The body's half height at the given scale.
    static float Half(float scale) { return scale * RunnerTemplates::BodySize / 2; }
    float GiantScale() const { return player->playerConfigData->GiantismScale(); }
    // A pad under the running runner throws it to the ceiling: where a runner of normal size touches it.
    engine::Vec3 Fly() {
        const engine::Vec3 end{player->transform().position().x - 3, CeilingBottom - Half(1), 0};
        tape->entries.clear();
        player->DoMoveToJumpEndPosition(end);
        return end;
    }
    void BecomeGiant() {
        player->OnUseItem(ItemType::Gigantism);
        eng().StepSeconds(Player::GiantTween + 0.1);
    }
};

TEST_F(FlightTest, AFlightLandsOnTheCeilingGiantOrNot) {
    for (bool giant : {false, true}) {
        SCOPED_TRACE(giant ? "giant" : "normal size");
        ASSERT_NO_FATAL_FAILURE(StartRun());
        if (giant) BecomeGiant();
        const float scale = giant ? GiantScale() : 1.0f;
        Fly();
        eng().StepSeconds(Player::FlightDuration);
        // The flight carries the runner; no pull is gathered on the way to throw it through the ceiling.
        EXPECT_LT(std::abs(player->Rigidbody()->velocity().y), 1.0f);
        eng().StepSeconds(1);
        EXPECT_EQ(player->CurrentDirectionType(), DirectionType::Left);
        EXPECT_EQ(tape->Count(EventType::DeadPlayer), 0);
        EXPECT_NE(player->PlayerState(), PlayerState::Dead);
        EXPECT_NEAR(player->transform().position().y, CeilingBottom - Half(scale), 0.05f)
            << "standing on the ceiling";
        EXPECT_EQ(flow->UserRoundCount(), 1) << "a flight is a round";

        // Back to the floor for the next case.
        player->KillPlayer();
        eng().StepSeconds(0.5);
        flow->ResetGame().Forget();
        eng().StepSeconds(0.5);
    }
}

TEST_F(FlightTest, TheGiantItemEndingInFlightStopsOnlyTheGrowth) {
    ASSERT_NO_FATAL_FAILURE(StartRun());
    BecomeGiant();
    const engine::Vec3 end = Fly();
    eng().StepSeconds(0.3);
    player->CompleteUseItem(ItemType::Gigantism);
    eng().StepSeconds(Player::FlightDuration - 0.3);
    EXPECT_NEAR(player->transform().position().x, end.x, 0.2f) << "the flight reaches its landing point";
    EXPECT_FLOAT_EQ(player->transform().localScale().x, 1) << "the runner has shrunk back";
    eng().StepSeconds(0.5);
    EXPECT_NEAR(player->transform().position().y, CeilingBottom - Half(1), 0.05f);
    EXPECT_EQ(player->PlayerState(), PlayerState::Move);
}

} // namespace
