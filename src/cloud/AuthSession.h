#pragma once
// The signed-in user as the device keeps it between runs: its id and refresh token in a file of the
// user's data folder that only the owner may read, so a returning guest gets the same user id back.
#include <filesystem>
#include <string>

#include "common/Result.h"

namespace Korvel {

struct AuthUser {
    std::string uid;
    std::string refreshToken;
    std::string idToken;
    std::string displayName;
    std::string email;
    bool isAnonymous = true;
    // Engine real time after which the ID token must not be sent any more.
    double idTokenExpiresAt = 0;
};

class AuthSession {
public:
    static std::filesystem::path DefaultFile();

    // The error code of a load that found no file: the first start, nothing to say.
    static constexpr int kNoSession = 1;
    // Fails, naming the file, when it is absent (kNoSession) or unreadable; the player then starts as
    // a new guest. A file still naming its user but otherwise damaged loads with a warning line.
    static common::Result<AuthUser> Load(const std::filesystem::path& file);
    // Written with owner-only permissions, atomically; fails, naming the file, when it cannot be.
    static common::Status Save(const std::filesystem::path& file, const AuthUser& user);
    static void Forget(const std::filesystem::path& file);
};

} // namespace Korvel
