#pragma once
// The signed-in user's record as the game holds it: today one state section with the best score.
// Stored at users/<uid> of the user's shard as {"state": {"bestScore": n}}; other members are ignored.
#include <functional>
#include <memory>
#include <string>

#include <nlohmann/json.hpp>

#include "cloud/BoundData.h"

namespace Korvel {

class UserStateData {
public:
    UserStateData() = default;
    // path: the state section's, ending with "/".
    explicit UserStateData(const std::string& path);

    int32_t BestScore() const { return bestScore.Value(); }
    // From the section's JSON object; anything else leaves it as it is.
    void ParseData(const nlohmann::json& data);
    void UpdateBestScore(int32_t bestScore, std::function<void()> callback, bool isSave,
                         std::function<void()> failedCallback = {});
    nlohmann::json ToJson() const;

    IntData bestScore;
};

class UserData {
public:
    UserStateData& State() { return state; }
    const UserStateData& State() const { return state; }

    // Writes {bestScore: 0} as the new user's state section; callback runs once it is stored.
    void NewUser(const std::string& uid, std::function<void()> callback,
                 std::function<void()> failedCallback = {});
    // From the JSON of a stored record.
    void LoadUser(const nlohmann::json& userData);
    // Writes whatever is pending and reports the outcome.
    void UpdateAllUserData(std::function<void()> callback, std::function<void()> failedCallback);
    // The record was loaded or its creation was written: until then its paths name no user.
    bool HasRecord() const { return *hasRecord; }

private:
    void RebuildState();
    UserStateData state;
    // Shared with the creation's callback, which may outlive a record rebuilt meanwhile.
    std::shared_ptr<bool> hasRecord = std::make_shared<bool>(false);
};

} // namespace Korvel
