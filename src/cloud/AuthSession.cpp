/*
 * Keeps the signed-in user between runs as one JSON object. Save writes it through a temporary
 * file, Load reads it back and yields nothing when the user id or refresh token is unusable, and
 * Forget deletes it. The ID token, its expiry and the display name are not written, so a loaded
 * user still has to obtain an ID token.
 */
#include "cloud/AuthSession.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <nlohmann/json.hpp>

#include "engine/log/Log.h"
#include "engine/resources/Resources.h"

namespace Korvel {

std::filesystem::path AuthSession::DefaultFile() {
    return engine::Paths::UserDataDir() / "auth" / "session.json";
}

std::optional<AuthUser> AuthSession::Load(const std::filesystem::path& file) {
    std::ifstream in(file);
    if (!in) return std::nullopt;
    // With exceptions off, broken text parses to a discarded value, which is not an object and so
    // fails the check below.
    auto json = nlohmann::json::parse(in, nullptr, false);
    // A missing key reads as null, so it takes the same branch as a value of the wrong type.
    if (!json.is_object() || !json.value("uid", nlohmann::json()).is_string() ||
        !json.value("refreshToken", nlohmann::json()).is_string()) {
        engine::Log::Warning("The stored sign-in in " + file.string() + " is unreadable; signing in anew");
        return std::nullopt;
    }
    AuthUser user;
    user.uid = json["uid"].get<std::string>();
    user.refreshToken = json["refreshToken"].get<std::string>();
    user.isAnonymous = json.value("isAnonymous", true);
    if (json.contains("email") && json["email"].is_string()) user.email = json["email"].get<std::string>();
    if (user.uid.empty() || user.refreshToken.empty()) return std::nullopt;
    return user;
}

bool AuthSession::Save(const std::filesystem::path& file, const AuthUser& user) {
    std::error_code ec;
    std::filesystem::create_directories(file.parent_path(), ec);
    // The folder too: nobody else needs to list it.
    ::chmod(file.parent_path().c_str(), 0700);
    const std::string text = nlohmann::json{
        {"uid", user.uid},
        {"refreshToken", user.refreshToken},
        {"isAnonymous", user.isAnonymous},
        {"email", user.email}}.dump();
    // The temporary file sits in the same folder, so the rename stays within one file system and
    // replaces the old session in a single step.
    const std::filesystem::path temp = file.string() + ".tmp";
    // Created owner-only from the start, so the token is never readable by others, not even briefly.
    int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0) {
        engine::Log::Warning("The sign-in cannot be kept in " + file.string() +
                             "; the next start signs in anew");
        return false;
    }
    ::fchmod(fd, 0600);
    bool ok = ::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
    // Each call stands before "&& ok" so that it runs even after a failed write; otherwise the
    // descriptor would leak. The sync comes before the rename, so the final name does not point at
    // data still unwritten.
    ok = ::fsync(fd) == 0 && ok;
    ok = ::close(fd) == 0 && ok;
    if (ok) ok = ::rename(temp.c_str(), file.c_str()) == 0;
    if (!ok) {
        std::filesystem::remove(temp, ec);
        engine::Log::Warning("The sign-in cannot be kept in " + file.string() +
                             "; the next start signs in anew");
    }
    return ok;
}

void AuthSession::Forget(const std::filesystem::path& file) {
    std::error_code ec;
    std::filesystem::remove(file, ec);
}

} // namespace Korvel
