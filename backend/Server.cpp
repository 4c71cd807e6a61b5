#include "backend/Server.h"

#include <chrono>
#include <cmath>
#include <stdexcept>

#include <spdlog/spdlog.h>

#include "backend/analytics/AnalyticsService.h"
#include "backend/db/Database.h"
#include "backend/http/DatabaseRoutes.h"
#include "backend/http/HttpServer.h"
#include "backend/http/StaticSite.h"
#include "backend/store/DataDirLock.h"
#include "backend/store/StoreFiles.h"
#include "backend/time/TimeService.h"

namespace tumbra::backend {

struct Server::Parts {
    Settings settings;
    std::unique_ptr<DataDirLock> lock;
    // Before everything that draws on it.
    std::unique_ptr<MemoryBudget> budget;
    std::unique_ptr<Store> store;
    std::unique_ptr<Database> database;
    std::unique_ptr<AuthService> auth;
    std::unique_ptr<AnalyticsService> analytics;
    std::unique_ptr<DatabaseRoutes> routes;
    std::unique_ptr<StaticSite> site;
    // Last: its connections end before the services they call.
    std::unique_ptr<HttpServer> http;
    int port = 0;
};

Server::Server() = default;

Server::~Server() {
    Stop();
}

common::Status Server::Start(const Settings& settings, ServerHooks hooks) {
    if (parts_) return common::Fail("the server is already running");
    std::vector<InstanceConfig> instances;
    try {
        settings.Check();
        instances = LoadInstances(settings);
    } catch (const std::runtime_error& error) {
        return common::Fail(error.what());
    }
    if (settings.dataDir.empty()) return common::Fail("no data folder is set");
    auto parts = std::make_unique<Parts>();
    parts->settings = settings;
    std::error_code ec;
    bool created = std::filesystem::create_directories(settings.dataDir, ec);
    if (ec)
        return common::Fail("cannot create data folder " + settings.dataDir.string() + ": " + ec.message());
    // The folder holds the token secret and every account: owner only. A folder that already
    // existed is the operator's to set; it is only warned about.
    if (created) {
        std::filesystem::permissions(settings.dataDir, std::filesystem::perms::owner_all,
                                     std::filesystem::perm_options::replace, ec);
    } else if ((std::filesystem::status(settings.dataDir).permissions() &
                (std::filesystem::perms::group_all | std::filesystem::perms::others_all)) !=
               std::filesystem::perms::none) {
        spdlog::warn("data folder {} is open to other users; chmod 700 it to keep the accounts private",
                     settings.dataDir.string());
    }
    common::Result<std::unique_ptr<DataDirLock>> lock = DataDirLock::Acquire(settings.dataDir);
    if (!lock) return lock.Error();
    parts->lock = std::move(*lock);
    parts->budget = std::make_unique<MemoryBudget>(settings.memoryBudgetBytes, settings.addressBytesInFlight);
    if (hooks.onDamagedStore) {
        for (const std::filesystem::path& file : StoreFiles(settings.dataDir)) {
            const common::Status sound = CheckStoreFile(file);
            if (sound) continue;
            common::Result<std::filesystem::path> aside = SetAsideStoreFile(file);
            if (!aside) return aside.Error();
            hooks.onDamagedStore(file, *aside, sound.Error().message);
        }
    }

    common::Result<std::unique_ptr<Store>> store =
        OpenSqliteStore(DatabaseStoreFile(settings.dataDir), settings.sync);
    if (!store) return store.Error();
    parts->store = std::move(*store);
    DatabaseLimits databaseLimits;
    databaseLimits.writesPerAddress = settings.rateLimits.writesPerAddress;
    databaseLimits.writesPerAccount = settings.rateLimits.writesPerAccount;
    databaseLimits.quotas = settings.quotas;
    databaseLimits.clock = hooks.limitClock;
    databaseLimits.budget = parts->budget.get();
    for (const InstanceSettings& instance : settings.instances)
        if (!instance.boardPath.empty())
            databaseLimits.boards[instance.key] = {protocol::SplitPath(instance.boardPath),
                                                   instance.boardMaxRecords};
    common::Result<std::unique_ptr<Database>> database =
        Database::Open(*parts->store, std::move(instances), settings.defaultNs, databaseLimits);
    if (!database) return database.Error();
    parts->database = std::move(*database);

    AuthSettings authSettings;
    authSettings.apiKey = settings.apiKey;
    authSettings.idTokenLifetimeSeconds = settings.idTokenLifetimeSeconds;
    authSettings.operatorToken = settings.operatorToken;
    authSettings.limits = settings.rateLimits;
    common::Result<std::unique_ptr<AuthService>> openedAuth =
        AuthService::Open(nullptr, settings.dataDir, authSettings, hooks.authClock, hooks.limitClock);
    if (!openedAuth) return openedAuth.Error();
    parts->auth = std::move(*openedAuth);
    AnalyticsLimits analyticsLimits;
    analyticsLimits.batchesPerAddress = settings.rateLimits.analyticsPerAddress;
    analyticsLimits.batchesPerInstance = settings.rateLimits.analyticsPerInstance;
    analyticsLimits.maxStoreBytes = settings.analyticsMaxBytes;
    analyticsLimits.clock = hooks.limitClock;
    common::Result<std::unique_ptr<AnalyticsService>> analytics = AnalyticsService::Open(
        settings.analyticsDir.empty() ? settings.dataDir : settings.analyticsDir, analyticsLimits);
    if (!analytics) return analytics.Error();
    parts->analytics = std::move(*analytics);

    // An account's own records go with it, so a deleted player leaves no place on a board.
    parts->auth->OnAccountDeleted(
        [database = parts->database.get(), instances = settings.instances](const std::string& uid) {
            Caller operatorCaller;
            operatorCaller.isOperator = true;
            for (const InstanceSettings& served : instances) {
                Instance* instance = database->FindByKey(served.key);
                if (!instance) continue;
                for (std::string record : served.accountRecords) {
                    record.replace(record.find("$uid"), 4, uid);
                    common::Result<nlohmann::json> removed =
                        instance->Set(protocol::SplitPath(record), nullptr, operatorCaller);
                    if (!removed)
                        spdlog::error("removing {} of a deleted account from {} failed: {}", record,
                                      served.key, removed.Error().message);
                }
            }
        });
    AuthService* auth = parts->auth.get();
    DatabaseRoutes::Limits limits;
    limits.maxBodyBytes = settings.maxBodyBytes;
    // Rounded up: a small cap with a share still lets one client without a token listen.
    auto caps = [](int maxStreams, double anonymousShare) {
        return DatabaseRoutes::StreamCaps{maxStreams,
                                          static_cast<int>(std::ceil(maxStreams * anonymousShare))};
    };
    limits.streams = caps(settings.maxStreams, settings.anonymousStreamShare);
    for (const InstanceSettings& instance : settings.instances)
        limits.instanceStreams[instance.key] =
            caps(instance.maxStreams.value_or(settings.maxStreams),
                 instance.anonymousStreamShare.value_or(settings.anonymousStreamShare));
    limits.keepAlive = std::chrono::seconds(settings.streamKeepAliveSeconds);
    limits.maxStreamsPerAccount = settings.maxStreamsPerAccount;
    limits.maxStreamsPerAddress = settings.maxStreamsPerAddress;
    limits.maxQueuedEventBytes = settings.maxQueuedEventBytes;
    limits.queriesPerAddress = settings.queriesPerAddress;
    parts->routes = std::make_unique<DatabaseRoutes>(
        *parts->database,
        [auth](const std::string& token) -> std::optional<Caller> {
            std::optional<AuthClaims> claims = auth->VerifyIdToken(token);
            if (!claims) return std::nullopt;
            Caller caller;
            caller.isOperator = claims->isOperator;
            caller.signedIn = !claims->isOperator;
            caller.uid = claims->uid;
            caller.provider = claims->provider;
            return caller;
        },
        limits);

    Router router;
    parts->auth->RegisterRoutes(router);
    RegisterTimeRoutes(router);
    parts->analytics->RegisterRoutes(router);
    parts->routes->Register(router);
    parts->site = MountWebSite(settings, router);

    HttpLimits httpLimits;
    httpLimits.threads = settings.threads;
    auto millis = [](double seconds) { return std::chrono::milliseconds(static_cast<long>(seconds * 1000)); };
    httpLimits.headerTimeout = millis(settings.headerTimeoutSeconds);
    httpLimits.idleTimeout = millis(settings.idleTimeoutSeconds);
    httpLimits.maxHeaderBytes = settings.maxHeaderBytes;
    httpLimits.maxHeaderCount = settings.maxHeaderCount;
    httpLimits.maxConnections = settings.maxConnections;
    httpLimits.maxConnectionsPerAddress = settings.maxConnectionsPerAddress;
    httpLimits.budget = parts->budget.get();
    parts->http = std::make_unique<HttpServer>(std::move(router), httpLimits);
    common::Result<int> port = parts->http->Listen(settings.bind, settings.port);
    if (!port) return port.Error();
    parts->port = *port;
    parts->http->Start();
    parts_ = std::move(parts);
    return {};
}

std::vector<InstanceConfig> LoadInstances(const Settings& settings) {
    std::vector<InstanceConfig> instances;
    for (const InstanceSettings& instance : settings.instances)
        instances.push_back({instance.key, instance.ns, rules::RuleSet::LoadFile(instance.rulesFile)});
    return instances;
}

void Server::Stop() {
    if (!parts_) return;
    parts_->routes->CloseStreams();
    parts_->http->Stop();
    parts_.reset();
}

bool Server::Running() const {
    return parts_ && parts_->http->Running();
}

int Server::Port() const {
    return parts_ ? parts_->port : 0;
}

std::string Server::BaseUrl() const {
    if (!parts_) return {};
    std::string host = parts_->settings.bind;
    if (host == "0.0.0.0" || host == "::") host = "127.0.0.1";
    if (host.find(':') != std::string::npos) host = "[" + host + "]";
    return "http://" + host + ":" + std::to_string(parts_->port);
}

bool Server::ServesWeb() const {
    return parts_ && parts_->site && parts_->site->HasPage();
}

AuthService& Server::Auth() {
    if (!parts_) throw std::runtime_error("the server is not running");
    return *parts_->auth;
}

} // namespace tumbra::backend
