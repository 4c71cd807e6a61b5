/*
 * Answers GET requests with files from one folder. A request's target becomes a relative path or a
 * refusal, then the file's size and time are looked up, links are followed to see that it stays in
 * the folder, and the headers, a packed copy and an entity tag are settled before bytes are read.
 * Size and modification time stand for a file's content throughout: they form the tag and decide
 * whether kept bytes still hold, so a rebuilt site is picked up while the server runs. Kept bytes
 * are shared between requests under a mutex.
 */
#include "backend/http/StaticSite.h"

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <netinet/in.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <sstream>
#include <system_error>
#include <vector>

#include <spdlog/spdlog.h>

#include "common/DataFolder.h"

namespace tumbra::backend {

namespace fs = std::filesystem;

// 'wasm-unsafe-eval' lets the page compile WebAssembly while eval of script text stays barred.
const char* const kSiteContentSecurityPolicy =
    "default-src 'self'; script-src 'self' 'wasm-unsafe-eval'; style-src 'self'; "
    "img-src 'self' data: blob:; connect-src 'self'; worker-src 'self'; manifest-src 'self'; "
    "media-src 'self' blob:; object-src 'none'; base-uri 'none'; form-action 'none'; "
    "frame-ancestors 'none'";

namespace {

// A file larger than this is read for each request rather than kept.
constexpr std::uintmax_t kMaxCachedFile = 64u << 20;
// Past this the kept files are dropped and read afresh: a site is a few files of a few megabytes.
constexpr std::uintmax_t kMaxCachedBytes = 256u << 20;

std::string Lower(std::string_view text) {
    std::string out(text);
    // The unsigned char matters: tolower is undefined for the negative values a plain char may
    // hold.
    std::transform(out.begin(), out.end(), out.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return out;
}

bool EndsWith(std::string_view text, std::string_view end) {
    // The size test comes first because the subtraction would wrap for a text shorter than its
    // ending.
    return text.size() >= end.size() && text.substr(text.size() - end.size()) == end;
}

void Answer(Response& response, int status, const std::string& text) {
    response.status = status;
    response.Set(text + "\n", "text/plain; charset=utf-8");
}

// The path of the request inside the folder, or the status that refuses it. Read from the target as
// sent: an escaped slash or NUL decoded first would look like an ordinary path.
struct Located {
    fs::path relative;
    // 0 means that relative may be used; otherwise relative is empty.
    int refusal = 0;
};

// Splits the decoded path on slashes and rebuilds it from the segments that pass. "/a//b/?x=1"
// loses its query, skips the empty segments and ends in a slash, so it gives a/b/index.html; "/"
// gives index.html.
Located Locate(const std::string& target) {
    std::string_view raw = target;
    raw = raw.substr(0, raw.find('?'));
    if (raw.empty() || raw.front() != '/') return {{}, 400};
    const std::string lowered = Lower(raw);
    for (std::string_view hidden : {"%2f", "%5c", "%00"})
        if (lowered.find(hidden) != std::string::npos) return {{}, 400};
    const std::string decoded = PercentDecode(raw, false);
    // Catches a backslash or NUL that arrived unescaped, which the search for escapes above does
    // not look for.
    if (decoded.find('\0') != std::string::npos || decoded.find('\\') != std::string::npos) return {{}, 400};
    fs::path relative;
    std::string_view rest = decoded;
    while (!rest.empty()) {
        size_t slash = rest.find('/');
        std::string_view segment = rest.substr(0, slash);
        rest = slash == std::string_view::npos ? std::string_view() : rest.substr(slash + 1);
        if (segment.empty()) continue;
        // Tested on decoded segments, so dots sent as escapes are caught too. It has to precede
        // the hidden-file test, which would answer these names with 404 instead of 400.
        if (segment == "." || segment == "..") return {{}, 400};
        // Hidden files (.git, editors' leftovers) are no part of a site.
        if (segment.front() == '.') return {{}, 404};
        // A segment holds no slash, so appending it cannot replace the path gathered so far, as
        // appending an absolute path would.
        relative /= std::string(segment);
    }
    // A folder asked for without its final slash gets no index.html here; it stays the folder's
    // own path, which RegularFile turns down.
    if (relative.empty() || EndsWith(decoded, "/")) relative /= "index.html";
    return {relative, 0};
}

// Whether the client takes `coding` by its Accept-Encoding: named or "*", with a weight above 0.
bool Accepts(const std::string& header, std::string_view coding) {
    // An item naming the coding decides at once, while "*" counts only when the whole list has not
    // named it. With "gzip;q=0, *", gzip is refused and br is taken.
    std::string_view rest = header;
    bool starred = false;
    while (!rest.empty()) {
        size_t comma = rest.find(',');
        std::string_view item = rest.substr(0, comma);
        rest = comma == std::string_view::npos ? std::string_view() : rest.substr(comma + 1);
        size_t semi = item.find(';');
        std::string name = Lower(item.substr(0, semi));
        name.erase(std::remove(name.begin(), name.end(), ' '), name.end());
        bool wanted = true;
        if (semi != std::string_view::npos) {
            std::string parameters = Lower(item.substr(semi + 1));
            parameters.erase(std::remove(parameters.begin(), parameters.end(), ' '), parameters.end());
            // The weight is read only when it is the first parameter. Text that is no number reads
            // as 0 and so refuses the coding.
            if (parameters.rfind("q=", 0) == 0) wanted = std::strtod(parameters.c_str() + 2, nullptr) > 0;
        }
        if (name == coding) return wanted;
        if (name == "*") starred = wanted;
    }
    return starred;
}

struct FileState {
    std::uintmax_t size = 0;
    fs::file_time_type modified;
};

// Follows links and reports every failure as nullopt through error codes, so a file that vanishes
// between two of these calls is simply absent rather than an exception.
std::optional<FileState> RegularFile(const fs::path& file) {
    std::error_code ec;
    fs::file_status status = fs::status(file, ec);
    if (ec || !fs::is_regular_file(status)) return std::nullopt;
    FileState state;
    state.size = fs::file_size(file, ec);
    if (ec) return std::nullopt;
    state.modified = fs::last_write_time(file, ec);
    if (ec) return std::nullopt;
    return state;
}

// Inside the folder once links are followed, so a link in the site cannot lead out of it.
bool Inside(const fs::path& folder, const fs::path& file) {
    std::error_code ec;
    fs::path root = fs::canonical(folder, ec);
    if (ec) return false;
    fs::path real = fs::canonical(file, ec);
    if (ec) return false;
    // Compared by path components, not as text: against /srv/site, the file /srv/site2/a comes out
    // as ../site2/a and is refused, though the strings share a beginning.
    fs::path relative = real.lexically_relative(root);
    return !relative.empty() && *relative.begin() != "..";
}

// The hex format stays on for both numbers: 4096 bytes, a time count of 255 and br give
// "1000-ff-br" within its quotes. The coding keeps a packed copy's tag apart from the plain
// file's.
std::string Tag(const FileState& state, std::string_view coding) {
    std::ostringstream text;
    text << '"' << std::hex << state.size << '-' << state.modified.time_since_epoch().count();
    if (!coding.empty()) text << '-' << coding;
    text << '"';
    return text.str();
}

// Splitting on commas works because the tags made by Tag contain none.
bool Matches(const std::string& ifNoneMatch, const std::string& tag) {
    if (ifNoneMatch.empty()) return false;
    if (ifNoneMatch.find('*') != std::string::npos) return true;
    std::string_view rest = ifNoneMatch;
    while (!rest.empty()) {
        size_t comma = rest.find(',');
        std::string_view item = rest.substr(0, comma);
        rest = comma == std::string_view::npos ? std::string_view() : rest.substr(comma + 1);
        while (!item.empty() && item.front() == ' ')
            item.remove_prefix(1);
        while (!item.empty() && item.back() == ' ')
            item.remove_suffix(1);
        // If-None-Match compares weakly, so a tag that comes back marked W/ still matches.
        if (item.rfind("W/", 0) == 0) item.remove_prefix(2);
        if (item == tag) return true;
    }
    return false;
}

} // namespace

std::vector<std::string> WebGameAddresses(const std::string& bind, int port) {
    const std::string suffix = ":" + std::to_string(port) + "/";
    if (bind != "0.0.0.0" && bind != "::") {
        const std::string host = bind.find(':') != std::string::npos ? "[" + bind + "]" : bind;
        return {"http://" + host + suffix};
    }
    std::vector<std::string> addresses;
    ifaddrs* list = nullptr;
    if (getifaddrs(&list) == 0) {
        for (ifaddrs* entry = list; entry; entry = entry->ifa_next) {
            // An interface may have no address at all, so the pointer is tested before its family
            // is read.
            if (!entry->ifa_addr || entry->ifa_addr->sa_family != AF_INET) continue;
            const auto* address = reinterpret_cast<const sockaddr_in*>(entry->ifa_addr);
            // In host byte order the top byte is the first number of the address. All of 127.x.x.x
            // is passed over here because loopback is added once, at the end.
            if (ntohl(address->sin_addr.s_addr) >> 24 == 127) continue;
            char text[INET_ADDRSTRLEN] = {};
            if (inet_ntop(AF_INET, &address->sin_addr, text, sizeof text))
                addresses.push_back("http://" + std::string(text) + suffix);
        }
        freeifaddrs(list);
    }
    // Added even when the interfaces could not be listed, so the result is never empty.
    addresses.push_back("http://127.0.0.1" + suffix);
    return addresses;
}

std::string SiteContentType(std::string_view name) {
    static const std::vector<std::pair<std::string_view, std::string_view>> kTypes = {
        {".html", "text/html; charset=utf-8"},
        {".js", "text/javascript; charset=utf-8"},
        {".mjs", "text/javascript; charset=utf-8"},
        {".css", "text/css; charset=utf-8"},
        {".wasm", "application/wasm"},
        {".json", "application/json"},
        {".webmanifest", "application/manifest+json"},
        {".png", "image/png"},
        {".svg", "image/svg+xml"},
        {".ico", "image/x-icon"},
        {".txt", "text/plain; charset=utf-8"},
    };
    const std::string lowered = Lower(name);
    for (const auto& [ending, type] : kTypes)
        if (EndsWith(lowered, ending)) return std::string(type);
    return "application/octet-stream";
}

bool HasContentHash(std::string_view name) {
    // NAME.HASH.EXT with at least eight hex digits of hash.
    size_t last = name.rfind('.');
    // A dot at position 0 leaves nothing before it to search, and last - 1 would wrap.
    if (last == std::string_view::npos || last == 0) return false;
    size_t before = name.rfind('.', last - 1);
    if (before == std::string_view::npos) return false;
    // In tumbra.3f2a9c01b7d4.wasm the dots stand at 6 and 19, which leaves 12 characters.
    // Upper-case hex digits do not count as a hash.
    std::string_view hash = name.substr(before + 1, last - before - 1);
    return hash.size() >= 8 && std::all_of(hash.begin(), hash.end(), [](char c) {
               return std::isdigit(static_cast<unsigned char>(c)) || (c >= 'a' && c <= 'f');
           });
}

fs::path DefaultWebFolder(std::string* looked) {
    const common::DataFolderPlaces places = common::InstalledDataFolderPlaces();
    std::vector<fs::path> candidates;
    if (!places.installed.empty()) candidates.push_back(places.installed / "web");
    if (!places.sourceTree.empty())
        candidates.push_back(
            (fs::path(places.sourceTree).parent_path() / "build" / "web" / "site").lexically_normal());
    if (looked) {
        looked->clear();
        for (const fs::path& candidate : candidates)
            *looked += (looked->empty() ? "" : " or ") + candidate.string();
    }
    // The installed folder is tried before the source tree's, and the first with an index.html
    // wins.
    for (const fs::path& candidate : candidates) {
        std::error_code ec;
        if (fs::is_regular_file(candidate / "index.html", ec)) return candidate;
    }
    // Where a build would put it: the source tree's when the program is one of the build tree's.
    return candidates.empty() ? fs::path() : candidates.back();
}

std::unique_ptr<StaticSite> MountWebSite(const Settings& settings, Router& router) {
    if (!settings.serveWeb) return nullptr;
    std::string looked;
    fs::path folder = settings.webDir.empty() ? DefaultWebFolder(&looked) : settings.webDir;
    // Still empty when the settings name the folder, since only DefaultWebFolder fills it; the
    // warning then names that folder.
    if (looked.empty()) looked = folder.string();
    auto site = std::make_unique<StaticSite>(folder);
    if (!site->HasPage())
        spdlog::warn("no web game in {} (build it with scripts/build_web, or set webDir); the routes are "
                     "served without it",
                     looked);
    site->Register(router);
    return site;
}

StaticSite::StaticSite(fs::path folder) : folder_(std::move(folder)) {}

bool StaticSite::HasPage() const {
    return RegularFile(folder_ / "index.html").has_value();
}

// The handler keeps a bare this, so the site must outlive the router's use of it and must not move
// to another address. MountWebSite keeps it on the heap for its caller to hold.
void StaticSite::Register(Router& router) {
    router.SetFallback(
        "GET", [this](const Request& request, Response& response) { Serve(request, response); },
        RouteOptions(Authentication::Anyone(), Throttle::None(), BodyLimit::None()));
}

std::shared_ptr<const std::string> StaticSite::Read(const fs::path& file, std::uintmax_t size,
                                                    fs::file_time_type modified) {
    {
        // Held only for the lookup, so a slow disk read does not block other requests. Two threads
        // may therefore read the same file at once; the later one replaces the entry.
        std::lock_guard lock(cacheMutex_);
        auto it = cache_.find(file);
        if (it != cache_.end() && it->second.size == size && it->second.modified == modified)
            return it->second.bytes;
    }
    std::ifstream in(file, std::ios::binary);
    if (!in) return nullptr;
    // The size is the one the caller saw earlier: a file that has grown since is read only up to
    // it.
    auto bytes = std::make_shared<std::string>(static_cast<size_t>(size), '\0');
    in.read(bytes->data(), static_cast<std::streamsize>(size));
    // A file cut short as it is read (a build writing it) is sent as far as it was read, never kept.
    bytes->resize(static_cast<size_t>(in.gcount()));
    if (bytes->size() != size || size > kMaxCachedFile) return bytes;
    std::lock_guard lock(cacheMutex_);
    auto& entry = cache_[file];
    // A new entry has size 0, and a replaced one gives back its old size, so no file is counted
    // twice.
    cachedBytes_ -= entry.size;
    // With 250 MiB kept, a 10 MiB file would make 260, so everything is dropped and the total
    // restarts at 10. Answers still being sent keep their bytes through their own shared pointers.
    if (cachedBytes_ + size > kMaxCachedBytes) {
        cache_.clear();
        cachedBytes_ = 0;
    }
    // Looked up again because clear() leaves entry dangling.
    cache_[file] = {size, modified, bytes};
    cachedBytes_ += size;
    return bytes;
}

void StaticSite::Serve(const Request& request, Response& response) {
    // Set before anything can return, so refusals carry it too.
    response.SetHeader("X-Content-Type-Options", "nosniff");
    const Located located = Locate(request.target);
    if (located.refusal == 400) return Answer(response, 400, "Bad path");
    if (located.refusal) return Answer(response, located.refusal, "Not found");
    fs::path file = folder_ / located.relative;
    std::optional<FileState> state = RegularFile(file);
    if (!state) {
        std::error_code ec;
        if (!fs::is_directory(folder_, ec))
            return Answer(response, 404, "The web game is not built here: run scripts/build_web");
        return Answer(response, 404, "Not found");
    }
    // Comes after the lookup because canonical needs a file that exists.
    if (!Inside(folder_, file)) return Answer(response, 404, "Not found");

    const std::string name = located.relative.filename().string();
    // Taken from the name asked for, before file may turn into a packed copy, so the type
    // describes the unpacked content.
    response.contentType = SiteContentType(name);
    // A hashed name may be kept for a year, 31536000 seconds. Other files are checked again at
    // each use, which the entity tag makes cheap.
    response.SetHeader("Cache-Control",
                       HasContentHash(name) ? "public, max-age=31536000, immutable" : "no-cache");
    if (response.contentType.rfind("text/html", 0) == 0)
        response.SetHeader("Content-Security-Policy", kSiteContentSecurityPolicy);

    // The smallest copy the client takes, read from its own file beside the plain one.
    const std::string accepted = request.Header("Accept-Encoding");
    bool variants = false;
    std::string coding;
    for (const auto& [tried, ending] : {std::pair{"br", ".br"}, std::pair{"gzip", ".gz"}}) {
        fs::path packed = file;
        packed += ending;
        std::optional<FileState> packedState = RegularFile(packed);
        if (!packedState) continue;
        // Noted even when the plain file is sent: a shared cache must know that the answer depends
        // on Accept-Encoding.
        variants = true;
        // The order of the pairs is the preference: br is taken over gzip when the client accepts
        // both.
        if (coding.empty() && Accepts(accepted, tried) && Inside(folder_, packed)) {
            coding = tried;
            file = packed;
            // State changes together with file, so that the tag and the size given to Read belong
            // to the bytes sent.
            state = packedState;
        }
    }
    if (variants) response.SetHeader("Vary", "Accept-Encoding");
    if (!coding.empty()) response.SetHeader("Content-Encoding", coding);
    const std::string tag = Tag(*state, coding);
    response.SetHeader("ETag", tag);
    // Settled before Read, so an unchanged file costs no read of its content.
    if (Matches(request.Header("If-None-Match"), tag)) {
        response.status = 304;
        return;
    }
    std::shared_ptr<const std::string> bytes = Read(file, state->size, state->modified);
    if (!bytes) return Answer(response, 404, "Not found");
    response.Share(std::move(bytes), response.contentType);
}

} // namespace tumbra::backend
