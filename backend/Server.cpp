#include "backend/Server.h"

#include <atomic>
#include <chrono>
#include <stdexcept>
#include <sys/socket.h>

#include <httplib.h>
#include <spdlog/spdlog.h>

#include "backend/LogText.h"
#include "backend/analytics/AnalyticsService.h"
#include "backend/db/Database.h"
#include "backend/http/DatabaseRoutes.h"
#include "backend/store/DataDirLock.h"
#include "backend/time/TimeService.h"

namespace tumbra::backend {

namespace {

// cpp-httplib listens with a backlog of 5, too few for a burst of connecting clients; Linux lets
// a listening socket's backlog be raised by calling listen() again.
constexpr int kListenBacklog = 1024;

// Request paths carry user text: keep log lines on one line, valid UTF-8 and of bounded size.
std::string Printable(const std::string& text) {
    return LogText(text);
}

} // namespace

struct Server::Parts {
    Settings settings;
    std::unique_ptr<DataDirLock> lock;
    std::unique_ptr<Store> store;
    std::unique_ptr<Database> database;
    std::unique_ptr<AuthService> auth;
    std::unique_ptr<AnalyticsService> analytics;
    std::unique_ptr<DatabaseRoutes> routes;
    httplib::Server http;
    int socket = -1;
    int port = 0;
    std::atomic<bool> listenEnded{false};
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

    common::Result<std::unique_ptr<Store>> store =
        OpenSqliteStore(settings.dataDir / "database.sqlite", settings.sync);
    if (!store) return store.Error();
    parts->store = std::move(*store);
    DatabaseLimits databaseLimits;
    databaseLimits.writesPerAddress = settings.rateLimits.writesPerAddress;
    databaseLimits.writesPerAccount = settings.rateLimits.writesPerAccount;
    databaseLimits.quotas = settings.quotas;
    databaseLimits.clock = hooks.limitClock;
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
    common::Result<std::unique_ptr<AnalyticsService>> analytics = AnalyticsService::Open(settings.dataDir);
    if (!analytics) return analytics.Error();
    parts->analytics = std::move(*analytics);

    AuthService* auth = parts->auth.get();
    DatabaseRoutes::Limits limits;
    limits.maxBodyBytes = settings.maxBodyBytes;
    limits.maxStreams = settings.maxStreams;
    limits.keepAlive = std::chrono::seconds(settings.streamKeepAliveSeconds);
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

    httplib::Server& http = parts->http;
    const int threads = settings.threads;
    // httplib's API takes ownership of the pool through a raw pointer.
    http.new_task_queue = [threads] { return std::make_unique<httplib::ThreadPool>(threads).release(); };
    http.set_keep_alive_max_count(100000);
    // httplib offers no way to close idle kept-alive connections at stop; it waits for each to time
    // out. A short idle time keeps stopping quick, and loopback reconnects cost little.
    http.set_keep_alive_timeout(1);
    http.set_payload_max_length(settings.maxBodyBytes);
    http.set_tcp_nodelay(true);
    int* socketOut = &parts->socket;
    http.set_socket_options([socketOut](int sock) {
        int yes = 1;
        ::setsockopt(sock, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
        *socketOut = sock;
    });
    http.set_error_handler([](const httplib::Request&, httplib::Response& res) {
        if (!res.body.empty()) return;
        int status = res.status;
        const char* message = status == 404   ? "Not found"
                              : status == 413 ? "Payload too large"
                              : status == 414 ? "Request URI too long"
                                              : "Bad request";
        SendError(res, status, message);
    });
    http.set_exception_handler(
        [](const httplib::Request& req, httplib::Response& res, std::exception_ptr error) {
            std::string what = "unknown error";
            try {
                if (error) std::rethrow_exception(error);
            } catch (const std::exception& e) {
                what = e.what();
            } catch (...) {
            }
            spdlog::error("{} {} failed: {}", req.method, Printable(req.path), what);
            SendError(res, 500, "Internal server error");
        });
    // One line a request. The query string is left out on purpose: it carries auth= tokens.
    http.set_logger([](const httplib::Request& req, const httplib::Response& res) {
        std::string ns = req.has_param("ns") ? " ns=" + Printable(req.get_param_value("ns")) : "";
        spdlog::info("{} {}{} {} {}B", req.method, Printable(req.path), ns, res.status, res.body.size());
    });

    parts->auth->RegisterRoutes(http);
    RegisterTimeRoutes(http);
    parts->analytics->RegisterRoutes(http);
    parts->routes->Register(http);

    if (settings.port == 0)
        parts->port = http.bind_to_any_port(settings.bind);
    else
        parts->port = http.bind_to_port(settings.bind, settings.port) ? settings.port : -1;
    if (parts->port <= 0)
        return common::Fail("cannot listen on " + settings.bind + ":" + std::to_string(settings.port) +
                            " (address in use or not available)");
    if (parts->socket >= 0) ::listen(parts->socket, kListenBacklog);

    parts_ = std::move(parts);
    std::atomic<bool>& listenEnded = parts_->listenEnded;
    thread_ = std::thread([&http, &listenEnded] {
        http.listen_after_bind();
        listenEnded = true;
    });
    // httplib's stop() does nothing until the accept loop has begun: a Stop() that came before it
    // would leave the server listening and the join waiting for ever.
    while (!http.is_running() && !listenEnded)
        std::this_thread::sleep_for(std::chrono::microseconds(100));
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
    parts_->http.stop();
    if (thread_.joinable()) thread_.join();
    parts_.reset();
}

bool Server::Running() const {
    return parts_ && parts_->http.is_running();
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

AuthService& Server::Auth() {
    if (!parts_) throw std::runtime_error("the server is not running");
    return *parts_->auth;
}

} // namespace tumbra::backend
