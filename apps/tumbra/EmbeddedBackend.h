#pragma once
// The game's own back end: tumbra-server in this process on 127.0.0.1 with a free port and its data
// in backend/ of the user data folder, unless --backend or the settings name a shared server.
#include <filesystem>
#include <memory>
#include <string>

#include "common/Result.h"

namespace tumbra::backend {
class Server;
}

namespace Korvel {

class DeploySettings;

class EmbeddedBackend {
public:
    EmbeddedBackend();
    ~EmbeddedBackend();
    EmbeddedBackend(const EmbeddedBackend&) = delete;
    EmbeddedBackend& operator=(const EmbeddedBackend&) = delete;

    // Fails, with the reason, when the server cannot start. apiKey: the key sign-ins will carry.
    common::Status Start(const std::filesystem::path& userDataDir, const std::string& apiKey);
    void Stop();
    bool Running() const;
    std::string Url() const;

private:
    std::unique_ptr<tumbra::backend::Server> server_;
};

// Points the settings at the back end: backendUrl (--backend) when given, else the settings'
// "backend", else the embedded server, started now. Fails, with the reason, when none can be had.
common::Status ChooseBackend(DeploySettings& settings, const std::string& backendUrl,
                             const std::filesystem::path& userDataDir, EmbeddedBackend& embedded);

} // namespace Korvel
