/*
 * Runs one back-end server from a Settings value: it locks the data folder, opens the store with
 * the database on it, then sign-in and analytics, and puts their routes behind one HTTP server.
 * Server keeps its state in parts_, which is set only once Parts::Start has succeeded, so a null
 * parts_ means not running to the accessors. Small helpers turn the settings into the limits each
 * service takes, and the database and the HTTP server share one MemoryBudget. Database requests
 * have their tokens checked by the auth service. Stop ends the streams, then the HTTP server, and
 * only then frees the services.
 */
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

namespace {

std::chrono::milliseconds Millis(double seconds) {
    return std::chrono::milliseconds(static_cast<long>(seconds * 1000));
}

// Rounded up: a small cap with a share still lets one client without a token listen.
DatabaseRoutes::StreamCaps Caps(int maxStreams, double anonymousShare) {
    // With 10 streams and a share of 0.25, 2.5 rounds up to 3; a share of 0 stays 0, which leaves
    // anonymous clients none.
    return {maxStreams, static_cast<int>(std::ceil(maxStreams * anonymousShare))};
}

DatabaseRoutes::Limits DatabaseRouteLimits(const Settings& settings) {
    DatabaseRoutes::Limits limits;
    limits.maxBodyBytes = settings.maxBodyBytes;
    limits.streams = Caps(settings.maxStreams, settings.anonymousStreamShare);
    // The cap and the share fall back to the server-wide values independently: an instance that
    // sets only maxStreams still uses the common anonymous share of its own cap.
    for (const InstanceSettings& instance : settings.instances)
        limits.instanceStreams[instance.key] =
            Caps(instance.maxStreams.value_or(settings.maxStreams),
                 instance.anonymousStreamShare.value_or(settings.anonymousStreamShare));
    limits.keepAlive = std::chrono::seconds(settings.streamKeepAliveSeconds);
    limits.maxStreamsPerAccount = settings.maxStreamsPerAccount;
    limits.maxStreamsPerAddress = settings.maxStreamsPerAddress;
    limits.maxQueuedEventBytes = settings.maxQueuedEventBytes;
    limits.queriesPerAddress = settings.queriesPerAddress;
    return limits;
}

// The budget is borrowed, not owned: it has to outlive the HTTP server that gets these limits.
HttpLimits HttpLimitsOf(const Settings& settings, MemoryBudget* budget) {
    HttpLimits limits;
    limits.threads = settings.threads;
    limits.headerTimeout = Millis(settings.headerTimeoutSeconds);
    limits.idleTimeout = Millis(settings.idleTimeoutSeconds);
    limits.maxHeaderBytes = settings.maxHeaderBytes;
    limits.maxHeaderCount = settings.maxHeaderCount;
    limits.maxConnections = settings.maxConnections;
    limits.maxConnectionsPerAddress = settings.maxConnectionsPerAddress;
    limits.budget = budget;
    return limits;
}

// Creates the data folder, owner only when new; a folder that already existed is the operator's
// to set, and is only warned about.
common::Status MakeDataFolder(const std::filesystem::path& folder) {
    std::error_code ec;
    // True only when this call made the folder; one that already exists gives false with no error,
    // which is how the two cases below are told apart.
    const bool created = std::filesystem::create_directories(folder, ec);
    if (ec) return common::Fail("cannot create data folder " + folder.string() + ": " + ec.message());
    // The folder holds the token secret and every account.
    if (created) {
        std::filesystem::permissions(folder, std::filesystem::perms::owner_all,
                                     std::filesystem::perm_options::replace, ec);
    } else if ((std::filesystem::status(folder).permissions() &
                (std::filesystem::perms::group_all | std::filesystem::perms::others_all)) !=
               std::filesystem::perms::none) {
        // One group or other bit is enough to warn: mode 750 does, 700 does not. The start goes on
        // either way.
        spdlog::warn("data folder {} is open to other users; chmod 700 it to keep the accounts private",
                     folder.string());
    }
    return {};
}

} // namespace

// The server's services, each opened by one step of Start, in the order they depend on each other.
struct Server::Parts {
    // The budget reads the settings member, not the parameter, which works because settings is
    // declared, and so initialised, before it.
    Parts(const Settings& startSettings, ServerHooks startHooks, std::vector<InstanceConfig> loaded)
        : settings(startSettings), hooks(std::move(startHooks)), instances(std::move(loaded)),
          budget(std::make_unique<MemoryBudget>(settings.memoryBudgetBytes, settings.addressBytesInFlight)) {}

