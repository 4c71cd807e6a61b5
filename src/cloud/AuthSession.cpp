#include "cloud/AuthSession.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <sstream>

#include "engine/log/Log.h"
#include "engine/resources/Resources.h"

namespace Korvel {

std::filesystem::path AuthSession::DefaultFile() {
    return engine::Paths::UserDataDir() / "auth" / "session.json";
}

namespace {

// The members of the top-level object read before any damage: a file cut short or scribbled on
// after its members still names its user. Values nested deeper are skipped.
class TopLevelMembers : public nlohmann::json_sax<nlohmann::json> {
public:
    std::map<std::string, nlohmann::json> members;
    bool damaged = false;

    bool null() override { return Value(nullptr); }
    bool boolean(bool v) override { return Value(v); }
    bool number_integer(number_integer_t v) override { return Value(v); }
    bool number_unsigned(number_unsigned_t v) override { return Value(v); }
    bool number_float(number_float_t v, const string_t&) override { return Value(v); }
    bool string(string_t& v) override { return Value(v); }
    bool binary(binary_t&) override { return Value(nullptr); }
    bool start_object(std::size_t) override {
        if (depth_++ == 0) isObject_ = true;
        return true;
    }
    bool key(string_t& name) override {
        if (depth_ == 1) key_ = name;
        return true;
    }
    bool end_object() override { return Close(); }
    bool start_array(std::size_t) override {
        ++depth_;
        return true;
    }
    bool end_array() override { return Close(); }
    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) override {
        damaged = true;
        return false;
    }

private:
    bool Value(nlohmann::json value) {
        if (depth_ == 1 && isObject_) members[key_] = std::move(value);
        return true;
    }
    // A nested object or array ends: the member holding it counts as read, but not its value.
    bool Close() {
        if (--depth_ == 1 && isObject_) members[key_] = nullptr;
        return true;
    }
    int depth_ = 0;
    bool isObject_ = false;
    std::string key_;
};

std::string Member(const std::map<std::string, nlohmann::json>& members, const char* name) {
    auto it = members.find(name);
    return it != members.end() && it->second.is_string() ? it->second.get<std::string>() : std::string();
}

} // namespace

common::Result<AuthUser> AuthSession::Load(const std::filesystem::path& file) {
    std::error_code ec;
    const std::filesystem::file_status status = std::filesystem::status(file, ec);
    if (!std::filesystem::exists(status))
        return common::Fail("no stored sign-in in " + file.string(), kNoSession);
    if (!std::filesystem::is_regular_file(status)) {
        // Nothing could ever replace it there: it is kept aside, as the preferences keep theirs.
        const std::filesystem::path aside = file.string() + ".damaged";
        std::filesystem::remove_all(aside, ec);
        std::filesystem::rename(file, aside, ec);
        return common::Fail("The stored sign-in " + file.string() + " is not a file" +
                            (ec ? std::string() : "; it is kept as " + aside.string()) + "; signing in anew");
    }
    std::ifstream in(file, std::ios::binary);
    std::ostringstream text;
    // Reading through the stream turns a failing read into a state rather than an exception.
    if (in) text << in.rdbuf();
    TopLevelMembers read;
    nlohmann::json::sax_parse(text.str(), &read, nlohmann::json::input_format_t::json, true);
    AuthUser user;
    user.uid = Member(read.members, "uid");
    user.refreshToken = Member(read.members, "refreshToken");
    if (!in || user.uid.empty() || user.refreshToken.empty()) {
        return common::Fail("The stored sign-in in " + file.string() + " is unreadable; signing in anew");
    }
    // A member of another kind than Save writes is damage too; it reads as its default.
    bool damaged = read.damaged;
    if (auto it = read.members.find("isAnonymous"); it != read.members.end()) {
        if (it->second.is_boolean())
            user.isAnonymous = it->second.get<bool>();
        else
            damaged = true;
    }
    if (auto it = read.members.find("email"); it != read.members.end()) {
        if (it->second.is_string())
            user.email = it->second.get<std::string>();
        else
            damaged = true;
    }
    if (damaged)
        engine::Log::Warning("The stored sign-in in " + file.string() + " is damaged; it still names user " +
                             user.uid + ", who signs in again");
    return user;
}

common::Status AuthSession::Save(const std::filesystem::path& file, const AuthUser& user) {
    std::error_code ec;
    std::filesystem::create_directories(file.parent_path(), ec);
    // The folder too: nobody else needs to list it.
    ::chmod(file.parent_path().c_str(), 0700);
    const std::string text = nlohmann::json{
        {"uid", user.uid},
        {"refreshToken", user.refreshToken},
        {"isAnonymous", user.isAnonymous},
        {"email", user.email}}.dump();
    const std::filesystem::path temp = file.string() + ".tmp";
    // Created owner-only from the start, so the token is never readable by others, not even briefly.
    int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    const std::string unkept =
        "The sign-in cannot be kept in " + file.string() + "; the next start signs in anew";
    if (fd < 0) return common::Fail(unkept);
    ::fchmod(fd, 0600);
    bool ok = ::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
    ok = ::fsync(fd) == 0 && ok;
    ok = ::close(fd) == 0 && ok;
    if (ok) ok = ::rename(temp.c_str(), file.c_str()) == 0;
    if (ok) return {};
    std::filesystem::remove(temp, ec);
    return common::Fail(unkept);
}

void AuthSession::Forget(const std::filesystem::path& file) {
    std::error_code ec;
    std::filesystem::remove(file, ec);
}

} // namespace Korvel
