#pragma once
// The signed-in user as the device keeps it between runs: its id and refresh token in a file of the
// user's data folder that only the owner may read, so a returning guest gets the same user id back.
#include <filesystem>
#include <optional>
#include <string>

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

    // Nothing when the file is absent or unreadable (the player then starts as a new guest).
    static std::optional<AuthUser> Load(const std::filesystem::path& file);
    // Written with owner-only permissions, atomically; false (with a log line) when it fails.
    static bool Save(const std::filesystem::path& file, const AuthUser& user);
    static void Forget(const std::filesystem::path& file);
};

} // namespace Korvel
