/*
 * Lays settings sources over each other into one JSON object: the shipped file, the player's file,
 * then environment variables, each winning over the one before. Load runs these steps in that
 * order. The getters check the stored type and give the caller's fallback when it does not match.
 * The back end is itself a setting, and GetString fills it into other texts on each read, so a
 * later SetBackend takes effect without loading again.
 */
#include "util/DeploySettings.h"

#include <cctype>
#include <cstdlib>

#include "engine/resources/Resources.h"

namespace Korvel {

namespace {
constexpr const char* kBackendKey = "backend";
constexpr std::string_view kBackendMark = "{backend}";
} // namespace

DeploySettings::DeploySettings(nlohmann::json values) {
    Merge(values);
}

std::filesystem::path DeploySettings::ShippedFile() {
    return engine::Resources::ContentRoot() / "deploy" / "settings.json";
}

// An empty XDG_CONFIG_HOME counts as unset. With HOME unset too, the path is relative to the
// working directory.
std::filesystem::path DeploySettings::PlayerFile() {
    const char* config = std::getenv("XDG_CONFIG_HOME");
    if (config && *config) return std::filesystem::path(config) / "tumbra" / "settings.json";
    const char* home = std::getenv("HOME");
    return std::filesystem::path(home ? home : ".") / ".config" / "tumbra" / "settings.json";
}

DeploySettings DeploySettings::Load(std::vector<std::string>* problems) {
    DeploySettings settings;
    for (const auto& file : {ShippedFile(), PlayerFile()}) {
        auto json = engine::Resources::LoadJsonFile(file);
        if (!json) {
            if (json.Error().code != engine::Resources::kMissing && problems)
                problems->push_back(json.Error().message);
            continue;
        }
        if (!json->is_object()) {
            if (problems) problems->push_back(file.string() + ": the settings must be a JSON object");
            continue;
        }
        settings.Merge(*json);
    }
    // Runs last because it looks up variables only for keys already held: a variable for a key in
    // neither file has no effect.
    settings.ApplyEnvironment(problems);
    return settings;
}

void DeploySettings::Merge(const nlohmann::json& layer) {
    if (!layer.is_object()) return;
    for (auto it = layer.begin(); it != layer.end(); ++it) {
        // Null erases, so the player's file can remove a shipped key and the getters then use
        // their fallback.
        if (it.value().is_null())
            values_.erase(it.key());
        else
            values_[it.key()] = it.value();
    }
}

// Every capital gets its own underscore, so "timeURL" gives TUMBRA_TIME_U_R_L.
std::string DeploySettings::EnvironmentName(const std::string& key) {
    std::string name = "TUMBRA_";
    for (char c : key) {
        if (std::isupper(static_cast<unsigned char>(c))) name += '_';
        name += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    }
    return name;
}

void DeploySettings::ApplyEnvironment(std::vector<std::string>* problems) {
    for (auto it = values_.begin(); it != values_.end(); ++it) {
        const std::string name = EnvironmentName(it.key());
        const char* text = std::getenv(name.c_str());
        if (!text) continue;
        // Text is taken as it stands, without JSON quotes; a variable set to nothing makes the
        // setting empty.
        if (it.value().is_string()) {
            it.value() = text;
            continue;
        }
        // A number setting takes any number ("10", "2.5"); a switch takes true or false.
        auto parsed = nlohmann::json::parse(text, nullptr, false);
        // Text that is not JSON comes back discarded instead of throwing. "1" does not fit a
        // switch, since it parses as a number.
        const bool fits = !parsed.is_discarded() &&
                          (it.value().is_number() ? parsed.is_number() : parsed.type() == it.value().type());
        if (fits) {
            it.value() = parsed;
        } else if (problems) {
            const char* wanted = it.value().is_number()    ? "a number"
                                 : it.value().is_boolean() ? "true or false"
                                                           : it.value().type_name();
            problems->push_back(name + "=" + text + ": " + it.key() + " takes " + wanted);
        }
    }
}

std::string DeploySettings::GetString(const std::string& key, const std::string& fallback) const {
    auto it = values_.find(key);
    if (it == values_.end() || !it->is_string()) return fallback;
    std::string text = it->get<std::string>();
    // Returning here keeps Backend, which calls GetString for this very key, from recursing
    // without end.
    if (key == kBackendKey) return text;
    const std::string backend = Backend();
    // The search resumes after the inserted text, so a mark inside the back end's own value is not
    // expanded again. With "host", "{backend}/a" becomes "host/a" and the search goes on at 4.
    // While the back end is unknown the mark is replaced by nothing.
    for (size_t at = text.find(kBackendMark); at != std::string::npos;
         at = text.find(kBackendMark, at + backend.size()))
        text.replace(at, kBackendMark.size(), backend);
    return text;
}

double DeploySettings::GetNumber(const std::string& key, double fallback) const {
    auto it = values_.find(key);
    return it != values_.end() && it->is_number() ? it->get<double>() : fallback;
}

bool DeploySettings::GetBool(const std::string& key, bool fallback) const {
    auto it = values_.find(key);
    return it != values_.end() && it->is_boolean() ? it->get<bool>() : fallback;
}

void DeploySettings::Set(const std::string& key, nlohmann::json value) {
    values_[key] = std::move(value);
}

std::string DeploySettings::Backend() const {
    std::string url = GetString(kBackendKey);
    // Strips every trailing slash, so "{backend}/a" joins with exactly one.
    while (!url.empty() && url.back() == '/')
        url.pop_back();
    return url;
}

void DeploySettings::SetBackend(const std::string& url) {
    values_[kBackendKey] = url;
}

} // namespace Korvel
