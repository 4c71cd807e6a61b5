// The running speed rises with the rounds, by the level steps of the configuration.
#include "core/GameConfigData.h"
#include "core/PlayerConfigData.h"
#include "tests/flow/SceneFixture.h"

using namespace Korvel::Tumbra;

TEST_F(SceneTest, EachLevelStepRaisesTheSpeedFromTheRoundAfterItsRoundCount) {
    StartRun();
    const auto& levels = GameConfigData::Instance()->GameLevelDataArray();
    ASSERT_GE(levels.size(), 3u);
    float speed = scene.player->playerConfigData->DefaultMoveSpeed();
    EXPECT_FLOAT_EQ(scene.player->MoveSpeed(), speed);
    for (const GameLevelData& level : levels) {
        if (level.roundCount == 0) continue; // a step at round 0 never applies
        ASSERT_NE(level.playerSpeed, speed) << "each step changes the speed, so its round shows";
        Rounds(level.roundCount - scene.flow->UserRoundCount());
        EXPECT_FLOAT_EQ(scene.player->MoveSpeed(), speed) << "round " << level.roundCount;
        Rounds(1);
        EXPECT_FLOAT_EQ(scene.player->MoveSpeed(), level.playerSpeed) << "round " << level.roundCount + 1;
        speed = level.playerSpeed;
    }
}
