/*
 * Holds the signed-in user's state and sends it to the database through the Firebase manager. A
 * record begins either with NewUser, which writes a zero score, or with LoadUser, which reads a
 * stored one; both rebuild the state first, so no score of an earlier record carries over. Writes
 * are handed to UpdateSaveData and then pushed out by SaveDataAtOnce.
 */
#include "cloud/UserData.h"

#include "cloud/GlobalFirebaseManager.h"
#include "core/GlobalManagerTable.h"
#include <limits>

#include "engine/log/Log.h"
#include "util/Helper.h"

namespace Korvel {

UserStateData::UserStateData(const std::string& path)
    : bestScore(path + Helper::MakePath("bestScore", false), 0) {}

void UserStateData::ParseData(const nlohmann::json& data) {
    if (!data.is_object()) return;
    auto it = data.find("bestScore");
    // A missing or non-numeric score is passed on as NaN, not skipped.
    bestScore.UpdateLocalData(it != data.end() && it->is_number() ? it->get<double>()
                                                                  : std::numeric_limits<double>::quiet_NaN());
}

void UserStateData::UpdateBestScore(int32_t value, std::function<void()> callback, bool isSave,
                                    std::function<void()> failedCallback) {
    bestScore.UpdateServerData(value, std::move(callback), isSave, std::move(failedCallback));
}

nlohmann::json UserStateData::ToJson() const {
    return {{"bestScore", bestScore.Value()}};
}

void UserData::RebuildState() {
    state = UserStateData(Helper::MakePath("state", true));
}

void UserData::NewUser(const std::string& uid, std::function<void()> callback,
                       std::function<void()> failedCallback) {
    // The record counts as absent from here until the write succeeds; on failure it stays so.
    RebuildState();
    *hasRecord = false;
    GlobalFirebaseManager* manager = GlobalManagerTable::FirebaseManager();
    if (!manager) {
        if (failedCallback) failedCallback();
        return;
    }
    manager->UpdateSaveData(
        {{Helper::MakeAuthPath(uid, "state"), state.ToJson()}},
        [callback, made = hasRecord] {
            *made = true;
            // Runs after the flag is set, so the callback already sees HasRecord as true.
            if (callback) callback();
            engine::Log::Info("Complete make new user.");
        },
        std::move(failedCallback));
    manager->SaveDataAtOnce();
}

void UserData::LoadUser(const nlohmann::json& userData) {
    // The flag is set even when the data is no object or has no state section; the score then
    // stays 0.
    RebuildState();
    *hasRecord = true;
    if (!userData.is_object()) return;
    auto it = userData.find("state");
    if (it != userData.end() && it->is_object()) state.ParseData(*it);
}

void UserData::UpdateAllUserData(std::function<void()> callback, std::function<void()> failedCallback) {
    GlobalFirebaseManager* manager = GlobalManagerTable::FirebaseManager();
    if (!manager) {
        if (failedCallback) failedCallback();
        return;
    }
    // The empty set adds no new values, so only what was already pending is written.
    manager->UpdateSaveData({}, std::move(callback), std::move(failedCallback));
    manager->SaveDataAtOnce();
}

} // namespace Korvel
