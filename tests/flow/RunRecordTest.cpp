// Runs kept as records replay, headless and in a fresh world, to the result they had; a damaged record
// is told from a sound one and never replays without a word.
#include <fstream>

#include "core/Const.h"
#include "core/RunTape.h"
#include "engine/app/Digest.h"
#include "flow/RunKeeper.h"
#include "flow/RunRecorder.h"
#include "flow/RunReplay.h"
#include "tests/flow/SceneFixture.h"

using namespace Korvel::Tumbra;

namespace {

std::string Body(const std::string& line) {
    return line.substr(line.find(' ', std::string("tumbra-run ").size()) + 1);
}

// A record line re-signed after its body was changed: what a forger (or a careful editor) makes.
std::string Resigned(const std::string& body) {
    return "tumbra-run " + engine::Digest::Of(body) + " " + body;
}

} // namespace

class RunRecordTest : public SceneTest {
protected:
    struct Session {
        std::vector<RunRecord> records;
        int startedRuns = 0;
    };
    // A headless session the bot plays, each run kept as `tumbra --record` keeps it. With dieAt, the
    // local runner dies that many seconds in (the bot then goes home and plays again).
    Session PlayAndKeep(unsigned seed, double seconds, int continues, bool tutorialShown, double dieAt = 0) {
        NewWorld();
        engine::Preferences::Instance().DeleteAll();
        BuildScene(seed, tutorialShown);
        RunTape::Current().SetSessionSeed(seed);
        engine::GameObject::Create("Bot").AddComponent<AutoPlayer>().continuesLeft = continues;
        auto& recorder = engine::GameObject::Create("Recorder").AddComponent<RunRecorder>();
        Session session;
        auto& keeper = engine::GameObject::Create("Keeper").AddComponent<RunKeeper>();
        keeper.onRecord = [&session](const RunRecord& r) { session.records.push_back(r); };
        if (dieAt > 0) {
            engine::Engine::Instance().StepSeconds(dieAt);
            Post(EventType::DeadPlayer, DeadPlayerData{Const::PlayerId});
        }
        engine::Engine::Instance().StepSeconds(seconds - dieAt);
        keeper.FinishSession();
        session.startedRuns = static_cast<int>(recorder.Runs().size());
        return session;
    }
};

TEST_F(RunRecordTest, EveryRunTheBotPlaysReplaysToItsResultAtAnyDrawingRate) {
    struct Case {
        unsigned seed;
        double seconds;
        int continues;
        bool tutorialShown;
    };
    // A first start with its tutorial and continues; a returning player whose session has several runs.
    for (const Case& c : {Case{5, 80, 2, false}, Case{11, 150, 0, true}}) {
        SCOPED_TRACE("seed " + std::to_string(c.seed));
        const Session session = PlayAndKeep(c.seed, c.seconds, c.continues, c.tutorialShown);
        ASSERT_GE(session.startedRuns, 1);
        EXPECT_EQ(static_cast<int>(session.records.size()), session.startedRuns) << "every run is kept";
        for (const RunRecord& record : session.records) {
            EXPECT_GT(record.result.rounds, 0);
            const auto parsed = RunRecord::Parse(record.ToLine());
            ASSERT_TRUE(parsed) << parsed.Error().message;
            for (double fps : {60.0, 30.0, 144.0}) {
                const auto replayed = ReplayRun(*parsed, {fps});
                ASSERT_TRUE(replayed) << replayed.Error().message;
                EXPECT_EQ(replayed->Differences(record), "") << "at " << fps << " frames a second";
            }
        }
    }
}

TEST_F(RunRecordTest, ARunAfterHomeReplaysToItsResultAsTheSameRunFromAFreshScene) {
    // The first run dies on a course it went round, leaving stages with rows put away and items shrunk
    // away; the bot goes home and plays again. Each run after Home replays in a fresh scene.
    const Session session = PlayAndKeep(3, 130, 0, true, 60);
    ASSERT_GE(session.records.size(), 2u);
    for (size_t i = 1; i < session.records.size(); ++i) {
        SCOPED_TRACE("run " + std::to_string(i + 1));
        const RunRecord& record = session.records[i];
        EXPECT_GT(record.result.rounds, 0);
        const auto replayed = ReplayRun(record);
        ASSERT_TRUE(replayed) << replayed.Error().message;
        EXPECT_EQ(replayed->Differences(record), "");
    }
}

