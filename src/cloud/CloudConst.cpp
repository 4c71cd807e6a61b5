// The cloud's parts of Const and Helper: the user shard URLs and the paths under the signed-in user.
#include "cloud/FirebaseManager_Auth.h"
#include "cloud/GlobalFirebaseManager.h"
#include "core/Const.h"
#include "core/GlobalManagerTable.h"
#include "util/Helper.h"

// The key goes between the configured prefix and suffix unchanged. Without a manager the result is
// an empty string.
std::string Const::GetUserDbUrl(const std::string& key) {
    auto* manager = Korvel::GlobalManagerTable::FirebaseManager();
    if (!manager) return {};
    return manager->settings.GetString("userDbUrlPrefix") + key +
           manager->settings.GetString("userDbUrlSuffix");
}

// No manager, no sign-in component, no current user and an empty id all give nothing, so a
// returned id is never empty.
std::optional<std::string> Const::GetUid() {
    auto* manager = Korvel::GlobalManagerTable::FirebaseManager();
    Korvel::FirebaseManager_Auth* auth = manager ? manager->Auth() : nullptr;
    if (!auth || !auth->HasCurrentUser()) return std::nullopt;
    auto uid = auth->GetCurrentUserId();
    if (!uid || uid->empty()) return std::nullopt;
    return uid;
}

// Needs a signed-in user to be meaningful: without one the id part is empty and the path ends in a
// bare "/" that names no user.
std::string Const::FBDBUidPath() {
    return std::string(FBDBUserPath) + GetUid().value_or("") + "/";
}

std::string Const::FBDBRankingUidPath() {
    return std::string(FBDBRankingPath) + GetUid().value_or("") + "/";
}

namespace Korvel {

// With isContainRoot the path starts at the signed-in user's node; without it "coins" simply
// becomes "coins/".
std::string Helper::MakePath(const std::string& header, bool isContainRoot) {
    return isContainRoot ? Const::FBDBUidPath() + header + "/" : header + "/";
}

std::string Helper::MakeSignInAuthPath(const std::string& oauthId) {
    return std::string(Const::FBDBUserPath) + oauthId + "/";
}

// Uses the given key instead of the current user's id, so it does not depend on anyone being
// signed in.
std::string Helper::MakeAuthPath(const std::string& key, const std::string& header) {
    return std::string(Const::FBDBUserPath) + key + "/" + header + "/";
}

} // namespace Korvel