    // A copy, so the caller's Settings may change or go away while the server runs.
    Settings settings;
    ServerHooks hooks;
    std::vector<InstanceConfig> instances; // the rules, until the database takes them
    std::unique_ptr<DataDirLock> lock;
    // Before everything that draws on it.
    std::unique_ptr<MemoryBudget> budget;
    // Declared before the database that is opened on it, so it is destroyed after it.
    std::unique_ptr<Store> store;
    std::unique_ptr<Database> database;
    std::unique_ptr<AuthService> auth;
    std::unique_ptr<AnalyticsService> analytics;
    std::unique_ptr<DatabaseRoutes> routes;
    std::unique_ptr<StaticSite> site;
    // Last: its connections end before the services they call.
    std::unique_ptr<HttpServer> http;
    // The port Listen reported, set by Serve; 0 until then.
    int port = 0;

    // Every step below, in order; fails with the first step's failure.
    common::Status Start();
    common::Status TakeDataFolder();
    common::Status SetAsideDamagedStores();
    common::Status OpenDatabase();
    common::Status OpenAuth();
    common::Status OpenAnalytics();
    void RemoveRecordsOfDeletedAccounts();
    void MakeDatabaseRoutes();
    Router Routes();
    common::Status Serve();
};

// The order matters: the folder is locked before its files are checked or moved, and damaged
// stores are set aside before anything opens them. The deletion handler and the routes come before
// Serve, so no request arrives ahead of them. On a failure the steps already done are undone by
// the destructor of Parts.
common::Status Server::Parts::Start() {
    using Step = common::Status (Parts::*)();
    for (Step step : {&Parts::TakeDataFolder, &Parts::SetAsideDamagedStores, &Parts::OpenDatabase,
                      &Parts::OpenAuth, &Parts::OpenAnalytics}) {
        if (common::Status done = (this->*step)(); !done) return done;
    }
    RemoveRecordsOfDeletedAccounts();
    MakeDatabaseRoutes();
    return Serve();
}

common::Status Server::Parts::TakeDataFolder() {
    if (common::Status made = MakeDataFolder(settings.dataDir); !made) return made;
    common::Result<std::unique_ptr<DataDirLock>> taken = DataDirLock::Acquire(settings.dataDir);
    if (!taken) return taken.Error();
    lock = std::move(*taken);
    return {};
}

common::Status Server::Parts::SetAsideDamagedStores() {
    // Without a hook nobody would be told of a moved file, so the stores stay where they are and
    // the opening steps meet them as they stand.
    if (!hooks.onDamagedStore) return {};
    for (const std::filesystem::path& file : StoreFiles(settings.dataDir)) {
        const common::Status sound = CheckStoreFile(file);
        if (sound) continue;
        common::Result<std::filesystem::path> aside = SetAsideStoreFile(file);
        if (!aside) return aside.Error();
        // The hook gets the store's usual path, the path it was moved to and what the check found;
        // the loop then goes on to the next file.
        hooks.onDamagedStore(file, *aside, sound.Error().message);
    }
    return {};
}

common::Status Server::Parts::OpenDatabase() {
    common::Result<std::unique_ptr<Store>> opened =
        OpenSqliteStore(DatabaseStoreFile(settings.dataDir), settings.sync);
    if (!opened) return opened.Error();
    store = std::move(*opened);
    DatabaseLimits limits;
    limits.writesPerAddress = settings.rateLimits.writesPerAddress;
    limits.writesPerAccount = settings.rateLimits.writesPerAccount;
    limits.quotas = settings.quotas;
    limits.clock = hooks.limitClock;
    limits.budget = budget.get();
    // This empties the instances member; later steps that need the list of instances read
    // settings.instances instead.
    common::Result<std::unique_ptr<Database>> loaded =
        Database::Open(*store, std::move(instances), settings.defaultNs, limits);
    if (!loaded) return loaded.Error();
    database = std::move(*loaded);
    return {};
}

common::Status Server::Parts::OpenAuth() {
    AuthSettings authSettings;
    authSettings.apiKey = settings.apiKey;
    authSettings.idTokenLifetimeSeconds = settings.idTokenLifetimeSeconds;
    authSettings.operatorToken = settings.operatorToken;
    authSettings.limits = settings.rateLimits;
    common::Result<std::unique_ptr<AuthService>> opened =
        AuthService::Open(nullptr, settings.dataDir, authSettings, hooks.authClock, hooks.limitClock);
    if (!opened) return opened.Error();
    auth = std::move(*opened);
    return {};
}

