// tumbra-server: the realtime database, sign-in, time and analytics services of Tumbra.
#include <csignal>
#include <iostream>
#include <pthread.h>

#include <CLI/CLI.hpp>
#include <spdlog/async.h>
#include <spdlog/sinks/stdout_color_sinks.h>
#include <spdlog/spdlog.h>

#include "AdminCommand.h"
#include "backend/Server.h"
#include "backend/Settings.h"
#include "backend/analytics/AnalyticsService.h"

using namespace tumbra;

namespace {

// Settings file, then environment, then flags.
backend::Settings LoadSettings(const std::string& settingsFile, const std::string& dataDir) {
    backend::Settings settings = backend::Settings::LoadFile(
        settingsFile.empty() ? backend::DefaultSettingsFile() : std::filesystem::path(settingsFile));
    settings.ApplyEnvironment();
    if (!dataDir.empty()) settings.dataDir = std::filesystem::absolute(dataDir);
    if (settings.dataDir.empty()) settings.dataDir = std::filesystem::absolute("tumbra-data");
    return settings;
}

} // namespace

int main(int argc, char** argv) {
    CLI::App app{"tumbra-server: Tumbra's realtime database and sign-in service"};
    std::string settingsFile, dataDir, bind, logLevel;
    int port = -1;
    bool printSettings = false;
    app.add_option("--settings", settingsFile,
                   "settings file (default: the shipped data/backend/settings.json)");
    app.add_option("--data-dir", dataDir, "data folder (default: ./tumbra-data)");
    app.add_option("--port", port, "port to listen on; 0 picks a free one")->check(CLI::Range(0, 65535));
    app.add_option("--bind", bind, "address to listen on (default 127.0.0.1)");
    app.add_option("--log-level", logLevel, "trace, debug, info, warn, error or off");
    app.add_flag("--print-settings", printSettings,
                 "print the effective settings as JSON (secrets masked) and exit");

    CLI::App* admin = app.add_subcommand("admin", "operator commands on a data folder");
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
    CLI11_PARSE(app, argc, argv);

    // Request threads hand their lines to one logging thread instead of writing them each.
    spdlog::init_thread_pool(8192, 1);
    spdlog::set_default_logger(spdlog::stderr_color_mt<spdlog::async_factory>("tumbra-server"));
    backend::Settings settings;
    try {
        settings = LoadSettings(settingsFile, dataDir);
        if (!bind.empty()) settings.bind = bind;
        if (port >= 0) settings.port = port;
        if (!logLevel.empty()) settings.logLevel = logLevel;
        settings.Check();
    } catch (const std::exception& error) {
        std::cerr << "tumbra-server: " << error.what() << "\n";
        return 2;
    }
    spdlog::set_level(spdlog::level::from_str(settings.logLevel));

    if (admin->parsed()) {
        if (exportAnalytics->parsed())
            return backend::AnalyticsService::ExportCli(settings.dataDir, std::cout);
        return server::RunAdmin(settings, request, std::cout, std::cerr);
    }
    if (printSettings) {
        std::cout << settings.ToJson().dump(2) << std::endl;
        return 0;
    }

    // Signals are taken by this thread alone, with sigwait, so the server's threads never run a
    // handler in the middle of their work.
    sigset_t signals;
    sigemptyset(&signals);
    sigaddset(&signals, SIGINT);
    sigaddset(&signals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &signals, nullptr);

    backend::Server server;
    try {
        server.Start(settings);
    } catch (const std::exception& error) {
        std::cerr << "tumbra-server: " << error.what() << "\n";
        return 1;
    }
    spdlog::info("serving {} instances from {}", settings.instances.size(), settings.dataDir.string());
    std::cout << "listening on http://" << settings.bind << ":" << server.Port() << std::endl;

    int received = 0;
    sigwait(&signals, &received);
    spdlog::info("{} received, stopping", received == SIGINT ? "SIGINT" : "SIGTERM");
    server.Stop();
    spdlog::info("stopped");
    spdlog::shutdown();
    return 0;
}
