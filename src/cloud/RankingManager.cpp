#include "cloud/RankingManager.h"

#include <algorithm>

#include <nlohmann/json.hpp>

#include "cloud/GlobalFirebaseManager.h"
#include "cloud/GlobalTimeManager.h"
#include "cloud/KeyDB.h"
#include "core/Const.h"
#include "core/GlobalManagerTable.h"
#include "engine/log/Log.h"

namespace Korvel {

namespace {
DateTime NowTime() {
    if (GlobalTimeManager* time = GlobalManagerTable::TimeManager()) return time->NowTime();
    return std::chrono::floor<std::chrono::microseconds>(std::chrono::system_clock::now());
}
} // namespace

GlobalFirebaseManager* RankingManager::Manager() {
    return GlobalManagerTable::FirebaseManager();
}

void RankingManager::Start() {
    if (!myScoreSet_) {
        myScoreData = ScoreData(0, NowTime());
        myScoreSet_ = true;
    }
    GlobalFirebaseManager* manager = Manager();
    targetKey =
        std::string(manager && !manager->IsTestUserDb() ? Key::DB::RankingDB : Key::DB::RankingDBTest);
}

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
    const auto board = nlohmann::json::parse(snapshot.RawJson, nullptr, false);
    const std::optional<std::string> me = Const::GetUid();
    if (board.is_object()) {
        for (auto it = board.begin(); it != board.end(); ++it) {
            // A record that is not a text reads as one of the wrong shape.
            ScoreData record(it.value().is_string() ? it.value().get<std::string>() : it.value().dump());
            const bool stale = record.LastUpdateTime() + std::chrono::days(1) < now;
            if (!me || it.key() != *me) {
                if (!stale) scoreDataList.push_back(record);
                continue;
            }
            myScoreData = record;
            myScoreSet_ = true;
            if (stale) myScoreData.SetData(0, now);
            scoreDataList.push_back(myScoreData);
        }
    }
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
    manager->DB()->SaveDataAtOnce(
        targetKey, {{Const::FBDBRankingUidPath(), record.ToString()}}, [this] { LoadDataBase(nullptr); },
        [this] {
            isLoadingDataBase = false;
            engine::Log::Info("Save Fail");
        });
}

std::vector<int32_t> RankingManager::TodaysScores() const {
    std::vector<int32_t> scores;
    for (const ScoreData& entry : scoreDataList)
        if (entry.Score() > 0) scores.push_back(entry.Score());
    return scores;
}

int RankingManager::GetMyRanking(int32_t score) const {
    int place = 1;
    for (const ScoreData& entry : scoreDataList) {
        if (entry.Score() <= score) break;
        ++place;
    }
    return place;
}

} // namespace Korvel
