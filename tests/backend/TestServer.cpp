/*
 * Runs the real backend inside the test process and reaches it over loopback HTTP. The constructor
 * builds settings on a temporary folder, lets the test adjust them, and starts the server with two
 * clocks that read one shared offset. The request helpers all pass through Send, and those that
 * act as the operator put kOperatorToken in the query, which works while the settings keep that
 * token.
 */
#include "TestServer.h"

#include <random>
#include <stdexcept>

#include <spdlog/spdlog.h>

namespace tumbra::backend::test {

TempDir::TempDir() {
    std::random_device random;
    path_ = std::filesystem::temp_directory_path() / ("tumbra-backend-test-" + std::to_string(random()));
    std::filesystem::create_directories(path_);
}

TempDir::~TempDir() {
    // The error_code overload reports failure instead of throwing, since an exception leaving a
    // destructor ends the process.
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
}

Settings TestSettings(const std::filesystem::path& dataDir) {
    Settings settings = Settings::LoadFile(std::filesystem::path(TUMBRA_BACKEND_DATA_DIR) / "settings.json");
    settings.bind = "127.0.0.1";
    settings.port = 0;
    settings.dataDir = dataDir / "data";
    settings.operatorToken = kOperatorToken;
    settings.threads = 4;
    settings.maxStreams = 4;
    settings.anonymousStreamShare = 1;
    settings.streamKeepAliveSeconds = 1;
    settings.maxBodyBytes = 64 * 1024;
    // As in the game's own server; the tests of the limits set the ones they need.
    settings.rateLimits = {};
    settings.quotas = {};
    // The web site's tests name a folder of their own.
    settings.serveWeb = false;
    return settings;
}

TestServer::TestServer(const std::function<void(Settings&)>& adjust) {
    // One line a request would bury the test output.
    spdlog::set_level(spdlog::level::warn);
    Settings settings = TestSettings(dir_.Path());
    // Runs last, so a test can override any value from TestSettings; an empty function is skipped
    // because calling one throws.
    if (adjust) adjust(settings);
    ServerHooks hooks;
    // The hook owns a share of the offset, so the offset lives as long as the hook does, and it is
    // loaded on each call, so AdvanceClock takes effect at once.
    hooks.authClock = [offset = clockOffsetShared_] {
        return std::chrono::system_clock::now() + std::chrono::seconds(offset->load());
    };
    hooks.limitClock = [offset = clockOffsetShared_] {
        return std::chrono::steady_clock::now() + std::chrono::seconds(offset->load());
    };
    common::Status started = server_.Start(settings, hooks);
    // ~TestServer doesn't run after a throw here, but the finished members are destroyed, so the
    // temporary folder still goes.
    if (!started) throw std::runtime_error("the test server did not start: " + started.Error().message);
}

TestServer::~TestServer() {
    server_.Stop();
}

Reply TestServer::Send(const std::string& method, const std::string& target, const std::string& body,
                       const httplib::Headers& headers) {
    httplib::Client client("127.0.0.1", Port());
    client.set_read_timeout(10, 0);
    httplib::Result result = [&] {
        const char* type = "application/json";
        if (method == "GET") return client.Get(target, headers);
        if (method == "PUT") return client.Put(target, headers, body, type);
        if (method == "PATCH") return client.Patch(target, headers, body, type);
        if (method == "POST") return client.Post(target, headers, body, type);
        if (method == "DELETE") return client.Delete(target, headers);
        return client.Options(target, headers);
    }();
    if (!result) return {};
    return {result->status, result->body};
}

Account TestServer::SignUp() {
    Reply reply = Send("POST", "/v1/accounts:signUp?key=" + Get().Auth().Settings().apiKey,
                       R"({"returnSecureToken":true})");
    nlohmann::json answer = reply.Json();
    // A body that isn't JSON parses to a discarded value, and value() throws on anything but an
    // object, hence the check first.
    if (reply.status != 200 || !answer.is_object()) throw std::runtime_error("sign-up failed: " + reply.body);
    return {answer.value("localId", ""), answer.value("idToken", "")};
}

Caller OperatorCaller() {
    Caller caller;
    caller.isOperator = true;
    return caller;
}

std::string Target(const std::string& path, const std::string& ns, const std::string& token,
                   const std::string& extra) {
    // The parts are joined unescaped, so callers pass them already encoded: ("/a", "I", "t",
    // "x=1") gives "/a?ns=I&auth=t&x=1".
    std::string target = path + "?ns=" + ns;
    if (!token.empty()) target += "&auth=" + token;
    if (!extra.empty()) target += "&" + extra;
    return target;
}

nlohmann::json TestServer::OperatorRead(const std::string& path, const std::string& ns) {
    return Send("GET", Target(path, ns, kOperatorToken)).Json();
}

void TestServer::OperatorWrite(const std::string& path, const std::string& ns, const nlohmann::json& value) {
    Send("PUT", Target(path, ns, kOperatorToken), value.dump());
}

} // namespace tumbra::backend::test
