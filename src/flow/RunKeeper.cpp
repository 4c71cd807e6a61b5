/*
 * Builds the record of the run being played and hands it on. Callbacks on the run's tape open a
 * fresh current_ when a run begins and complete it with inputs, length and result when it ends,
 * after which Keep writes it out. In between, bus events count coins, deaths, continues and items
 * into current_, while ResultSoFar reads score, rounds and computer runners on demand. A game over
 * also sends a copy of the unfinished run to the ranking if its score is a new best.
 */
#include "flow/RunKeeper.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

#include "cloud/RankingManager.h"
#include "core/GlobalManagerTable.h"
#include "core/ManagerTable.h"
#include "course/CourseRunState.h"
#include "engine/log/Log.h"
#include "engine/scene/Engine.h"
#include "flow/GameFlowManager.h"
#include "runners/PlayerManager.h"
#include "util/Helper.h"

namespace Korvel::Tumbra {

namespace {
constexpr const char* kExtension = ".tumbrarun";
int32_t AISpawnedSoFar() {
    const PlayerManager* manager = ManagerTable::PlayerManager();
    return manager ? manager->SpawnedAICount() : 0;
}
} // namespace

// The tape's callbacks hold a bare this, so they are cleared before the object goes. With no
// current world the tape is not asked for.
RunKeeper::~RunKeeper() {
    if (!engine::World::TryCurrent()) return;
    RunTape& tape = RunTape::Current();
    tape.onRunBegan = nullptr;
    tape.onRunEnding = nullptr;
}

void RunKeeper::Awake() {
    RegisterEvents();
    RunTape& tape = RunTape::Current();
    tape.onRunBegan = [this] { RunBegan(); };
    tape.onRunEnding = [this] { RunEnding(); };
    // A run already under way has passed its beginning, so its record is opened here.
    if (tape.InRun()) RunBegan();
}

void RunKeeper::AddEvents() {
    AddEvent(EventType::GetCoin, [this] { ++current_.result.coins; });
    // The death is counted first, so the submitted result includes it.
    AddEvent(EventType::GameOver, [this] {
        ++current_.result.deaths;
        SubmitIfBest();
    });
    AddEvent(EventType::ContinueGame, [this] { ++current_.result.continues; });
    AddEvent<UseItemData>(EventType::UseItem, [this](const UseItemData& d) {
        ++current_.result.items[Helper::EnumToString(d.itemType)];
    });
}

void RunKeeper::RunBegan() {
    const RunTape& tape = RunTape::Current();
    current_ = RunRecord{};
    current_.build = BuildId();
    current_.content = ContentDigest();
    current_.seed = tape.RunSeed();
    current_.tutorialShown = CourseRunState::IsShowTutorial();
    current_.tickSeconds = engine::Engine::Instance().TickSeconds();
    current_.playedAtMs = std::chrono::duration_cast<std::chrono::milliseconds>(
                              std::chrono::system_clock::now().time_since_epoch())
                              .count();
    // The spawn count now is the baseline that ResultSoFar subtracts: 7 here and 12 later make 5
    // for this run.
    aiAtStart_ = AISpawnedSoFar();
}

void RunKeeper::RunEnding() {
    const RunTape& tape = RunTape::Current();
    current_.inputs = tape.Inputs();
    // A course that was laid but never played is no run.
    const bool started = std::any_of(current_.inputs.begin(), current_.inputs.end(),
                                     [](const RunInputAt& in) { return in.input == RunInput::Start; });
    if (!started) return;
    current_.ticks = tape.RunTick();
    current_.result = ResultSoFar();
    Keep(current_);
}

void RunKeeper::SubmitIfBest() {
    RankingManager* ranking = GlobalManagerTable::RankingManager();
    const RunTape& tape = RunTape::Current();
    if (!ranking || !tape.InRun() || tape.Replaying()) return;
    ranking->ForgetLastCheck();
    // A copy, because the run may go on after a continue and current_ must keep counting.
    RunRecord soFar = current_;
    soFar.inputs = tape.Inputs();
    soFar.ticks = tape.RunTick();
    soFar.result = ResultSoFar();
    if (!ranking->IsNewBestScore(soFar.result.score)) return;
    RunSubmission submission;
    submission.record = soFar.ToLine();
    submission.score = soFar.result.score;
    submission.rounds = soFar.result.rounds;
    submission.playedAtMs = soFar.playedAtMs;
    ranking->SubmitRun(std::move(submission));
}

RunResult RunKeeper::ResultSoFar() const {
    RunResult result = current_.result;
    if (const GameFlowManager* flow = ManagerTable::GameFlowManager()) {
        result.score = flow->CurrentPlayerScore();
        result.rounds = flow->UserRoundCount();
    }
    result.aiSpawned = AISpawnedSoFar() - aiAtStart_;
    return result;
}

void RunKeeper::FinishSession() {
    RunTape::Current().EndRun();
}

void RunKeeper::Keep(const RunRecord& record) {
    ++written_;
    // A failed write is logged, and the steps below still run.
    if (!recordFile.empty())
        if (common::Status added = AppendRunRecord(recordFile, record); !added)
            engine::Log::Error(added.Error().message);
    if (!keptFolder.empty()) {
        std::error_code ec;
        std::filesystem::create_directories(keptFolder, ec);
        char name[64];
        // Fifteen zero-padded digits make name order time order, and the run number parts runs of
        // the same millisecond. Time 5000 and run 1007 give 000000000005000-007.tumbrarun.
        std::snprintf(name, sizeof name, "%015lld-%03d%s", static_cast<long long>(record.playedAtMs),
                      RunTape::Current().RunNumber() % 1000, kExtension);
        const std::filesystem::path file = keptFolder / name;
        // AppendRunRecord adds to what exists, so a file of the same name goes first.
        std::filesystem::remove(file, ec);
        if (common::Status kept = AppendRunRecord(file, record); !kept) {
            engine::Log::Warning(kept.Error().message);
        } else {
            // Only the newest runs stay; names sort by the time they were played.
            std::vector<std::filesystem::path> runs;
            for (const auto& entry : std::filesystem::directory_iterator(keptFolder, ec))
                if (entry.path().extension() == kExtension) runs.push_back(entry.path());
            std::sort(runs.begin(), runs.end());
            // Oldest first: 22 files lose indices 0 and 1. Adding KeptRuns to i, not subtracting
            // it from size(), avoids unsigned wrap-around when there are fewer than 20 files.
            for (size_t i = 0; i + KeptRuns < runs.size(); ++i)
                std::filesystem::remove(runs[i], ec);
        }
    }
    if (onRecord) onRecord(record);
}

} // namespace Korvel::Tumbra
