#pragma once
// Where the game's services live: the database instances, sign-in, the time endpoint and the
// analytics ingest. The shipped data/deploy/settings.json, then the player's
// $XDG_CONFIG_HOME/tumbra/settings.json key by key, then TUMBRA_<KEY> variables (apiKey is
// TUMBRA_API_KEY), then the command line. "{backend}" in a value stands for the game's own back end,
// known only once it runs, so pointing the game at the hosted services takes settings alone.
#include <filesystem>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace Korvel {

class DeploySettings {
public:
    DeploySettings() = default;
    explicit DeploySettings(nlohmann::json values);

    // The files and variables above. A file that is not a JSON object, a setting of the player's file
    // that the shipped one lacks or whose value is of another kind than the shipped one's, and a
    // variable whose value is not of its setting's kind are reported and skipped.
    static DeploySettings Load(std::vector<std::string>* problems = nullptr);
    static std::filesystem::path ShippedFile();
    static std::filesystem::path PlayerFile();

    // Keys of `layer` replace those held; nulls remove them.
    void Merge(const nlohmann::json& layer);
    void ApplyEnvironment(std::vector<std::string>* problems = nullptr);

    // The value with "{backend}" replaced; the fallback when absent or of another type.
    std::string GetString(const std::string& key, const std::string& fallback = "") const;
    double GetNumber(const std::string& key, double fallback) const;
    bool GetBool(const std::string& key, bool fallback) const;
    void Set(const std::string& key, nlohmann::json value);

    // The game's own back end ("" until known), without a trailing slash.
    std::string Backend() const;
    void SetBackend(const std::string& url);

    // "apiKey" -> "TUMBRA_API_KEY".
    static std::string EnvironmentName(const std::string& key);

private:
    nlohmann::json values_ = nlohmann::json::object();
};

} // namespace Korvel
