/*
 * Plays recorded runs again without a player and compares what comes of them. ReplayRun sets up a
 * world of its own, loads the tape with the record's seed and inputs, builds the scene, and drives
 * the loop to the recorded length. A RunKeeper in that world gathers the figures, just as in live
 * play. MakeReplayReport then sets the replays beside their records and totals them.
 */
#include "flow/RunReplay.h"

#include <algorithm>

#include "core/RunTape.h"
#include "engine/scene/Engine.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/SceneManager.h"
#include "engine/world/World.h"
#include "flow/InGameScene.h"
#include "flow/RunKeeper.h"
#include "flow/RunReplayer.h"
#include "flow/SealedWorld.h"

namespace Korvel::Tumbra {

namespace {
// The scene's start-up lays the first ground a few frames after it is built.
constexpr int kMostTicksBeforeTheRun = 600;
} // namespace

// Adds leftover inputs to the differing figures, as in "score 12 recorded, 14 replayed; 2 recorded
// inputs never taken".
std::string Replayed::Differences(const RunRecord& record) const {
    std::string differences = record.result.Differences(result);
    if (untaken > 0)
        differences += std::string(differences.empty() ? "" : "; ") + std::to_string(untaken) +
                       " recorded inputs never taken";
    return differences;
}

common::Result<Replayed> ReplayRun(const RunRecord& record, const ReplayOptions& options) {
    if (common::Status playable = record.CheckPlayableHere(); !playable) return playable.Error();
    // Written as a negation so that NaN is refused too; a test for <= 0 would let it through.
    if (!(options.drawFps > 0)) return common::Fail("the drawing rate must be above 0");
    engine::World world;
    // Declared after the world, so it is destroyed first and the world outlives its time as the
    // current one.
    engine::World::Scope current(world);
    PrepareSealedWorld(world, record.tickSeconds, options.drawFps);
    engine::Engine& loop = engine::Engine::Instance();

    RunTape& tape = RunTape::Current();
    // Comes before the scene is built and ticked, so the seed and inputs are in place when the run
    // begins.
    tape.LoadForReplay(record.seed, record.inputs);
    common::Result<InGameScene> scene = BuildSealedRunScene(record.tutorialShown);
    if (!scene) return scene.Error();
    // Its file, folder and listener stay unset, so the replay writes no record.
    auto& keeper = engine::GameObject::Create("RunKeeper").AddComponent<RunKeeper>();
    engine::GameObject::Create("RunReplayer").AddComponent<RunReplayer>().scene = *scene;

    // Single ticks, so that the wait ends on the tick where the run begins and not partway through
    // a larger frame.
    for (int i = 0; !tape.InRun() && i < kMostTicksBeforeTheRun; ++i)
        loop.Tick();
    if (!tape.InRun()) return common::Fail("the game scene never laid its course");
    // Displayed frames while a whole one fits before the end, then single ticks, so the replay stops
    // on the run's last tick whatever the drawing rate.
    const double frame = loop.SimulatedFrameTime(), tick = loop.TickSeconds();
    while (tape.RunTick() < record.ticks) {
        const double left = static_cast<double>(record.ticks - tape.RunTick()) * tick;
        // The extra tick leaves room for a frame that runs one tick more than its length suggests.
        // With frames two ticks long, ten ticks left give a Step and two left give a Tick.
        if (left >= frame + tick)
            loop.Step();
        else
            loop.Tick();
    }
    Replayed replayed;
    replayed.result = keeper.ResultSoFar();
    // DecodeInputs allows an input on the last tick, so the bound is one past it.
    replayed.untaken = tape.Untaken(record.ticks + 1);
    return replayed;
}

nlohmann::json MakeReplayReport(const std::vector<RunRecord>& records, const std::vector<Replayed>& replays) {
    nlohmann::json report;
    nlohmann::json runList = nlohmann::json::array(), compared = nlohmann::json::array();
    int rounds = 0, score = 0, maxRound = 0, deaths = 0, continues = 0, coins = 0, ai = 0;
    nlohmann::json items = nlohmann::json::object();
    // These kinds appear in the report even at 0; others are added when a run has them.
    for (const char* kind : {"Gigantism", "Bridge", "FeverTime"})
        items[kind] = 0;
    for (size_t i = 0; i < replays.size(); ++i) {
        const RunResult& r = replays[i].result;
        runList.push_back(
            {{"score", r.score}, {"coins", r.coins}, {"rounds", r.rounds}, {"continues", r.continues}});
        rounds += r.rounds;
        // The score is the best of the runs, while rounds are both summed and maximised: scores 5
        // and 9 with rounds 3 and 4 report score 9, rounds 7, max_round 4.
        score = std::max(score, r.score);
        maxRound = std::max(maxRound, r.rounds);
        deaths += r.deaths;
        continues += r.continues;
        coins += r.coins;
        ai += r.aiSpawned;
        for (const auto& [kind, count] : r.items)
            items[kind] = items.value(kind, 0) + count;
        // Replays and records pair by index. A replay with no record gets a null recorded side and
        // an empty difference text.
        const std::string differences = i < records.size() ? replays[i].Differences(records[i]) : "";
        compared.push_back({{"recorded", i < records.size() ? records[i].result.ToJson() : nlohmann::json()},
                            {"replayed", r.ToJson()},
                            {"same", differences.empty()},
                            {"differences", differences}});
    }
    report["runs"] = runList.size();
    report["run_list"] = runList;
    report["rounds"] = rounds;
    report["max_round"] = maxRound;
    report["score"] = score;
    report["deaths"] = deaths;
    report["continues"] = continues;
    report["coins"] = coins;
    report["items"] = items;
    report["ai_spawned"] = ai;
    report["replays"] = compared;
    return report;
}

} // namespace Korvel::Tumbra
