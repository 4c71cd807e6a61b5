#include "engine/resources/Resources.h"

#include <cstdlib>
#include <fstream>
#include <optional>

#include "engine/world/World.h"

namespace engine {

namespace {
// The content folder of worlds that were given none: the installation's, or the program's --content.
std::filesystem::path& DefaultContentRootSlot() {
    static std::filesystem::path root = [] {
        if (const char* env = std::getenv("TUMBRA_CONTENT_DIR"); env && *env)
            return std::filesystem::path(env);
        return std::filesystem::path(TUMBRA_SOURCE_DATA_DIR);
    }();
    return root;
}

// A world's own content folder, so worlds side by side can play different contents.
struct WorldContentRoot {
    std::optional<std::filesystem::path> own;
};

// The user's folder is the installation's, shared by every world of the process.
struct UserDir {
    std::string applicationName = "engine";
    std::filesystem::path chosen; // set by the program; else the default for the application name
    std::filesystem::path path;
};
UserDir& UserDirSlot() {
    static UserDir dir;
    return dir;
}

// A variable that is set but empty counts as unset, and with neither variable the folder goes
// under the system's temporary directory.
std::filesystem::path DefaultUserDir(const std::string& name) {
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg) return std::filesystem::path(xdg) / name;
    if (const char* home = std::getenv("HOME"); home && *home)
        return std::filesystem::path(home) / ".local" / "share" / name;
    return std::filesystem::temp_directory_path() / name;
}

// Lines count from 1 and an offset past the end stops at the last line. In "a\nb\nc", offset 4 is
// the c, with two newlines before it, so the result is 3.
int LineOfOffset(const std::string& text, size_t offset) {
    int line = 1;
    for (size_t i = 0; i < offset && i < text.size(); ++i)
        if (text[i] == '\n') ++line;
    return line;
}
} // namespace

const std::filesystem::path& Resources::ContentRoot() {
    if (World* world = World::TryCurrent())
        if (const auto& own = world->Local<WorldContentRoot>().own) return *own;
    return DefaultContentRootSlot();
}
void Resources::SetContentRoot(std::filesystem::path root) {
    World::Current().Local<WorldContentRoot>().own = std::move(root);
}
void Resources::SetDefaultContentRoot(std::filesystem::path root) {
    DefaultContentRootSlot() = std::move(root);
}

std::filesystem::path Resources::Resolve(const std::string& resourcePath, const std::string& extension) {
    return ContentRoot() / (resourcePath + extension);
}

bool Resources::Exists(const std::string& resourcePath, const std::string& extension) {
    // Passing an error code makes a file system failure read as false instead of throwing.
    std::error_code ec;
    return std::filesystem::is_regular_file(Resolve(resourcePath, extension), ec);
}

common::Result<std::string> Resources::LoadText(const std::filesystem::path& file) {
    std::error_code ec;
    auto status = std::filesystem::status(file, ec);
    // Tagged kMissing so that a caller can tell an absent file from one that exists but cannot be
    // used.
    if (!std::filesystem::exists(status)) return common::Fail(file.string() + ": file not found", kMissing);
    // A folder opens as a stream on this platform and fails only when read.
    if (std::filesystem::is_directory(status))
        return common::Fail(file.string() + ": is a folder, not a file");
    std::ifstream in(file, std::ios::binary);
    if (!in) return common::Fail(file.string() + ": cannot be opened");
    std::string text;
    // The last read usually comes up short and sets the fail state, so the loop also goes by
    // gcount: 20000 bytes arrive as 16384 and then 3616.
    char chunk[16384];
    // read() turns a failing read into badbit where a stream-buffer copy would throw.
    while (in.read(chunk, sizeof chunk) || in.gcount() > 0)
        text.append(chunk, static_cast<size_t>(in.gcount()));
    if (in.bad()) return common::Fail(file.string() + ": cannot be read");
    return text;
}

common::Result<nlohmann::json> Resources::LoadJsonFile(const std::filesystem::path& file) {
    auto text = LoadText(file);
    if (!text) return text.Error();
    try {
        return nlohmann::json::parse(*text);
    } catch (const nlohmann::json::parse_error& e) {
        // The parser counts bytes from 1 and LineOfOffset from 0, hence the minus one; the test
        // for 0 keeps the unsigned value from wrapping round.
        return common::Fail(file.string() + ":" +
                            std::to_string(LineOfOffset(*text, e.byte > 0 ? e.byte - 1 : 0)) +
                            ": not valid JSON (" + e.what() + ")");
    }
}

common::Result<nlohmann::json> Resources::LoadJson(const std::string& resourcePath) {
    return LoadJsonFile(Resolve(resourcePath, ".json"));
}

std::string Resources::FieldError(const std::filesystem::path& file, const std::string& field,
                                  const std::string& problem) {
    // Stays 0 when the file cannot be read or the key is not in it, and the message then leaves
    // the line number out.
    int line = 0;
    if (auto text = LoadText(file)) {
        // The last component of a dotted field path is the key to look for.
        std::string key =
            field.substr(field.find_last_of('.') == std::string::npos ? 0 : field.find_last_of('.') + 1);
        // Searching with the quotes keeps "speed" from matching inside "maxspeed"; the first
        // occurrence gives the line.
        size_t at = text->find("\"" + key + "\"");
        if (at != std::string::npos) line = LineOfOffset(*text, at);
    }
    return file.string() + ":" + (line > 0 ? std::to_string(line) + ":" : "") + " field '" + field + "' " +
           problem;
}

const std::filesystem::path& Paths::UserDataDir() {
    UserDir& d = UserDirSlot();
    // Worked out again on each call, so a changed name or folder takes effect at once. The
    // returned reference is to this shared slot, and a later call rewrites what it refers to.
    d.path = d.chosen.empty() ? DefaultUserDir(d.applicationName) : d.chosen;
    return d.path;
}
void Paths::SetUserDataDir(std::filesystem::path dir) {
    UserDirSlot().chosen = std::move(dir);
}
void Paths::SetApplicationName(std::string name) {
    if (!name.empty()) UserDirSlot().applicationName = std::move(name);
}

} // namespace engine
