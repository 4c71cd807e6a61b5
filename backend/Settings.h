#pragma once

#include <chrono>
#include <cstddef>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "backend/store/Store.h"

namespace tumbra::backend {

class SettingsError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct InstanceSettings {
    std::string key;                 // the game's instance key ("User3")
    std::string ns;                  // the ?ns= name clients use; the key unless set
    std::filesystem::path rulesFile; // absolute once loaded
};

// The server's effective settings: the settings file, then the environment, then the flags.
struct Settings {
    std::string bind = "127.0.0.1";
    int port = 0; // 0: a free port, chosen at start
    std::filesystem::path dataDir;
    std::string apiKey;
    std::string operatorToken; // secret; empty: no remote operator
    int idTokenLifetimeSeconds = 3600;
    size_t maxBodyBytes = 1u << 20;
    int maxStreams = 32;
    // Worker threads; every open connection, and every listener, holds one while it lasts.
    int threads = 64;
    int streamKeepAliveSeconds = 30;
    SyncMode sync = SyncMode::Normal;
    std::string logLevel = "info";
    std::string defaultNs = "Common";
    std::vector<InstanceSettings> instances;

    // Relative paths in the document (rules files, data folder) are taken from `baseDir`.
    static Settings FromJson(const nlohmann::json& document, const std::filesystem::path& baseDir);
    static Settings LoadFile(const std::filesystem::path& file);
    // The shipped settings (data/backend/settings.json) bound to 127.0.0.1 on a free port, with
    // the data in `dataDir`: what the game uses to run the server in-process.
    static Settings Embedded(const std::filesystem::path& dataDir);

    // TUMBRA_SERVER_API_KEY and TUMBRA_SERVER_OPERATOR_TOKEN, which keep the token off the
    // command line where other users could read it.
    void ApplyEnvironment();
    // Throws SettingsError when a value is out of range or an instance is malformed.
    void Check() const;
    // The settings as JSON; the operator token is masked unless `withSecrets`.
    nlohmann::json ToJson(bool withSecrets = false) const;
};

// data/backend/settings.json of the source tree, or the one beside the installed program.
std::filesystem::path DefaultSettingsFile();

} // namespace tumbra::backend
