/*
 * Keeps the settings as one flat JSON object and builds it in layers, where a later layer replaces
 * the values of an earlier one. Load merges the shipped file, then the player's file once
 * CheckLayer has passed it, then lets the environment override the keys held by then; Set and
 * SetBackend change the result afterwards. The back end's mark is replaced when a text is read,
 * not when it is loaded, so SetBackend also affects texts loaded before it.
 */
#include "util/DeploySettings.h"

#include <cctype>
#include <cstdlib>

#include "engine/resources/Resources.h"

namespace Korvel {

namespace {
constexpr const char* kBackendKey = "backend";
constexpr std::string_view kBackendMark = "{backend}";

// A setting's value may replace the shipped one when it is of the same kind; any number does for a
// number.
bool SameKind(const nlohmann::json& shipped, const nlohmann::json& value) {
    // JSON stores 10 and 2.5 as different number types, so comparing type() alone would refuse one
    // in place of the other.
    return shipped.is_number() ? value.is_number() : value.type() == shipped.type();
}

std::string KindOf(const nlohmann::json& shipped) {
    if (shipped.is_number()) return "a number";
    if (shipped.is_boolean()) return "true or false";
    if (shipped.is_string()) return "a text";
    return shipped.type_name();
}

// Each key of the player's file is one the shipped file has, with a value of the same kind, so
// that a misspelt or mistyped setting is never quietly left at its default.
void CheckLayer(const std::filesystem::path& file, const nlohmann::json& layer, const nlohmann::json& shipped,
                std::vector<std::string>& problems) {
    for (auto it = layer.begin(); it != layer.end(); ++it) {
        auto known = shipped.find(it.key());
        // A null passes for a known key whatever its kind, because Merge takes it as a removal.
        if (known == shipped.end())
            problems.push_back(file.string() + ": unknown setting \"" + it.key() + "\"");
        else if (!it.value().is_null() && !SameKind(*known, it.value()))
            problems.push_back(file.string() + ": " + it.key() + " takes " + KindOf(*known));
    }
}

} // namespace

DeploySettings::DeploySettings(nlohmann::json values) {
    // Going through Merge drops null entries and leaves the settings empty when values is not an
    // object.
    Merge(values);
}

std::filesystem::path DeploySettings::ShippedFile() {
    return engine::Resources::ContentRoot() / "deploy" / "settings.json";
}

std::filesystem::path DeploySettings::PlayerFile() {
    const char* config = std::getenv("XDG_CONFIG_HOME");
    // An empty variable counts as unset. Without HOME either, the path starts at the working
    // directory.
    if (config && *config) return std::filesystem::path(config) / "tumbra" / "settings.json";
    const char* home = std::getenv("HOME");
    return std::filesystem::path(home ? home : ".") / ".config" / "tumbra" / "settings.json";
}

DeploySettings DeploySettings::Load(std::vector<std::string>* problems) {
    DeploySettings settings;
    // Filled by the first pass and checked against in the second, so the shipped file must come
    // first. If it could not be read, this stays empty and any key in the player's file counts as
    // unknown.
    nlohmann::json shipped = nlohmann::json::object();
    for (const auto& file : {ShippedFile(), PlayerFile()}) {
        auto json = engine::Resources::LoadJsonFile(file);
        if (!json) {
            // A missing file is normal and passes silently; other load failures are reported.
            if (json.Error().code != engine::Resources::kMissing && problems)
                problems->push_back(json.Error().message);
            continue;
        }
        if (!json->is_object()) {
            if (problems) problems->push_back(file.string() + ": the settings must be a JSON object");
            continue;
        }
        // The shipped file names every setting and its kind; the player's may only change them.
        if (file == ShippedFile()) {
            shipped = *json;
        } else {
            std::vector<std::string> wrong;
            CheckLayer(file, *json, shipped, wrong);
            // One wrong entry keeps the whole player's file out, including its valid settings.
            if (!wrong.empty()) {
                if (problems) problems->insert(problems->end(), wrong.begin(), wrong.end());
                continue;
            }
        }
        settings.Merge(*json);
    }
    settings.ApplyEnvironment(problems);
    return settings;
}

void DeploySettings::Merge(const nlohmann::json& layer) {
    // The merge is shallow: a nested object replaces the held one whole. An erased key makes the
    // getters return their fallback.
    if (!layer.is_object()) return;
    for (auto it = layer.begin(); it != layer.end(); ++it) {
        if (it.value().is_null())
            values_.erase(it.key());
        else
            values_[it.key()] = it.value();
    }
}

std::string DeploySettings::EnvironmentName(const std::string& key) {
    std::string name = "TUMBRA_";
    for (char c : key) {
        // Every capital gets its own underscore, so "baseURL" becomes "TUMBRA_BASE_U_R_L". The
        // casts keep negative char values out of the character functions, where they are
        // undefined.
        if (std::isupper(static_cast<unsigned char>(c))) name += '_';
        name += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    }
    return name;
}

void DeploySettings::ApplyEnvironment(std::vector<std::string>* problems) {
    // Only keys already held are looked up, so a variable cannot add a setting or bring back one
    // that a null removed.
    for (auto it = values_.begin(); it != values_.end(); ++it) {
        const std::string name = EnvironmentName(it.key());
        const char* text = std::getenv(name.c_str());
        if (!text) continue;
        // Texts are taken as they are, without JSON quotes, so "10" stays a text here.
        if (it.value().is_string()) {
            it.value() = text;
            continue;
        }
        // A number setting takes any number ("10", "2.5"); a switch takes true or false.
        auto parsed = nlohmann::json::parse(text, nullptr, false);
        // Parsing runs with exceptions off and yields a discarded value on bad input; the setting
        // then keeps its earlier value.
        if (!parsed.is_discarded() && SameKind(it.value(), parsed))
            it.value() = parsed;
        else if (problems)
            problems->push_back(name + "=" + text + ": " + it.key() + " takes " + KindOf(it.value()));
    }
}

std::string DeploySettings::GetString(const std::string& key, const std::string& fallback) const {
    auto it = values_.find(key);
    if (it == values_.end() || !it->is_string()) return fallback;
    std::string text = it->get<std::string>();
    // Returning before the replacement matters: Backend() reads this key through GetString, and
    // would otherwise recurse without end.
    if (key == kBackendKey) return text;
    const std::string backend = Backend();
    // The search resumes after the inserted text, so a back end that itself contains the mark
    // cannot loop. While the back end is unknown the mark is simply removed: "{backend}/time"
    // reads as "/time".
    for (size_t at = text.find(kBackendMark); at != std::string::npos;
         at = text.find(kBackendMark, at + backend.size()))
        text.replace(at, kBackendMark.size(), backend);
    return text;
}

double DeploySettings::GetNumber(const std::string& key, double fallback) const {
    auto it = values_.find(key);
    // No conversion from text: a stored "10" gives the fallback.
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
    // Strips all trailing slashes, so "{backend}/time" gets a single one at the join.
    while (!url.empty() && url.back() == '/')
        url.pop_back();
    return url;
}

void DeploySettings::SetBackend(const std::string& url) {
    values_[kBackendKey] = url;
}

} // namespace Korvel
