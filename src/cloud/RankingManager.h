#pragma once
// The one-day leaderboard: every player's best recent score in the ranking instance, loaded whole,
// kept sorted from the highest score. A run that beats the player's record is submitted, with its
// run record, for a verifier to replay; the verifier writes the record, and the check of the run is
// followed until its verdict. A run that cannot be submitted now is kept on the device and submitted
// at the next login.
#include <chrono>
#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "cloud/DataSnapshot.h"
#include "cloud/RunSubmission.h"
#include "cloud/ScoreData.h"
#include "engine/scene/Component.h"

namespace Korvel {

class GlobalFirebaseManager;

class RankingManager : public engine::Component {
public:
    // How often the verdict is asked for while a run is being checked, in wall time: the verifier
    // replays on the machine's clock, whatever the game's runs on.
    static constexpr std::chrono::milliseconds VerdictPoll{100};
    // The best runs of the day kept on the device while they cannot be submitted.
    static constexpr size_t KeptRuns = 3;
    static constexpr const char* KeyKeptRuns = "keptRunSubmissions";

    void Start() override;
    void Update() override;

    // A run that beat the player's record: submitted now, or kept on the device when it cannot be.
    // The id is given here.
    void SubmitRun(RunSubmission submission);
    // The runs kept on the device while offline that still count today, submitted now in turn.
    void SubmitKeptRuns();
    // The game is over again: until a run of it is submitted, nothing is being checked.
    void ForgetLastCheck();
    RunCheck LastRunCheck() const { return check_; }
    const std::optional<SubmissionVerdict>& LastVerdict() const { return verdict_; }
    // The submissions kept on the device, best first.
    static std::vector<RunSubmission> KeptSubmissions();

    void LoadDataBase(std::function<void()> callback);
    void UpdateRanking(int32_t score);
    // A record of a run played at the given time (one kept on the device while offline).
    void UpdateRanking(int32_t score, DateTime playedAt);
    // 1 for the top; equal scores do not push the given one down.
    int GetMyRanking(int32_t score) const;
    bool IsNewBestScore(int32_t score) const { return score > myScoreData.Score(); }

    const ScoreData& MyScoreData() const { return myScoreData; }
    int ScoreDataListCount() const { return static_cast<int>(scoreDataList.size()); }
    const std::vector<ScoreData>& ScoreDataList() const { return scoreDataList; }
    // The scores of today's board, one a player, highest first. The player's stale record is kept
    // in the list as 0 and is no record of the day, so it is left out here.
    std::vector<int32_t> TodaysScores() const;
    bool IsLoadingDataBase() const { return isLoadingDataBase; }
    const std::string& TargetKey() const { return targetKey; }

    // Rebuilds the list from a read of the ranking node (the load's snapshot step).
    void LoadRankingCallBack(const DataSnapshot& snapshot, const std::function<void()>& callback);

private:
    GlobalFirebaseManager* Manager();

    void SendNext();
    void AskVerdict();
    void TakeVerdict(const DataSnapshot& snapshot);
    static void Keep(const RunSubmission& submission);
    static void StoreKept(const std::vector<RunSubmission>& kept);

    std::string targetKey = "TestRanking";
    std::deque<RunSubmission> outbox_;
    std::optional<RunSubmission> awaiting_; // written, its verdict not in yet
    bool sending_ = false, asking_ = false;
    std::chrono::steady_clock::time_point nextAskAt_;
    RunCheck check_ = RunCheck::None;
    std::optional<SubmissionVerdict> verdict_;
    std::vector<ScoreData> scoreDataList;
    ScoreData myScoreData;
    bool myScoreSet_ = false;
    bool isLoadingDataBase = false;
};

} // namespace Korvel
