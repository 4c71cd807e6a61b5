/*
 * Keeps the ranking board in memory and carries the player's runs from submission to verdict.
 * Loading the board rebuilds the sorted list from which places and today's scores are read. A
 * submitted run joins a queue, is written to one node under the player's id, and that node is then
 * polled from Update until a verdict with the same id appears. A ranked verdict reloads the board,
 * and any verdict lets the next queued run go. Runs that cannot be sent are kept in the
 * preferences store until SubmitKeptRuns queues them again.
 */
#include "cloud/RankingManager.h"

#include <algorithm>

#include <nlohmann/json.hpp>

#include "cloud/GlobalFirebaseManager.h"
#include "cloud/GlobalTimeManager.h"
#include "cloud/KeyDB.h"
#include "core/Const.h"
#include "core/GlobalManagerTable.h"
#include "engine/log/Log.h"
#include "engine/prefs/Preferences.h"
#include "protocol/PushId.h"

namespace Korvel {

namespace {
// Prefers the shared game clock, so ages are measured on the same time as the rest of the game;
// the device clock serves when there is no time manager.
DateTime NowTime() {
    if (GlobalTimeManager* time = GlobalManagerTable::TimeManager()) return time->NowTime();
    return std::chrono::floor<std::chrono::microseconds>(std::chrono::system_clock::now());
}
int64_t NowMillis() {
    return Helper::ConvertToUnixTimestamp(NowTime());
}

// One generator for the process: ids of submissions made in one millisecond still differ.
tumbra::protocol::PushIdGenerator& SubmissionIds() {
    static tumbra::protocol::PushIdGenerator ids;
    return ids;
}

// With no user signed in this is the bare prefix, so SubmitRun and SendNext check the uid before a
// write can reach it.
std::string SubmissionPath() {
    return std::string(Submission::Path) + Const::GetUid().value_or("");
}

constexpr int64_t kDayMs = 24LL * 3600 * 1000;
} // namespace

GlobalFirebaseManager* RankingManager::Manager() {
    return GlobalManagerTable::FirebaseManager();
}

void RankingManager::Start() {
    // A score set by a board load that ran before Start is left alone.
    if (!myScoreSet_) {
        myScoreData = ScoreData(0, NowTime());
        myScoreSet_ = true;
    }
    GlobalFirebaseManager* manager = Manager();
    // Without a manager the test board is chosen, so the live one needs an explicit switch.
    targetKey =
        std::string(manager && !manager->IsTestUserDb() ? Key::DB::RankingDB : Key::DB::RankingDBTest);
}

// The callback runs once the board has been rebuilt; with no manager it is dropped and just the
// loading flag is cleared.
void RankingManager::LoadDataBase(std::function<void()> callback) {
    isLoadingDataBase = true;
    engine::Log::Info("LoadDAtaBase");
    GlobalFirebaseManager* manager = Manager();
    if (!manager) {
        isLoadingDataBase = false;
        engine::Log::Info("Load Fail");
        return;
    }
    manager->LoadData(
        targetKey, std::string(Const::FBDBRankingPath),
        [this, callback](const DataSnapshot& snapshot) { LoadRankingCallBack(snapshot, callback); },
        [this] {
            isLoadingDataBase = false;
            engine::Log::Info("Load Success");
        },
        [this] {
            isLoadingDataBase = false;
            engine::Log::Info("Load Fail");
        });
}

void RankingManager::LoadRankingCallBack(const DataSnapshot& snapshot,
                                         const std::function<void()>& callback) {
    scoreDataList.clear();
    const DateTime now = NowTime();
    // Parsing does not throw: bad text gives a discarded value, which is not an object, so the
    // list ends up empty and the callback still runs.
    const auto board = nlohmann::json::parse(snapshot.RawJson, nullptr, false);
    const std::optional<std::string> me = Const::GetUid();
    if (board.is_object()) {
        for (auto it = board.begin(); it != board.end(); ++it) {
            // A record that is not a text reads as one of the wrong shape.
            ScoreData record(it.value().is_string() ? it.value().get<std::string>() : it.value().dump());
            // Stale means more than one day old by the game clock; a record exactly 24 hours old
            // still counts.
            const bool stale = record.LastUpdateTime() + std::chrono::days(1) < now;
            if (!me || it.key() != *me) {
                if (!stale) scoreDataList.push_back(record);
                continue;
            }
            myScoreData = record;
            myScoreSet_ = true;
            // The player's own stale record stays on the list as a zero, while other players'
            // stale records are left out. The zero is set in memory; nothing is written back here.
            if (stale) myScoreData.SetData(0, now);
            scoreDataList.push_back(myScoreData);
        }
    }
    // GetMyRanking relies on this descending order; equal scores keep the order of their keys.
    std::stable_sort(scoreDataList.begin(), scoreDataList.end(),
                     [](const ScoreData& a, const ScoreData& b) { return a.Score() > b.Score(); });
    if (callback) callback();
}

void RankingManager::UpdateRanking(int32_t score) {
    UpdateRanking(score, NowTime());
}

void RankingManager::UpdateRanking(int32_t score, DateTime playedAt) {
    GlobalFirebaseManager* manager = Manager();
    if (!manager || !Const::GetUid() || !manager->DB()) return;
    isLoadingDataBase = true;
    const ScoreData record(score, playedAt);
    // Success goes straight into a reload, so the loading flag stays set from the write until the
    // new board is in.
    manager->DB()->SaveDataAtOnce(
        targetKey, {{Const::FBDBRankingUidPath(), record.ToString()}}, [this] { LoadDataBase(nullptr); },
        [this] {
            isLoadingDataBase = false;
            engine::Log::Info("Save Fail");
        });
}

std::vector<int32_t> RankingManager::TodaysScores() const {
    std::vector<int32_t> scores;
    // Skips zeros, such as the one given to the player's own expired record.
    for (const ScoreData& entry : scoreDataList)
        if (entry.Score() > 0) scores.push_back(entry.Score());
    return scores;
}

// Counts the entries strictly above the score, so ties share the better place: with 90, 70, 70, 50
// on the board, 70 gives 2 and 40 gives 5.
int RankingManager::GetMyRanking(int32_t score) const {
    int place = 1;
    for (const ScoreData& entry : scoreDataList) {
        if (entry.Score() <= score) break;
        ++place;
    }
    return place;
}

void RankingManager::Update() {
    if (awaiting_ && !asking_ && std::chrono::steady_clock::now() >= nextAskAt_) AskVerdict();
}

// Clears just the result shown; a run already queued or awaiting its verdict goes on and can set
// the result again.
void RankingManager::ForgetLastCheck() {
    check_ = RunCheck::None;
    verdict_.reset();
}

void RankingManager::SubmitRun(RunSubmission submission) {
    submission.id = SubmissionIds().Next(NowMillis());
    verdict_.reset();
    GlobalFirebaseManager* manager = Manager();
    if (!manager || !Const::GetUid() || !manager->DB()) {
        Keep(submission);
        check_ = RunCheck::Offline;
        return;
    }
    check_ = RunCheck::Checking;
    outbox_.push_back(std::move(submission));
    SendNext();
}

void RankingManager::SubmitKeptRuns() {
    std::vector<RunSubmission> kept = KeptSubmissions();
    if (kept.empty()) return;
    // The store is emptied before queueing, so a run is not submitted again from it; a failed
    // write puts it back through Keep.
    StoreKept({});
    std::stable_sort(kept.begin(), kept.end(),
                     [](const RunSubmission& a, const RunSubmission& b) { return a.score > b.score; });
    const int64_t now = NowMillis();
    // Starts from the score in memory, so the board should be loaded first. With 50 there and
    // fresh runs of 80, 70 and 40 kept, 80 is queued and the other two are dropped.
    int32_t best = myScoreData.Score();
    for (RunSubmission& run : kept) {
        // Best first: a later one that does not beat the first would not be ranked.
        if (run.playedAtMs + kDayMs < now || run.score <= best) continue;
        best = run.score;
        engine::Log::Info("A run of " + std::to_string(run.score) + " kept on the device is submitted");
        run.id = SubmissionIds().Next(now);
        outbox_.push_back(std::move(run));
    }
    SendNext();
}

void RankingManager::SendNext() {
    // One run is in progress at a time, because all of a player's runs share one node and a second
    // write would replace the first before its verdict.
    if (sending_ || awaiting_ || outbox_.empty()) return;
    GlobalFirebaseManager* manager = Manager();
    if (!manager || !manager->DB() || !Const::GetUid()) return;
    sending_ = true;
    manager->DB()->SaveStringData(
        targetKey, SubmissionPath(), outbox_.front().ToJson().dump(),
        [this] {
            sending_ = false;
            // The run stays at the front of the queue until the write succeeds, so the failure
            // branch still finds it there and keeps it with the rest.
            awaiting_ = std::move(outbox_.front());
            outbox_.pop_front();
            nextAskAt_ = std::chrono::steady_clock::now() + VerdictPoll;
        },
        [this] {
            // Away, or an earlier run of this player still waits for its verdict: these wait on the
            // device for the next login.
            sending_ = false;
            engine::Log::Warning("A run could not be submitted; it is submitted at the next login");
            for (const RunSubmission& run : outbox_)
                Keep(run);
            outbox_.clear();
            if (check_ == RunCheck::Checking) check_ = RunCheck::Offline;
        });
}

void RankingManager::AskVerdict() {
    GlobalFirebaseManager* manager = Manager();
    if (!manager) return;
    asking_ = true;
    // Passed for both success and failure, so either way the next question waits a full poll
    // interval.
    auto again = [this] {
        asking_ = false;
        nextAskAt_ = std::chrono::steady_clock::now() + VerdictPoll;
    };
    manager->LoadData(
        targetKey, SubmissionPath(), [this](const DataSnapshot& snapshot) { TakeVerdict(snapshot); }, again,
        again);
}

void RankingManager::TakeVerdict(const DataSnapshot& snapshot) {
    const auto node = nlohmann::json::parse(snapshot.RawJson, nullptr, false);
    std::optional<SubmissionVerdict> verdict = SubmissionVerdict::FromNode(node);
    // The node may still hold the submission itself or an earlier run's verdict; without a
    // matching id the polling simply continues.
    if (!awaiting_ || !verdict || verdict->id != awaiting_->id) return;
    // Must be cleared before SendNext below, which returns at once while a run is awaited.
    awaiting_.reset();
    verdict_ = verdict;
    if (verdict->accepted) {
        engine::Log::Info("The run of " + std::to_string(verdict->score) + " is verified");
        check_ = RunCheck::Verified;
        if (verdict->ranked) LoadDataBase(nullptr);
    } else {
        engine::Log::Warning("The run was not ranked: " + verdict->reason);
        check_ = RunCheck::Rejected;
    }
    SendNext();
}

std::vector<RunSubmission> RankingManager::KeptSubmissions() {
    std::vector<RunSubmission> kept;
    const auto list =
        nlohmann::json::parse(engine::Preferences::Instance().GetString(KeyKeptRuns, "[]"), nullptr, false);
    if (!list.is_array()) return kept;
    // Entries that cannot be read as a run are skipped, and vanish from the store at the next
    // StoreKept.
    for (const auto& node : list)
        if (auto run = RunSubmission::FromJson(node)) kept.push_back(std::move(*run));
    return kept;
}

void RankingManager::StoreKept(const std::vector<RunSubmission>& kept) {
    nlohmann::json list = nlohmann::json::array();
    for (const RunSubmission& run : kept)
        list.push_back(run.ToJson());
    engine::Preferences::Instance().SetString(KeyKeptRuns, list.dump());
}

void RankingManager::Keep(const RunSubmission& submission) {
    std::vector<RunSubmission> kept = KeptSubmissions();
    kept.push_back(submission);
    const int64_t now = NowMillis();
    // Expired runs go before the trim, so they cannot take the place of a fresh run with a lower
    // score.
    std::erase_if(kept, [now](const RunSubmission& run) { return run.playedAtMs + kDayMs < now; });
    std::stable_sort(kept.begin(), kept.end(),
                     [](const RunSubmission& a, const RunSubmission& b) { return a.score > b.score; });
    // After the sort the lowest scores are at the end, so those are cut; among equal scores the
    // run kept earlier stays.
    if (kept.size() > KeptRuns) kept.resize(KeptRuns);
    StoreKept(kept);
}

} // namespace Korvel
