#pragma once
// The one-day leaderboard: every player's best recent score in the ranking instance, loaded whole,
// kept sorted from the highest score, and the player's own record written when a run beats it.
#include <functional>
#include <string>
#include <vector>

#include "cloud/DataSnapshot.h"
#include "cloud/ScoreData.h"
#include "engine/scene/Component.h"

namespace Korvel {

class GlobalFirebaseManager;

class RankingManager : public engine::Component {
public:
    void Start() override;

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

    std::string targetKey = "TestRanking";
    std::vector<ScoreData> scoreDataList;
    ScoreData myScoreData;
    bool myScoreSet_ = false;
    bool isLoadingDataBase = false;
};

} // namespace Korvel
