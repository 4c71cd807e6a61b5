// The bot played as a person plays: its runs stay a pure function of the seed and the persona (the
// same seed gives the same tape, and the tape replays to the run's result), and its human figures
// show in the play: a persona whose every tap is lost never jumps.
#include "core/RunTape.h"
#include "flow/RunKeeper.h"
#include "flow/RunReplay.h"
#include "tests/flow/SceneFixture.h"

using namespace Korvel::Tumbra;

class PersonaRunTest : public SceneTest {
protected:
    struct Played {
        std::vector<RunRecord> records;
        int jumpTaps = 0, missedTaps = 0;
    };
    Played Play(unsigned seed, const BotPersona& persona, double seconds) {
        NewWorld();
        engine::Preferences::Instance().DeleteAll();
        BuildScene(seed, false);
        RunTape::Current().SetSessionSeed(seed);
        auto& bot = engine::GameObject::Create("Bot").AddComponent<AutoPlayer>();
        bot.persona = persona;
        Played played;
        auto& keeper = engine::GameObject::Create("Keeper").AddComponent<RunKeeper>();
        keeper.onRecord = [&played](const RunRecord& r) { played.records.push_back(r); };
        engine::Engine::Instance().StepSeconds(seconds);
        keeper.FinishSession();
        played.jumpTaps = bot.JumpTaps();
        played.missedTaps = bot.MissedTaps();
        return played;
    }
    static int Jumps(const RunRecord& r) {
        int jumps = 0;
        for (const RunInputAt& in : r.inputs)
            jumps += in.input == RunInput::Jump ? 1 : 0;
        return jumps;
    }
};

TEST_F(PersonaRunTest, APersonasRunsRepeatForTheirSeedAndReplayToTheirResult) {
    for (const BotPersona& persona : {BotPersona::Novice(), BotPersona::Casual()}) {
        SCOPED_TRACE(persona.name);
        const Played first = Play(7, persona, 40), again = Play(7, persona, 40);
        ASSERT_FALSE(first.records.empty());
        ASSERT_EQ(first.records.size(), again.records.size());
        for (size_t i = 0; i < first.records.size(); ++i) {
            EXPECT_EQ(first.records[i].inputs, again.records[i].inputs) << "run " << i + 1;
            EXPECT_EQ(first.records[i].result, again.records[i].result) << "run " << i + 1;
            const auto replayed = ReplayRun(first.records[i]);
            ASSERT_TRUE(replayed) << replayed.Error().message;
            EXPECT_EQ(replayed->Differences(first.records[i]), "") << "run " << i + 1;
        }
        EXPECT_GT(first.jumpTaps, 0);
    }
}

TEST_F(PersonaRunTest, HowThePersonaTapsShowsInItsRuns) {
    BotPersona butterfingers = BotPersona::Novice();
    butterfingers.name = "butterfingers";
    butterfingers.missRate = 1;
    const Played lost = Play(7, butterfingers, 30);
    const Played skilled = Play(7, BotPersona::SkilledPlayer(), 30);
    ASSERT_FALSE(lost.records.empty());
    ASSERT_FALSE(skilled.records.empty());
    // Every tap it meant was lost, and lost again when it tried once more: the only press the runner
    // took is the tap on the tutorial's prompt.
    EXPECT_EQ(lost.jumpTaps, 0);
    EXPECT_GE(lost.missedTaps, 2);
    for (const RunRecord& r : lost.records)
        EXPECT_LE(Jumps(r), 1);
    EXPECT_GT(Jumps(skilled.records.front()), 0);
    EXPECT_EQ(skilled.missedTaps, 0);
    // The same seed played otherwise is another run.
    EXPECT_NE(lost.records.front().inputs, skilled.records.front().inputs);
}
