// The web game's files served at / beside the routes: types, precompressed copies, caching,
// paths that try to leave the folder, and a server whose folder holds no game yet.
#include <fstream>
#include <sstream>

#include <gtest/gtest.h>
#include <spdlog/sinks/ostream_sink.h>
#include <spdlog/spdlog.h>

#include "TestServer.h"
#include "backend/http/StaticSite.h"

namespace tumbra::backend::test {
namespace {

namespace fs = std::filesystem;

// Creates missing parent folders and replaces a file that is already there. Binary mode keeps the
// bytes as given, and the temporary stream closes at the end of its statement, so the file is
// complete when this returns.
void WriteFile(const fs::path& file, const std::string& text) {
    fs::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << text;
}

// A built site as scripts/web_site writes it, and a secret beside it that no request may reach.
struct SiteFixture {
    // Must stay above site: members are initialised in the order they are declared, and site is
    // built from dir.Path().
    TempDir dir;
    // One level below the temporary folder, so that secret.txt lies exactly one ".." away from the
    // served files.
    fs::path site = dir.Path() / "site";

    // The .gz and .br files are not really compressed. Each holds a text of its own, such as
    // "br:glue" beside "glue", so a test can tell from the body which copy was sent.
    SiteFixture() {
        WriteFile(site / "index.html", "<!doctype html>page");
        // The page has a .gz but no .br, and sw.js below has neither, for the cases where a coding
        // the client prefers is missing.
        WriteFile(site / "index.html.gz", "gz:page");
        WriteFile(site / "sw.js", "worker");
        WriteFile(site / "tumbra.0123abcd4567.js", "glue");
        WriteFile(site / "tumbra.0123abcd4567.js.br", "br:glue");
        WriteFile(site / "tumbra.0123abcd4567.js.gz", "gz:glue");
        // The length is given because a string built from the literal alone would end at its
        // leading zero byte and be empty.
        WriteFile(site / "tumbra.89abcdef0123.wasm", std::string("\0asm", 4));
        WriteFile(site / "tumbra.89abcdef0123.data", "data");
        WriteFile(site / "manifest.webmanifest", "{}");
        WriteFile(site / "icons/icon-256.png", "png");
        // Shares its path with the /time route, so a test can see which of the two answers.
        WriteFile(site / "time", "a file where a route is");
        WriteFile(site / ".hidden", "hidden");
        fs::create_directories(site / "empty");
        WriteFile(dir.Path() / "secret.txt", "secret");
        // The link's own path is inside the site and has no dots in it, so checking the request's
        // text alone would let it through.
        fs::create_symlink(dir.Path() / "secret.txt", site / "link.txt");
    }
};

// A status of 0 means that no answer came at all, which matches none of the statuses the tests
// expect.
struct Answer {
    int status = 0;
    std::string body;
    httplib::Headers headers;
    // An absent header reads as "(none)", so a table can expect absence as plain text and a header
    // sent empty is not mistaken for it. httplib's lookup ignores the case of the name.
    std::string Header(const std::string& name) const {
        auto it = headers.find(name);
        return it == headers.end() ? std::string("(none)") : it->second;
    }
};

// The target is sent exactly as written, escapes and dots included.
Answer Get(int port, const std::string& target, const httplib::Headers& headers = {}) {
    httplib::Client client("127.0.0.1", port);
    // Otherwise the client could encode the target again and the server would not see the escapes
    // and backslashes that the path tests are about.
    client.set_url_encode(false);
    // The stored copies are not valid gzip or Brotli data, and the tests compare the bytes as
    // sent, so the client must not try to unpack them.
    client.set_decompress(false);
    httplib::Result result = client.Get(target.c_str(), headers);
    if (!result) return {};
    return {result->status, result->body, result->headers};
}

// Captures the folder by value: callers pass temporaries such as dir.Path() / "not-built", and the
// returned function must not depend on how long they live.
std::function<void(Settings&)> Serving(const fs::path& folder) {
    return [folder](Settings& settings) {
        settings.serveWeb = true;
        settings.webDir = folder;
    };
}

TEST(StaticSiteTest, FilesComeWithTheirTypeAndCaching) {
    SiteFixture fixture;
    TestServer server(Serving(fixture.site));
    EXPECT_TRUE(server.Get().ServesWeb());
    // 31536000 seconds are 365 days. So long a life suits only names that carry a hash of their
    // content, as new content then comes under a new name; files with fixed names get no-cache and
    // are checked again before reuse.
    const std::string immutable = "public, max-age=31536000, immutable";
    struct Case {
        std::string target, body, type, caching;
    };
    // The query string has no part in finding the file, and the doubled slash in
    // /icons//icon-256.png still leads to icons/icon-256.png.
    const Case cases[] = {
        {"/", "<!doctype html>page", "text/html; charset=utf-8", "no-cache"},
        {"/index.html?autoplay=1", "<!doctype html>page", "text/html; charset=utf-8", "no-cache"},
        {"/sw.js", "worker", "text/javascript; charset=utf-8", "no-cache"},
        {"/tumbra.0123abcd4567.js", "glue", "text/javascript; charset=utf-8", immutable},
        {"/tumbra.89abcdef0123.wasm", std::string("\0asm", 4), "application/wasm", immutable},
        {"/tumbra.89abcdef0123.data", "data", "application/octet-stream", immutable},
        {"/manifest.webmanifest", "{}", "application/manifest+json", "no-cache"},
        {"/icons//icon-256.png", "png", "image/png", "no-cache"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.target);
        Answer answer = Get(server.Port(), c.target);
        EXPECT_EQ(answer.status, 200);
        EXPECT_EQ(answer.body, c.body);
        EXPECT_EQ(answer.Header("Content-Type"), c.type);
        EXPECT_EQ(answer.Header("Cache-Control"), c.caching);
        EXPECT_EQ(answer.Header("X-Content-Type-Options"), "nosniff");
    }
    // The page may compile its WebAssembly and reach its own origin, and nothing else.
    const std::string policy = Get(server.Port(), "/").Header("Content-Security-Policy");
    // Each directive is looked for on its own, so their order in the header is free.
    for (const char* part : {"default-src 'self'", "script-src 'self' 'wasm-unsafe-eval'",
                             "connect-src 'self'", "object-src 'none'", "frame-ancestors 'none'"})
        EXPECT_NE(policy.find(part), std::string::npos) << part << " in " << policy;
    EXPECT_EQ(policy.find("unsafe-inline"), std::string::npos);
    // The quotes are part of the search: 'wasm-unsafe-eval' is allowed and contains the bare words
    // unsafe-eval, but not with a quote directly before them.
    EXPECT_EQ(policy.find("'unsafe-eval'"), std::string::npos);
}

// The plain name is requested each time; the Accept-Encoding header alone decides which copy is
// sent.
TEST(StaticSiteTest, PrecompressedCopiesGoToClientsThatTakeThem) {
    SiteFixture fixture;
    TestServer server(Serving(fixture.site));
    struct Case {
        std::string target, accept, coding, body;
    };
    // Brotli wins when both are accepted, wherever it stands in the list. A q of 0 rules a coding
    // out even beside a wildcard: "br;q=0, *" leaves gzip. Codings and the q parameter are read
    // without regard to case.
    const Case cases[] = {
        {"/tumbra.0123abcd4567.js", "gzip, deflate, br", "br", "br:glue"},
        {"/tumbra.0123abcd4567.js", "gzip", "gzip", "gz:glue"},
        {"/tumbra.0123abcd4567.js", "br;q=0, gzip;q=0.5", "gzip", "gz:glue"},
        {"/tumbra.0123abcd4567.js", "*", "br", "br:glue"},
        {"/tumbra.0123abcd4567.js", "br;q=0, *", "gzip", "gz:glue"},
        {"/tumbra.0123abcd4567.js", "identity", "(none)", "glue"},
        {"/tumbra.0123abcd4567.js", "", "(none)", "glue"},
        {"/tumbra.0123abcd4567.js", "GZIP;Q=1", "gzip", "gz:glue"},
        {"/", "br, gzip", "gzip", "gz:page"}, // the page has no .br
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.target + " accepting '" + c.accept + "'");
        httplib::Headers headers;
        // An empty accept means that the test adds no header, which is not the same as sending an
        // empty one.
        if (!c.accept.empty()) headers.emplace("Accept-Encoding", c.accept);
        Answer answer = Get(server.Port(), c.target, headers);
        EXPECT_EQ(answer.status, 200);
        EXPECT_EQ(answer.Header("Content-Encoding"), c.coding);
        EXPECT_EQ(answer.body, c.body);
        // The type is the plain file's, whichever copy went.
        EXPECT_EQ(answer.Header("Content-Type").rfind("text/", 0), 0u);
        // Expected on the plain answer as well: a cache that stored it without Vary could hand it
        // to clients that asked for another coding, or the reverse.
        EXPECT_EQ(answer.Header("Vary"), "Accept-Encoding");
    }
    // With no compressed copy beside it, sw.js has one form for every client, so its answer does
    // not vary.
    EXPECT_EQ(Get(server.Port(), "/sw.js", {{"Accept-Encoding", "gzip"}}).Header("Vary"), "(none)");
}

// Fetches the page in both forms, then offers each tag back to a request for the plain form, and
// at last offers the old tag after the page has changed.
TEST(StaticSiteTest, AnUnchangedFileIsRevalidatedWithoutItsBytes) {
    SiteFixture fixture;
    TestServer server(Serving(fixture.site));
    const httplib::Headers gzip = {{"Accept-Encoding", "gzip"}};
    Answer plain = Get(server.Port(), "/");
    Answer packed = Get(server.Port(), "/", gzip);
    // ASSERT, because without a tag the requests below would send "(none)" and prove nothing.
    ASSERT_NE(plain.Header("ETag"), "(none)");
    // Each copy is its own representation: a cache must not take one for the other.
    EXPECT_NE(plain.Header("ETag"), packed.Header("ETag"));
    Answer again = Get(server.Port(), "/", {{"If-None-Match", plain.Header("ETag")}});
    EXPECT_EQ(again.status, 304);
    EXPECT_EQ(again.body, "");
    // The gzip copy's tag on a request for the plain page gets the full page: a 304 here would
    // tell the client to reuse bytes in the wrong coding.
    EXPECT_EQ(Get(server.Port(), "/", {{"If-None-Match", packed.Header("ETag")}}).status, 200);
    // Replaces the page while the server runs; the next request must notice it, so the old tag no
    // longer matches.
    WriteFile(fixture.site / "index.html", "<!doctype html>a new page");
    Answer changed = Get(server.Port(), "/", {{"If-None-Match", plain.Header("ETag")}});
    EXPECT_EQ(changed.status, 200);
    EXPECT_EQ(changed.body, "<!doctype html>a new page");
}

TEST(StaticSiteTest, PathsOutsideTheFolderAreRefused) {
    SiteFixture fixture;
    TestServer server(Serving(fixture.site));
    struct Case {
        std::string target;
        int status;
    };
    // 400 is for targets whose form is refused, whether or not a file would be found:
    // /icons%2ficon-256.png gets it though the icon exists. 404 is for well-formed paths that lead
    // to nothing the site serves, and it does not tell a hidden file from a missing one.
    const Case cases[] = {
        {"/../secret.txt", 400},
        {"/icons/../../secret.txt", 400},
        {"/%2e%2e/secret.txt", 400},
        {"/%2E%2e/secret.txt", 400},
        {"/.%2e/secret.txt", 400},
        {"/icons%2f..%2f..%2fsecret.txt", 400},
        {"/icons%2F..%2F..%2Fsecret.txt", 400},
        {"/icons%2ficon-256.png", 400}, // a slash hidden in an escape is no path separator
        {"/..%5csecret.txt", 400},
        {"/..\\secret.txt", 400},
        {"/index.html%00.png", 400},
        {"/%252e%252e/secret.txt", 404}, // decoded once only: a folder named %2e%2e, which is not there
        {"/.hidden", 404},
        {"/link.txt", 404}, // a link that leads out of the folder
        {"/empty/", 404},   // folders are never listed
        {"/empty", 404},
        {"/icons/", 404},
        {"/missing.js", 404},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.target);
        Answer answer = Get(server.Port(), c.target);
        EXPECT_EQ(answer.status, c.status);
        // The word is both the content of the file and part of its name, so this also fails if an
        // error answer repeats the requested path. The next check does the same for the icon.
        EXPECT_EQ(answer.body.find("secret"), std::string::npos);
        EXPECT_EQ(answer.body.find("icon-256"), std::string::npos);
    }
}

