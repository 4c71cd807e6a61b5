/*
 * Runs a back end inside the game's process and decides whether it is needed. ChooseBackend takes
 * an explicit URL first, then the one in the settings, and starts the embedded server only when
 * both are empty. Either way the settings hold the back end's URL after success.
 */
#include "cloud/EmbeddedBackend.h"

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

bool EmbeddedBackend::Start(const std::filesystem::path& userDataDir, const std::string& apiKey,
                            std::string& error) {
    try {
        tumbra::backend::Settings settings = tumbra::backend::Settings::Embedded(userDataDir / "backend");
        // An empty key leaves the one the embedded settings came with.
        if (!apiKey.empty()) settings.apiKey = apiKey;
        // The game's own server serves one player: a few threads and listeners are plenty.
        settings.threads = 8;
        settings.maxStreams = 4;
        settings.logLevel = "warning";
        // The server stays local until it has started; on a failure it is destroyed here and
        // server_ keeps its former value.
        auto server = std::make_unique<tumbra::backend::Server>();
        if (common::Status started = server->Start(settings); !started) {
            error = "the game's back end cannot start: " + started.Error().message;
            return false;
        }
        server_ = std::move(server);
        engine::Log::Info("The game's back end serves at " + server_->BaseUrl());
        return true;
    } catch (const std::exception& e) {
        // Exceptions become the same kind of error text as a failed status, so callers have one
        // failure path to handle.
        error = std::string("the game's back end cannot start: ") + e.what();
        return false;
    }
}

// Does nothing when no server is held, so the destructor can call it after an explicit stop.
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

bool ChooseBackend(DeploySettings& settings, const std::string& backendUrl,
                   const std::filesystem::path& userDataDir, EmbeddedBackend& embedded, std::string& error) {
    if (!backendUrl.empty()) settings.SetBackend(backendUrl);
    const std::string chosen = settings.Backend();
    if (!chosen.empty()) {
        if (common::Status usable = engine::CheckHttpUrl(chosen); !usable) {
            error = "the back end " + chosen + " is not usable: " + usable.Error().message;
            return false;
        }
        return true;
    }
    if (!embedded.Start(userDataDir, settings.GetString("apiKey"), error)) return false;
    // The URL is known only once the server has started; storing it lets later readers of the
    // settings treat it like a configured back end.
    settings.SetBackend(embedded.Url());
    return true;
}

} // namespace Korvel
