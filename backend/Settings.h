#pragma once

#include <chrono>
#include <cstddef>
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "backend/limits/RateLimiter.h"
#include "backend/limits/SizeLedger.h"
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
    // The instance's own listener caps; the server-wide ones when unset.
    std::optional<int> maxStreams;
    std::optional<double> anonymousStreamShare;
    // Paths of an account's own records ("ranking/$uid"), removed when the account is deleted.
    std::vector<std::string> accountRecords;
    // A board of the day at this path ("ranking"; empty: none): only today's records are kept on
    // it, at most `boardMaxRecords`, the lowest going first.
    std::string boardPath;
    std::size_t boardMaxRecords = 100000;
};

// The server's effective settings: the shipped settings file with the operator's files layered over
// it key by key, then the environment, then the flags.
struct Settings {
    std::string bind = "127.0.0.1";
    int port = 0; // 0: a free port, chosen at start
    std::filesystem::path dataDir;
    std::string apiKey;
    std::string operatorToken; // secret; empty: no remote operator
    int idTokenLifetimeSeconds = 3600;
    size_t maxBodyBytes = 1u << 20;
    // Listeners an instance takes at once (429 beyond), and the part of them that clients without
    // a token may hold, so that they never take the signed-in players' slots.
    int maxStreams = 10000;
    double anonymousStreamShare = 0.2;
    // Threads that serve every connection, and as many again for password hashing.
    int threads = 4;
    int streamKeepAliveSeconds = 30;
    // From a request's first byte to the end of its header; a kept-alive connection's wait for
    // its next request, and the time a body or an answer may take.
    double headerTimeoutSeconds = 10;
    double idleTimeoutSeconds = 30;
    size_t maxHeaderBytes = 32 * 1024;
    size_t maxHeaderCount = 100;
    size_t maxConnections = 16384;
    // What one client address may hold: connections, and bytes in flight (headers being received,
    // bodies being read, answers it has not read yet). Every client's bytes and the listeners'
    // queued events draw from the server-wide memory budget.
    size_t maxConnectionsPerAddress = 512;
    size_t addressBytesInFlight = 8u << 20;
    size_t memoryBudgetBytes = 128u << 20;
    // Listeners one signed-in account, and one address, may hold across all instances; the
    // events one listener may have waiting before it is cut off as too slow.
    int maxStreamsPerAccount = 32;
    int maxStreamsPerAddress = 1000;
    size_t maxQueuedEventBytes = 1u << 20;
    // Sorted and filtered reads one address may have running at once (429 beyond).
    int queriesPerAddress = 4;
    // The analytics store's folder (the data folder when empty) and its size; past it the oldest
    // events go first (0: no bound).
    std::filesystem::path analyticsDir;
    std::uint64_t analyticsMaxBytes = 0;
    SyncMode sync = SyncMode::Normal;
    std::string logLevel = "info";
    std::string defaultNs = "Common";
    std::vector<InstanceSettings> instances;
    // The web game served at / beside the routes; an empty folder is the built or installed one
    // (DefaultWebFolder). The server the game runs in-process serves none.
    bool serveWeb = true;
    std::filesystem::path webDir;
    // Off unless set; the shipped file sets them for the standalone program, and the server the
    // game runs in-process, which serves one player, leaves them off.
    RateLimitSettings rateLimits;
    QuotaLimits quotas;

    // Relative paths in the document (rules files, data folder) are taken from `baseDir`. Every
    // reader throws SettingsError, naming the file and the setting, on an unknown key, a wrong
    // type or a value out of range.
    static Settings FromJson(const nlohmann::json& document, const std::filesystem::path& baseDir);
    static Settings LoadFile(const std::filesystem::path& file);
    // Each file layers over the ones before it as a JSON merge patch (RFC 7386): a key it holds
    // replaces that key, objects such as "instances" merge key by key, and null removes a key, so
    // a private file with only "operatorToken" keeps every other setting of the files below it.
    // Relative paths are taken from the folder of the file that holds them.
    static Settings LoadLayers(const std::vector<std::filesystem::path>& files);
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

// backend/settings.json of the installation's data folder: the installed copy, the source tree's,
// or $TUMBRA_CONTENT_DIR's. Throws SettingsError, naming the places looked in, when there is none.
std::filesystem::path DefaultSettingsFile();

} // namespace tumbra::backend
