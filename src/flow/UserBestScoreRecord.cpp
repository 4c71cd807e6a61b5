/*
 * Keeps best scores in two places, the device and the signed-in user's cloud record, and answers
 * the game flow once for each save. SaveBestScore writes to the device first, then tries the cloud
 * if CloudRecordReachable allows it, with GiveUpLater racing the write. Separately, the GameOver
 * event makes OnGameOver keep the day's best on the device.
 */
#include "flow/UserBestScoreRecord.h"

#include <algorithm>
#include <memory>

#include "cloud/FirebaseCoreManager.h"
#include "cloud/FirebaseManager_Auth.h"
#include "cloud/GlobalDataManager.h"
#include "cloud/GlobalFirebaseManager.h"
#include "cloud/GlobalTimeManager.h"
#include "core/GlobalManagerTable.h"
#include "core/ManagerTable.h"
#include "engine/log/Log.h"
#include "engine/task/Task.h"
#include "flow/DeviceRecord.h"
#include "flow/GameFlowManager.h"

namespace Korvel::Tumbra {

namespace {

// The user record can be written: the cloud is up, somebody is signed in and the record was read or
// made. A shard chosen for a read that then failed is not enough: the record's paths are unknown.
bool CloudRecordReachable(const GlobalDataManager& data) {
    GlobalFirebaseManager* cloud = GlobalManagerTable::FirebaseManager();
    if (!cloud || !cloud->TargetUserDbKey() || !data.GetUserData().HasRecord()) return false;
    FirebaseCoreManager* core = cloud->Core();
    FirebaseManager_Auth* auth = cloud->Auth();
    return core && core->IsUseable() && auth && auth->HasCurrentUser();
}

// The time manager's clock is preferred; without one the system clock is used, cut down to whole
// microseconds.
DateTime NowTime() {
    if (GlobalTimeManager* time = GlobalManagerTable::TimeManager()) return time->NowTime();
    return std::chrono::floor<std::chrono::microseconds>(std::chrono::system_clock::now());
}

} // namespace

// Without a data manager the cloud's part counts as 0, so the device's score decides.
int32_t UserBestScoreRecord::StoredBestScore() const {
    GlobalDataManager* data = GlobalManagerTable::DataManager();
    const int32_t cloud = data ? data->GetUserData().State().BestScore() : 0;
    return std::max(cloud, DeviceRecord::BestScore());
}

void UserBestScoreRecord::SaveBestScore(int32_t score, std::function<void()> onSuccess,
                                        std::function<void(const std::string& error)>) {
    // Kept on the device before anything that can fail or take time, so the score is already there
    // whichever way the cloud write goes.
    DeviceRecord::KeepBestScore(score, true);
    GlobalDataManager* data = GlobalManagerTable::DataManager();
    if (!data || !CloudRecordReachable(*data)) {
        engine::Log::Info("Best score " + std::to_string(score) + " kept on the device until the next login");
        if (onSuccess) onSuccess();
        return;
    }
    // Whichever comes first answers the game flow: the write's outcome or the time limit.
    auto answered = std::make_shared<bool>(false);
    // The flag is shared because the write's callbacks and the timer each hold their own copy of
    // this function. If the time limit answers first, a success that comes later returns at once
    // and the score stays marked for the next login.
    auto answer = [answered, onSuccess](bool sent) {
        if (*answered) return;
        *answered = true;
        if (sent)
            DeviceRecord::MarkBestScoreSent();
        else
            engine::Log::Warning("The best score did not reach the server; it is sent at the next login");
        if (onSuccess) onSuccess();
    };
    data->GetUserData().State().UpdateBestScore(
        score, [answer] { answer(true); }, true, [answer] { answer(false); });
    StartRoutine([this, answer] { return GiveUpLater(answer); });
}

// The function is taken by value so the coroutine owns a copy through the wait. If the write has
// already answered, this late call does nothing.
engine::Task<void> UserBestScoreRecord::GiveUpLater(std::function<void(bool sent)> answer) {
    {
        auto wait = engine::WaitRealSeconds(saveTimeoutSeconds);
        co_await wait;
    }
    answer(false);
}

void UserBestScoreRecord::AddEvents() {
    AddEvent(EventType::GameOver, [this] { OnGameOver(); });
}

void UserBestScoreRecord::OnGameOver() {
    GameFlowManager* flow = ManagerTable::GameFlowManager();
    // A run that scored nothing is not kept as a day's best.
    if (flow && flow->CurrentPlayerScore() > 0)
        DeviceRecord::KeepDayBest(flow->CurrentPlayerScore(), NowTime());
}

} // namespace Korvel::Tumbra
