#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "backend/Settings.h"
#include "backend/http/Router.h"

namespace tumbra::backend {

// The web game's files, served at / on the origin of the routes so that the page reaches them
// without cross-origin rules. Only files inside the folder are served: a path that climbs out of it,
// hides a slash or a NUL in an escape, or names a hidden file is refused, and a folder is never
// listed. Precompressed copies beside a file (NAME.br, NAME.gz) are sent to clients that take them.
class StaticSite {
public:
    explicit StaticSite(std::filesystem::path folder);

    const std::filesystem::path& Folder() const { return folder_; }
    // Whether the folder holds a page to serve now; the site is served anyway, so a build that
    // lands while the server runs is served without a restart.
    bool HasPage() const;
    // Takes every GET no route takes.
    void Register(Router& router);
    void Serve(const Request& request, Response& response);

private:
    struct Cached {
        std::uintmax_t size = 0;
        std::filesystem::file_time_type modified;
        std::shared_ptr<const std::string> bytes;
    };
    // The file's bytes, read again only when its size or time changed; null when it cannot be read.
    std::shared_ptr<const std::string> Read(const std::filesystem::path& file, std::uintmax_t size,
                                            std::filesystem::file_time_type modified);

    std::filesystem::path folder_;
    std::mutex cacheMutex_;
    std::map<std::filesystem::path, Cached> cache_;
    std::uintmax_t cachedBytes_ = 0;
};

// The site the settings name, taking the GETs of `router` that no route takes; null when they serve
// none. A folder without a page yet is said in the log, with the command that builds it.
std::unique_ptr<StaticSite> MountWebSite(const Settings& settings, Router& router);

// The folder a server serves when its settings name none: share/tumbra/web of an installed tree,
// else the source tree's build/web/site (what scripts/build_web writes). `looked` hears the
// places, for the line that says none holds the game.
std::filesystem::path DefaultWebFolder(std::string* looked = nullptr);

// The addresses to open the game at: http://ADDRESS:PORT/ for the bound address, or for each of the
// machine's IPv4 addresses, loopback last, when bound to every address (what a phone on the same
// network opens).
std::vector<std::string> WebGameAddresses(const std::string& bind, int port);

// Content-Type by file name; application/octet-stream for a name it does not know.
std::string SiteContentType(std::string_view name);
// Whether a file name carries its content's hash (tumbra.3f2a9c01b7d4.wasm), so that its bytes
// never change under it.
bool HasContentHash(std::string_view name);
// What the page needs and nothing more: its own scripts, styles and pictures, WebAssembly compiled
// from bytes, and connections back to this origin.
extern const char* const kSiteContentSecurityPolicy;

} // namespace tumbra::backend