common::Status Server::Parts::OpenAnalytics() {
    AnalyticsLimits limits;
    limits.batchesPerAddress = settings.rateLimits.analyticsPerAddress;
    limits.batchesPerInstance = settings.rateLimits.analyticsPerInstance;
    limits.maxStoreBytes = settings.analyticsMaxBytes;
    limits.clock = hooks.limitClock;
    // Analytics shares the data folder unless a folder of its own is set.
    common::Result<std::unique_ptr<AnalyticsService>> opened = AnalyticsService::Open(
        settings.analyticsDir.empty() ? settings.dataDir : settings.analyticsDir, limits);
    if (!opened) return opened.Error();
    analytics = std::move(*opened);
    return {};
}

// An account's own records go with it, so a deleted player leaves no place on a board.
void Server::Parts::RemoveRecordsOfDeletedAccounts() {
    // The handler owns a copy of the instance settings but borrows the database; that pointer
    // holds because auth is declared after the database and is destroyed first. The removal acts
    // as the operator, since the account itself is the one being deleted.
    auth->OnAccountDeleted([served = database.get(), instances = settings.instances](const std::string& uid) {
        Caller operatorCaller;
        operatorCaller.isOperator = true;
        for (const InstanceSettings& settingsOfInstance : instances) {
            Instance* instance = served->FindByKey(settingsOfInstance.key);
            if (!instance) continue;
            for (std::string record : settingsOfInstance.accountRecords) {
                // The path must contain $uid, and its first occurrence is replaced: scores/$uid
                // for account abc becomes scores/abc. The loop variable is a copy, so the pattern
                // is intact for the next account.
                record.replace(record.find("$uid"), 4, uid);
                common::Result<nlohmann::json> removed =
                    instance->Set(protocol::SplitPath(record), nullptr, operatorCaller);
                // A failed removal is logged and the remaining records are still tried.
                if (!removed)
                    spdlog::error("removing {} of a deleted account from {} failed: {}", record,
                                  settingsOfInstance.key, removed.Error().message);
            }
        }
    });
}

void Server::Parts::MakeDatabaseRoutes() {
    routes = std::make_unique<DatabaseRoutes>(
        *database,
        [signIn = auth.get()](const std::string& token) -> std::optional<Caller> {
            std::optional<AuthClaims> claims = signIn->VerifyIdToken(token);
            if (!claims) return std::nullopt;
            Caller caller;
            caller.isOperator = claims->isOperator;
            // An operator token is valid without being a player's sign-in, so exactly one of
            // isOperator and signedIn is true here.
            caller.signedIn = !claims->isOperator;
            caller.uid = claims->uid;
            caller.provider = claims->provider;
            return caller;
        },
        DatabaseRouteLimits(settings));
}

// Besides filling the router it sets site, which ServesWeb reads later, so it belongs to the start
// and is called once, from Serve.
Router Server::Parts::Routes() {
    Router router;
    auth->RegisterRoutes(router);
    RegisterTimeRoutes(router);
    analytics->RegisterRoutes(router);
    routes->Register(router);
    site = MountWebSite(settings, router);
    return router;
}

common::Status Server::Parts::Serve() {
    http = std::make_unique<HttpServer>(Routes(), HttpLimitsOf(settings, budget.get()));
    // Binding comes before Start, so an address that cannot be bound fails the whole start before
    // any connection is served.
    common::Result<int> bound = http->Listen(settings.bind, settings.port);
    if (!bound) return bound.Error();
    port = *bound;
    http->Start();
    return {};
}

Server::Server() = default;

Server::~Server() {
    Stop();
}

// Settings and rule files are checked before the data folder is touched, and their
// std::runtime_error becomes a failed status. The new parts stay local until all steps succeed: a
// failed start releases the folder lock with them and leaves the server free to be started again.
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
    auto parts = std::make_unique<Parts>(settings, std::move(hooks), std::move(instances));
    if (common::Status started = parts->Start(); !started) return started;
    parts_ = std::move(parts);
    return {};
}

// Reads the rule file of each instance, in the order of the settings; a std::runtime_error from a
// load passes to the caller, and Server::Start turns it into its failure.
std::vector<InstanceConfig> LoadInstances(const Settings& settings) {
    std::vector<InstanceConfig> instances;
    for (const InstanceSettings& instance : settings.instances)
        instances.push_back({instance.key, instance.ns, rules::RuleSet::LoadFile(instance.rulesFile)});
    return instances;
}

// Does nothing when not running, so the destructor may call it after an explicit Stop. The streams
// and the HTTP server end while the services they use still exist; afterwards Start may be called
// again.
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

// The reference is good only until Stop, which destroys the service.
AuthService& Server::Auth() {
    if (!parts_) throw std::runtime_error("the server is not running");
    return *parts_->auth;
}

} // namespace tumbra::backend