// The site answers GET requests for paths below /, so this makes sure it does not take over those
// that belong to a route.
TEST(StaticSiteTest, TheRoutesKeepTheirPaths) {
    SiteFixture fixture;
    TestServer server(Serving(fixture.site));
    Answer time = Get(server.Port(), "/time");
    EXPECT_EQ(time.status, 200);
    EXPECT_NE(time.body, "a file where a route is");
    // Files in the site carry no-cache or a long life, so no-store is a second sign that the route
    // answered.
    EXPECT_EQ(time.Header("Cache-Control"), "no-store");
    // Only GET reaches the site: a write to a file's path is no route.
    EXPECT_EQ(server.Send("PUT", "/index.html", "x").status, 404);
    Account account = server.SignUp();
    // Nothing was written to this record, so a 200 shows that the database route took the request;
    // the site has no such file and would have answered 404.
    Reply read = server.Send("GET", Target("/users/" + account.uid + ".json", "User0", account.idToken));
    EXPECT_EQ(read.status, 200) << read.body;
}

TEST(StaticSiteTest, AFolderWithoutTheGameIsSaidAtStartAndTheRoutesServeOn) {
    // The sink keeps a reference to this stream, so the stream must outlive the sink's time in the
    // logger.
    std::ostringstream log;
    auto sink = std::make_shared<spdlog::sinks::ostream_sink_mt>(log);
    // Added before the server is built, since the line looked for below is logged as it starts.
    // The default logger is shared by the whole process, so the sink has to be taken out again.
    spdlog::default_logger()->sinks().push_back(sink);
    TempDir dir;
    {
        // The inner block ends the server before the logger's sinks are changed below, as spdlog
        // does not guard that list against threads that are still logging.
        TestServer server(Serving(dir.Path() / "not-built"));
        EXPECT_FALSE(server.Get().ServesWeb());
        Answer page = Get(server.Port(), "/");
        EXPECT_EQ(page.status, 404);
        EXPECT_NE(page.body.find("scripts/build_web"), std::string::npos) << page.body;
        EXPECT_EQ(Get(server.Port(), "/time").status, 200);
        // A build that lands while the server runs is served at once.
        WriteFile(dir.Path() / "not-built" / "index.html", "late page");
        // The folder is looked at when a request comes, not just once at the start, so no restart
        // is needed.
        EXPECT_EQ(Get(server.Port(), "/").body, "late page");
        EXPECT_TRUE(server.Get().ServesWeb());
    }
    spdlog::default_logger()->flush();
    auto& sinks = spdlog::default_logger()->sinks();
    // Removes this test's sink by identity and leaves the others, so that later tests do not log
    // into a stream that is gone.
    sinks.erase(std::remove(sinks.begin(), sinks.end(), sink), sinks.end());
    const std::string said = log.str();
    EXPECT_NE(said.find("no web game in " + (dir.Path() / "not-built").string()), std::string::npos) << said;
    EXPECT_NE(said.find("scripts/build_web"), std::string::npos) << said;

    // Off: no line, and / is no page.
    TestServer off([](Settings& settings) { settings.serveWeb = false; });
    // Here the setting decides and no folder is given; the answer for / is a 404, as it is for a
    // folder without a game.
    EXPECT_FALSE(off.Get().ServesWeb());
    EXPECT_EQ(Get(off.Port(), "/").status, 404);
}

