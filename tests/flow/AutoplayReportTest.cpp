// The autoplay bot plays the whole game headless; the report of what it did must hold together and
// come out the same for the same seed.
#include "flow/RunRecorder.h"
#include "flow/RunReport.h"
#include "tests/flow/SceneFixture.h"

using namespace Korvel::Tumbra;

class AutoplayTest : public SceneTest {
protected:
    // One headless session of the given simulated seconds in a world of its own, as
    // `tumbra --headless --autoplay` plays it.
    nlohmann::json PlaySession(unsigned seed, double seconds, int continues) {
        NewWorld();
        engine::Preferences::Instance().DeleteAll();
        auto& eng = engine::Engine::Instance();
        engine::LogCapture log;
        // A fresh player: the bot also answers the tutorial prompt.
        BuildScene(seed, false);
        engine::GameObject::Create("Bot").AddComponent<AutoPlayer>().continuesLeft = continues;
        auto& recorder = engine::GameObject::Create("Recorder").AddComponent<RunRecorder>();
        eng.RecordFrameTimes(true);
        eng.StepSeconds(seconds);
        SessionFigures figures;
        figures.frameSeconds = eng.FrameTimes();
        figures.frames = static_cast<long>(figures.frameSeconds.size());
        figures.simSeconds = engine::Time::unscaledTime();
        nlohmann::json report = MakeReport(figures, &recorder, ErrorLines(log.Lines()));
        return report;
    }
};

TEST_F(AutoplayTest, AutoplayPlaysRunsWhoseScoresAreTheirCoinsAndTheSameSeedGivesTheSameReport) {
    nlohmann::json first = PlaySession(5, 90, 2);
    nlohmann::json second = PlaySession(5, 90, 2);

    ASSERT_GE(first["runs"].get<int>(), 1);
    EXPECT_EQ(first["log_errors"], nlohmann::json::array()) << first["log_errors"].dump(1);
    EXPECT_GE(first["max_round"].get<int>(), 10) << "the bot keeps the runner alive round after round";
    EXPECT_EQ(first["events"]["EndTutorial"], 1);
    int coins = 0;
    for (const auto& run : first["run_list"]) {
        EXPECT_EQ(run["score"], run["coins"]) << run.dump();
        EXPECT_GT(run["rounds"].get<int>(), 0) << run.dump();
        coins += run["coins"].get<int>();
    }
    EXPECT_EQ(first["coins"].get<int>(), coins);
    EXPECT_LE(first["continues"].get<int>(), 2);
    EXPECT_EQ(first["deaths"].get<int>(), first["events"].value("GameOver", 0));

    for (nlohmann::json* r : {&first, &second}) {
        r->erase("wall_seconds");
        r->erase("frame_ms");
    }
    EXPECT_EQ(first, second);
}
