// tumbra-server: the realtime database, sign-in, time and analytics services of Tumbra.
#include <csignal>
#include <iostream>
#include <pthread.h>
#include <sys/resource.h>

#include <CLI/CLI.hpp>
#include <spdlog/async.h>
#include <spdlog/sinks/stdout_color_sinks.h>
#include <spdlog/spdlog.h>

#include "AdminCommand.h"
#include "backend/Server.h"
#include "backend/Settings.h"
#include "backend/http/StaticSite.h"

using namespace tumbra;

namespace {

// The exit codes --help documents.
constexpr int kExitSuccess = 0;
constexpr int kExitFailure = 1;
constexpr int kExitBadInput = 2;

// The shipped file, each --settings file layered over it, then the environment, then the flags.
backend::Settings LoadSettings(const std::vector<std::string>& settingsFiles, const std::string& dataDir) {
    std::vector<std::filesystem::path> layers = {backend::DefaultSettingsFile()};
    layers.insert(layers.end(), settingsFiles.begin(), settingsFiles.end());
    backend::Settings settings = backend::Settings::LoadLayers(layers);
    settings.ApplyEnvironment();
    if (!dataDir.empty()) settings.dataDir = std::filesystem::absolute(dataDir);
    if (settings.dataDir.empty()) settings.dataDir = std::filesystem::absolute("tumbra-data");
    return settings;
}

int Refuse(const std::string& message) {
    std::cerr << "tumbra-server: " << message << "\n";
    return kExitBadInput;
}

int Failed(const std::string& message) {
    std::cerr << "tumbra-server: " << message << "\n";
    return kExitFailure;
}

} // namespace

int main(int argc, char** argv) {
    CLI::App app{"tumbra-server: Tumbra's realtime database and sign-in service"};
    app.set_version_flag("--version", "tumbra-server " TUMBRA_VERSION, "print the version and exit");
    app.footer("Exit codes: 0 success, 2 bad input (flags, settings, rules, data folder), 1 failure at run "
               "time.");
    std::vector<std::string> settingsFiles;
    std::string dataDir, bind, logLevel;
    int port = -1;
    bool printSettings = false;
    app.add_option("--settings", settingsFiles,
                   "settings file layered key by key over the shipped data/backend/settings.json; may be "
                   "given more than once, later files win")
        ->allow_extra_args(false);
    app.add_option("--data-dir", dataDir, "data folder (default: ./tumbra-data)");
    app.add_option("--port", port, "port to listen on; 0 picks a free one")->check(CLI::Range(0, 65535));
    app.add_option("--bind", bind, "address to listen on (default 127.0.0.1)");
    app.add_option("--log-level", logLevel, "trace, debug, info, warn, error or off");
    app.add_flag("--print-settings", printSettings,
                 "print the settings a start would use as JSON (secrets masked) and exit; fails where a "
                 "start would fail on the settings or the rules");

    CLI::App* admin = app.add_subcommand("admin", "operator commands on an existing data folder");
    admin->require_subcommand(1);
    // `tumbra-server admin --data-dir DIR get ...` reads as well as the flags before `admin`.
    admin->fallthrough();
    server::AdminRequest request;
    for (const char* verb : {"get", "set", "delete"}) {
        CLI::App* command = admin->add_subcommand(verb, std::string(verb) + " a node of an instance");
        command->add_option("instance", request.instance, "instance key, e.g. Ranking")->required();
        command->add_option("path", request.path, "node path, e.g. ranking/uid; / for the root")->required();
        if (std::string(verb) == "set")
            command->add_option("json", request.json, "the value as JSON")->required();
        command->fallthrough();
        command->callback([&request, verb] { request.verb = verb; });
    }
    CLI::App* exportAnalytics =
        admin->add_subcommand("export-analytics", "print the stored analytics events");
    exportAnalytics->fallthrough();
    exportAnalytics->callback([&request] { request.verb = "export-analytics"; });
    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& error) {
        // --help and --version end here too, as "failures" with code 0.
        if (error.get_exit_code() == 0) return app.exit(error);
        return Refuse(std::string(error.what()) + " (see --help)");
    }

    // Request threads hand their lines to one logging thread instead of writing them each.
    spdlog::init_thread_pool(8192, 1);
    spdlog::set_default_logger(spdlog::stderr_color_mt<spdlog::async_factory>("tumbra-server"));
    backend::Settings settings;
    try {
        settings = LoadSettings(settingsFiles, dataDir);
        if (!bind.empty()) settings.bind = bind;
        if (port >= 0) settings.port = port;
        if (!logLevel.empty()) settings.logLevel = logLevel;
        settings.Check();
        // The rules are read now, so that a broken rules file fails here as it would fail a start.
        if (!admin->parsed()) (void)backend::LoadInstances(settings);
    } catch (const std::exception& error) {
        return Refuse(error.what());
    }
    spdlog::set_level(spdlog::level::from_str(settings.logLevel));

    if (admin->parsed()) {
        try {
            common::Status done = server::RunAdmin(settings, request, std::cout);
            if (done) return kExitSuccess;
            // The back end numbers its failures as HTTP statuses: a 4xx is the caller's input.
            const common::Error& error = done.Error();
            return error.code >= 400 && error.code < 500 ? Refuse(error.message) : Failed(error.message);
        } catch (const std::exception& error) {
            return Failed(error.what());
        }
    }
    if (printSettings) {
        std::cout << settings.ToJson().dump(2) << std::endl;
        return kExitSuccess;
    }

    // Signals are taken by this thread alone, with sigwait, so the server's threads never run a
    // handler in the middle of their work.
    sigset_t signals;
    sigemptyset(&signals);
    sigaddset(&signals, SIGINT);
    sigaddset(&signals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &signals, nullptr);

    // Every connection and every listener is a descriptor: take as many as the system allows.
    rlimit files{};
    if (getrlimit(RLIMIT_NOFILE, &files) == 0 && files.rlim_cur < files.rlim_max) {
        files.rlim_cur = files.rlim_max;
        setrlimit(RLIMIT_NOFILE, &files);
    }

    backend::Server server;
    if (common::Status started = server.Start(settings); !started) return Failed(started.Error().message);
    spdlog::info("serving {} instances from {}", settings.instances.size(), settings.dataDir.string());
    std::cout << "listening on http://" << settings.bind << ":" << server.Port() << std::endl;
    if (server.ServesWeb())
        for (const std::string& address : backend::WebGameAddresses(settings.bind, server.Port()))
            std::cout << "the game: " << address << std::endl;

    int received = 0;
    sigwait(&signals, &received);
    spdlog::info("{} received, stopping", received == SIGINT ? "SIGINT" : "SIGTERM");
    server.Stop();
    spdlog::info("stopped");
    spdlog::shutdown();
    return kExitSuccess;
}