// A name wrongly taken as hashed would be cached for a year under a name that does not change with
// its content, so the cases sit close to the edge of the rule.
TEST(StaticSiteTest, NamesWithAContentHashAreToldApart) {
    struct Case {
        const char* name;
        bool hashed;
    };
    // The hash stands between two dots and has at least 8 lowercase hex digits: 0123abcd passes
    // with 8, 0123abc fails with 7, and 0123abcg fails on its g. In 0123abcd.js the digits are the
    // name itself, with nothing before them, so they do not count.
    const Case cases[] = {
        {"tumbra.0123abcd.js", true},  {"tumbra.0123abcd4567ef.wasm", true},
        {"page.deadbeef00.css", true}, {"tumbra.0123abc.js", false}, // too short to be a hash
        {"tumbra.0123ABCD.js", false}, {"tumbra.js", false},
        {"index.html", false},         {"tumbra.0123abcg.js", false},
        {"0123abcd.js", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(HasContentHash(c.name), c.hashed) << c.name;
}

TEST(StaticSiteTest, TheGameIsAnnouncedAtAnAddressAPhoneCanOpen) {
    EXPECT_EQ(WebGameAddresses("127.0.0.1", 8787), std::vector<std::string>{"http://127.0.0.1:8787/"});
    // An IPv6 address needs brackets in a URL to keep its colons apart from the port's, and the
    // port is written out even when it is 80.
    EXPECT_EQ(WebGameAddresses("::1", 80), std::vector<std::string>{"http://[::1]:80/"});
    std::vector<std::string> every = WebGameAddresses("0.0.0.0", 8787);
    // ASSERT, because back() on an empty vector is undefined.
    ASSERT_FALSE(every.empty());
    EXPECT_EQ(every.back(), "http://127.0.0.1:8787/");
    // ":8787/" is 6 characters long, so finding it at size minus 6 means that the address ends
    // with it.
    for (const std::string& address : every)
        EXPECT_EQ(address.rfind(":8787/"), address.size() - 6) << address;
}

} // namespace
} // namespace tumbra::backend::test
