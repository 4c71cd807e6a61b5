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

std::filesystem::path DeploySettings::PlayerFile() {
    const char* config = std::getenv("XDG_CONFIG_HOME");
    if (config && *config) return std::filesystem::path(config) / "tumbra" / "settings.json";
    const char* home = std::getenv("HOME");
    return std::filesystem::path(home ? home : ".") / ".config" / "tumbra" / "settings.json";
}

DeploySettings DeploySettings::Load(std::vector<std::string>* problems) {
    DeploySettings settings;
    for (const auto& file : {ShippedFile(), PlayerFile()}) {
        std::string error;
        bool missing = false;
        auto json = engine::Resources::LoadJsonFile(file, &error, &missing);
        if (!json) {
            if (!missing && problems) problems->push_back(error);
            continue;
        }
        if (!json->is_object()) {
            if (problems) problems->push_back(file.string() + ": the settings must be a JSON object");
            continue;
        }
        settings.Merge(*json);
    }
    settings.ApplyEnvironment();
    return settings;
}

void DeploySettings::Merge(const nlohmann::json& layer) {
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
        if (std::isupper(static_cast<unsigned char>(c))) name += '_';
        name += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    }
    return name;
}

void DeploySettings::ApplyEnvironment() {
    for (auto it = values_.begin(); it != values_.end(); ++it) {
        const char* text = std::getenv(EnvironmentName(it.key()).c_str());
        if (!text) continue;
        if (it.value().is_string()) {
            it.value() = text;
        } else {
            auto parsed = nlohmann::json::parse(text, nullptr, false);
            if (!parsed.is_discarded() && parsed.type() == it.value().type()) it.value() = parsed;
        }
    }
}

std::string DeploySettings::GetString(const std::string& key, const std::string& fallback) const {
    auto it = values_.find(key);
    if (it == values_.end() || !it->is_string()) return fallback;
    std::string text = it->get<std::string>();
    if (key == kBackendKey) return text;
    const std::string backend = Backend();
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
    while (!url.empty() && url.back() == '/')
        url.pop_back();
    return url;
}

void DeploySettings::SetBackend(const std::string& url) {
    values_[kBackendKey] = url;
}

} // namespace Korvel
