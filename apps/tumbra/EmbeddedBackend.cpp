#include "EmbeddedBackend.h"

#include <spdlog/spdlog.h>

#include "backend/Server.h"
#include "backend/Settings.h"
#include "engine/log/Log.h"
#include "engine/net/HttpUrl.h"
#include "util/DeploySettings.h"

namespace Korvel {

EmbeddedBackend::EmbeddedBackend() = default;

EmbeddedBackend::~EmbeddedBackend() {
    Stop();
}

common::Status EmbeddedBackend::Start(const std::filesystem::path& userDataDir, const std::string& apiKey) {
    const std::string prefix = "the game's back end cannot start: ";
    try {
        tumbra::backend::Settings settings = tumbra::backend::Settings::Embedded(userDataDir / "backend");
        if (!apiKey.empty()) settings.apiKey = apiKey;
        // The game's own server serves one player: a few threads and listeners are plenty.
        settings.threads = 8;
        settings.maxStreams = 4;
        settings.logLevel = "warning";
        // The server logs through spdlog's default logger, which its own program sets from the
        // settings: here the game's terminal would otherwise show a line per request.
        spdlog::set_level(spdlog::level::from_str(settings.logLevel));
        // The store holds nothing the device lacks: what it kept is sent again at the next login,
        // as after play offline, so a damaged store file is set aside rather than ending the start.
        tumbra::backend::ServerHooks hooks;
        hooks.onDamagedStore = [](const std::filesystem::path&, const std::filesystem::path& aside,
                                  const std::string& why) {
            engine::Log::Warning(why + ": the game's back end keeps it as " + aside.string() +
                                 " and starts a fresh one");
        };
        auto server = std::make_unique<tumbra::backend::Server>();
        if (common::Status started = server->Start(settings, std::move(hooks)); !started)
            return common::Fail(prefix + started.Error().message);
        server_ = std::move(server);
        engine::Log::Info("The game's back end serves at " + server_->BaseUrl());
        return {};
    } catch (const std::exception& e) {
        // Settings are parsed while starting, and parsing reports by exception.
        return common::Fail(prefix + e.what());
    }
}

void EmbeddedBackend::Stop() {
    if (server_) server_->Stop();
    server_.reset();
}

bool EmbeddedBackend::Running() const {
    return server_ && server_->Running();
}

std::string EmbeddedBackend::Url() const {
    return server_ ? server_->BaseUrl() : std::string();
}

common::Status ChooseBackend(DeploySettings& settings, const std::string& backendUrl,
                             const std::filesystem::path& userDataDir, EmbeddedBackend& embedded) {
    if (!backendUrl.empty()) settings.SetBackend(backendUrl);
    // As given, before its trailing slashes go: "http://" must not read as "http:".
    const std::string chosen = settings.GetString("backend");
    if (!chosen.empty()) {
        if (common::Status usable = engine::CheckHttpUrl(chosen); !usable)
            return common::Fail("the back end is not usable: " + usable.Error().message);
        return {};
    }
    if (common::Status started = embedded.Start(userDataDir, settings.GetString("apiKey")); !started)
        return started;
    settings.SetBackend(embedded.Url());
    return {};
}

} // namespace Korvel
