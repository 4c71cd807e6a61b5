/*
 * Supplies the figures the autoplay bot plays by, from built-in sets or from a JSON file. Resolve
 * tries the built-in names first and passes the path of a regular file on to FromFile, which
 * starts from the skilled defaults and overwrites only what the file gives. The first bad key or
 * value ends the reading with an error naming the file, so a half-filled persona is never
 * returned.
 */
#include "bot/BotPersona.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

namespace Korvel::Tumbra {

namespace {

// A reaction past two seconds is no longer playing the game; a figure above it is a typing slip.
constexpr double kMostSeconds = 2;
constexpr int kMostContinues = 1000;

// An absent key succeeds and leaves out as it was, which is how the defaults survive.
common::Status ReadSeconds(const nlohmann::json& j, const char* key, float& out, const std::string& where) {
    if (!j.contains(key)) return {};
    const nlohmann::json& v = j.at(key);
    // The type test must come first, since get<double> throws on a text or an object.
    if (!v.is_number() || !std::isfinite(v.get<double>()) || v.get<double>() < 0 ||
        v.get<double>() > kMostSeconds)
        return common::Fail(where + ": \"" + key + "\" takes seconds from 0 to 2, not " + v.dump());
    out = v.get<float>();
    return {};
}

// Leaves continues at 0, so novice and casual take none.
BotPersona Made(const char* name, float reactionMean, float reactionSpread, float missRate) {
    BotPersona p;
    p.name = name;
    p.reactionMean = reactionMean;
    p.reactionSpread = reactionSpread;
    p.missRate = missRate;
    return p;
}

} // namespace

BotPersona BotPersona::SkilledPlayer() {
    return {};
}

BotPersona BotPersona::Novice() {
    return Made("novice", 0.25f, 0.08f, 0.10f);
}

BotPersona BotPersona::Casual() {
    return Made("casual", 0.2f, 0.04f, 0.03f);
}

const std::vector<std::string>& BotPersona::BuiltInNames() {
    // Resolve compares against its own literals, so a new name has to be added in both places.
    static const std::vector<std::string> names{"skilled", "novice", "casual"};
    return names;
}

common::Result<BotPersona> BotPersona::Resolve(const std::string& nameOrFile) {
    // A built-in name wins over a file called the same; such a file is still reached as
    // "./novice".
    if (nameOrFile == "skilled") return SkilledPlayer();
    if (nameOrFile == "novice") return Novice();
    if (nameOrFile == "casual") return Casual();
    std::error_code ec;
    if (!std::filesystem::is_regular_file(nameOrFile, ec))
        return common::Fail("persona '" + nameOrFile +
                            "' is neither skilled, novice, casual nor a JSON file that exists");
    return FromFile(nameOrFile);
}

common::Result<BotPersona> BotPersona::FromFile(const std::filesystem::path& file) {
    const std::string where = "persona " + file.string();
    std::ifstream in(file);
    if (!in) return common::Fail(where + " cannot be read");
    std::stringstream text;
    text << in.rdbuf();
    // With exceptions turned off, malformed text yields a discarded value, tested next.
    const nlohmann::json j = nlohmann::json::parse(text.str(), nullptr, false);
    if (j.is_discarded() || !j.is_object()) return common::Fail(where + " is not a JSON object");
    static const char* const known[] = {"name", "reactionMean", "reactionSpread", "missRate", "continues"};
    // Without this a misspelt key would silently leave its default in force.
    for (const auto& [key, value] : j.items())
        if (std::find(std::begin(known), std::end(known), key) == std::end(known))
            return common::Fail(where + ": unknown key \"" + key +
                                "\" (known: name, reactionMean, reactionSpread, missRate, continues)");
    BotPersona p;
    // Without a "name", slow.json gives a persona called "slow".
    p.name = file.stem().string();
    if (j.contains("name")) {
        if (!j["name"].is_string() || j["name"].get<std::string>().empty())
            return common::Fail(where + ": \"name\" takes a text that is not empty");
        p.name = j["name"].get<std::string>();
    }
    // The pairs point into p, so each figure lands there directly. If these two and missRate all
    // stay 0, Skilled() holds whatever the name.
    for (auto [key, field] :
         {std::pair{"reactionMean", &p.reactionMean}, {"reactionSpread", &p.reactionSpread}})
        if (common::Status read = ReadSeconds(j, key, *field, where); !read) return read.Error();
    if (j.contains("missRate")) {
        const nlohmann::json& v = j["missRate"];
        if (!v.is_number() || !(v.get<double>() >= 0 && v.get<double>() <= 1))
            return common::Fail(where + ": \"missRate\" takes a share from 0 to 1, not " + v.dump());
        p.missRate = v.get<float>();
    }
    if (j.contains("continues")) {
        const nlohmann::json& v = j["continues"];
        // 3.0 is refused as well, because the parser stores it as a floating-point number.
        if (!v.is_number_integer() || v.get<long long>() < 0 || v.get<long long>() > kMostContinues)
            return common::Fail(where + ": \"continues\" takes a whole number from 0 to 1000, not " +
                                v.dump());
        p.continues = v.get<int>();
    }
    return p;
}

} // namespace Korvel::Tumbra