TEST_F(RunRecordTest, AReplayThatGoesAnotherWaySaysHow) {
    const Session session = PlayAndKeep(5, 40, 0, true);
    ASSERT_FALSE(session.records.empty());
    RunRecord record = session.records.front();
    ASSERT_GT(record.inputs.size(), 3u);
    // The run's jumps a little later than they were taken: the runner meets its hazards otherwise.
    for (RunInputAt& in : record.inputs)
        if (in.input == RunInput::Jump) in.tick += 9;
    const auto replayed = ReplayRun(record);
    ASSERT_TRUE(replayed) << replayed.Error().message;
    EXPECT_NE(replayed->Differences(record), "");
}

TEST_F(RunRecordTest, DamagedRecordsAreRefusedWithTheirReason) {
    const Session session = PlayAndKeep(5, 20, 0, true);
    ASSERT_FALSE(session.records.empty());
    const RunRecord& sound = session.records.front();
    const std::string line = sound.ToLine(), body = Body(line);
    auto replace = [&](const std::string& from, const std::string& to) {
        std::string b = body;
        const size_t at = b.find(from);
        EXPECT_NE(at, std::string::npos) << from;
        return b.replace(at, from.size(), to);
    };
    struct Case {
        const char* what;
        std::string line;
        const char* reason;
    };
    const Case cases[] = {
        {"cut short", line.substr(0, line.size() / 2), "truncated"},
        {"cut in its digest", line.substr(0, 40), "truncated"},
        {"a figure changed", line.substr(0, line.size() - body.size()) + replace("\"score\":", "\"score\":1"),
         "altered"},
        {"not a record", "hello", "not a run record"},
        {"re-signed with a broken input", Resigned(replace("\"inputs\":\"s", "\"inputs\":\"x")),
         "unknown input"},
        {"re-signed with an input past the end", Resigned(replace("\"ticks\":", "\"ticks\":1,\"x\":")),
         "after"},
        {"re-signed without its seed", Resigned(replace("\"seed\":", "\"sed\":")), "lacks a field"},
        {"re-signed in another format", Resigned(replace("\"format\":1", "\"format\":2")), "format 2"},
    };
    for (const Case& c : cases) {
        const auto parsed = RunRecord::Parse(c.line);
        ASSERT_FALSE(parsed) << c.what;
        EXPECT_NE(parsed.Error().message.find(c.reason), std::string::npos)
            << c.what << ": " << parsed.Error().message;
    }
    // Sound records of another build or other content parse, and are not replayed here.
    RunRecord other = sound;
    other.build = "0.0.9+elsewhere";
    EXPECT_NE(other.CheckPlayableHere().Error().message.find("build 0.0.9+elsewhere"), std::string::npos);
    EXPECT_FALSE(ReplayRun(other));
    other = sound;
    other.content[0] = other.content[0] == 'a' ? 'b' : 'a';
    EXPECT_NE(other.CheckPlayableHere().Error().message.find("other content"), std::string::npos);
    EXPECT_TRUE(sound.CheckPlayableHere());
}

TEST_F(RunRecordTest, TheDataFolderKeepsTheLastTwentyRunsAndTheRecordFileEveryRun) {
    const auto dir = std::filesystem::temp_directory_path() / ("tumbra-kept-" + std::to_string(::getpid()));
    std::filesystem::remove_all(dir);
    auto& keeper = engine::GameObject::Create("Keeper").AddComponent<RunKeeper>();
    keeper.keptFolder = dir / "runs";
    keeper.recordFile = dir / "all.rec";
    std::filesystem::create_directories(dir);
    // Runs begin and end as Home begins the next one.
    for (int i = 0; i < RunKeeper::KeptRuns + 3; ++i) {
        StartRun();
        Seconds(0.5);
        scene.flow->ResetGame().Forget(); // Home
        for (int f = 0; f < 600 && !scene.titlePopup->IsOpen(); ++f)
            Step();
        ASSERT_TRUE(scene.titlePopup->IsOpen());
    }
    int kept = 0;
    for (const auto& entry : std::filesystem::directory_iterator(dir / "runs")) {
        ++kept;
        EXPECT_TRUE(ReadRunRecords(entry.path()));
    }
    EXPECT_EQ(kept, RunKeeper::KeptRuns);
    const auto all = ReadRunRecords(dir / "all.rec");
    ASSERT_TRUE(all) << all.Error().message;
    EXPECT_EQ(static_cast<int>(all->size()), RunKeeper::KeptRuns + 3);
    std::filesystem::remove_all(dir);
}
