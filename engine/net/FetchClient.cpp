// The browser's HTTP transport behind HttpClient: each transfer is one fetch() of the page, and an
// event stream reads its answer's body as it arrives through the same SSE parser as natively. The
// page has no second thread, so the browser's own event loop carries the transfers and its
// callbacks land here between frames. A fetch goes to the page's origin or one the server allows
// (CORS); the browser decides redirects, compression and caching.
#include "engine/net/HttpClient.h"

#include "engine/net/detail/HttpExchange.h"

#include <emscripten.h>

#include <algorithm>
#include <cctype>
#include <string_view>
#include <unordered_map>

namespace engine {
namespace {

// Bodies this large are a server fault or an attack, never a game answer.
constexpr std::size_t kMaxBodyBytes = 64u * 1024u * 1024u;
constexpr std::size_t kRefusedStreamShown = 300;

// One transfer as C++ sees it, from Submit until Conclude or Wake removes it. The parser belongs
// to the fetch because chunks are cut wherever the network cuts them and can end in the middle of
// an event.
struct Fetch {
    std::shared_ptr<HttpExchange> exchange;
    HttpResponse response;
    SseParser parser;
    std::vector<SseEvent> events;
    std::string failure; // the answer arrived but cannot be used
    bool streaming = false;
};

// Shared by all clients and looked up by the id that the page hands back. There is no lock because
// Submit, Wake and the page's callbacks all run on the one thread.
struct Fetches {
    std::unordered_map<int, Fetch> running;
    int next = 1;
};

Fetches& Table() {
    static Fetches table;
    return table;
}

// "name\nvalue\n" pairs, as the page's side reads them.
std::string HeaderLines(const HttpRequestSetup& setup) {
    std::string lines;
    bool accept = false;
    for (const auto& [name, value] : setup.headers) {
        lines.append(name).append("\n").append(value).append("\n");
        // Header names compare without case, and the default Accept is added only when the caller
        // gave none.
        accept = accept || LowerAscii(name) == "accept";
    }
    if (setup.eventStream && !accept) lines.append("Accept\ntext/event-stream\n");
    return lines;
}

// Ends a fetch and settles its result. A failure noted while reading outranks what the page
// reports. After that, a status of 400 or more turns success into a ProtocolError that keeps its
// body, while the other errors drop it. A stream refused with 503 and the body "busy" gives the
// error "HTTP 503: busy".
void Conclude(int id, HttpResponse::Result result, std::string error) {
    auto it = Table().running.find(id);
    if (it == Table().running.end()) return;
    Fetch fetch = std::move(it->second);
    // The entry leaves the table before Finish runs, so a second call for the same id returns at
    // the top.
    Table().running.erase(it);
    HttpResponse& r = fetch.response;
    if (!fetch.failure.empty()) {
        result = HttpResponse::Result::DataProcessingError;
        error = fetch.failure;
    }
    if (result != HttpResponse::Result::Success) {
        r.body.clear();
    } else if (r.status >= 400) {
        result = HttpResponse::Result::ProtocolError;
        error = "HTTP " + std::to_string(r.status);
        if (fetch.exchange->Setup().eventStream && !r.body.empty())
            error.append(": ").append(r.body.substr(0, kRefusedStreamShown));
    }
    r.result = result;
    r.error = std::move(error);
    fetch.exchange->Finish(std::move(r));
}

// clang-format off
EM_JS(void, tumbra_fetch_start, (int id, const char* method, const char* url, const char* headers,
                                 const char* body, int bodySize, int timeoutMs, int stream), {
    var fetches = Module.tumbraFetches = Module.tumbraFetches || {};
    var controller = new AbortController();
    var timedOut = false;
    var timer = timeoutMs > 0 ? setTimeout(function() { timedOut = true; controller.abort(); }, timeoutMs) : 0;
    fetches[id] = controller;
    var lines = UTF8ToString(headers).split("\n");
    var sent = new Headers();
    for (var i = 0; i + 1 < lines.length; i += 2) sent.append(lines[i], lines[i + 1]);
    var verb = UTF8ToString(method);
    var init = {method: verb, headers: sent, signal: controller.signal, cache: "no-store"};
    if (verb !== "GET" && verb !== "HEAD" && bodySize > 0) init.body = HEAPU8.slice(body, body + bodySize);
    function give(bytes, handler) {
        // Copies the bytes into the program's memory for the length of one call, so the handler
        // must copy what it wants to keep. The minimum of 1 avoids asking for an empty block.
        var at = _malloc(Math.max(1, bytes.length));
        HEAPU8.set(bytes, at);
        var more = handler(id, at, bytes.length);
        _free(at);
        return more;
    }
    function end(failed, message) {
        // The timer runs until here, so timeoutMs covers the body as well as the headers.
        if (timer) clearTimeout(timer);
        // Only the first end counts, and none after tumbra_fetch_abort, which removes the id. The
        // rejection that such an abort causes in a pending read therefore stops here.
        if (!(id in fetches)) return;
        delete fetches[id];
        var text = message ? String(message) : "";
        var size = lengthBytesUTF8(text) + 1, at = _malloc(size);
        stringToUTF8(text, at, size);
        _tumbra_fetch_end(id, failed, at);
        _free(at);
    }
    fetch(UTF8ToString(url), init).then(function(answer) {
        if (!(id in fetches)) return;
        var names = "";
        answer.headers.forEach(function(value, name) { names += name + "\n" + value + "\n"; });
        if (!give(new TextEncoder().encode(names), function(i, at, size) {
                return _tumbra_fetch_head(i, answer.status, at, size);
            })) {
            controller.abort();
            end(0, "");
            return;
        }
        var reader = answer.body ? answer.body.getReader() : null;
        if (!reader) { end(0, ""); return; }
        function pump() {
            return reader.read().then(function(part) {
                if (!(id in fetches)) return;
                if (part.done) { end(0, ""); return; }
                if (!give(part.value, _tumbra_fetch_data)) { controller.abort(); end(0, ""); return; }
                // Returning the promise chains the reads, so an error in a later one still reaches
                // the catch below.
                return pump();
            });
        }
        return pump();
    }).catch(function(error) {
        // An abort by the timer would otherwise carry the browser's general message about
        // aborting.
        end(1, timedOut ? "The request timed out" : (error && error.message) || String(error));
    });
});

// Drops the id as well, so no tumbra_fetch_end follows. The caller has to clear the table entry
// itself, as the destructor does through Conclude and Wake by erasing it.
EM_JS(void, tumbra_fetch_abort, (int id), {
    var fetches = Module.tumbraFetches || {};
    if (fetches[id]) { fetches[id].abort(); delete fetches[id]; }
});
// clang-format on

} // namespace

} // namespace engine

// The page's side of a fetch reports here; each returns 0 to stop the transfer.
extern "C" {

EMSCRIPTEN_KEEPALIVE int tumbra_fetch_head(int id, int status, const char* lines, int size) {
    using namespace engine;
    auto it = Table().running.find(id);
    if (it == Table().running.end()) return 0;
    Fetch& f = it->second;
    if (f.exchange->IsAborted()) return 0;
    f.response.status = status;
    std::string_view rest(lines, static_cast<std::size_t>(size));
    // Each turn takes one name and its value: with etag and abc as the first pair the newlines
    // stand at 4 and 8. A rest without two newlines ends the loop.
    while (!rest.empty()) {
        const std::size_t nameEnd = rest.find('\n');
        const std::size_t valueEnd =
            nameEnd == std::string_view::npos ? nameEnd : rest.find('\n', nameEnd + 1);
        if (valueEnd == std::string_view::npos) break;
        f.response.headers[LowerAscii(rest.substr(0, nameEnd))] =
            std::string(rest.substr(nameEnd + 1, valueEnd - nameEnd - 1));
        rest.remove_prefix(valueEnd + 1);
    }
    // Plain requests and streams refused by their status go on as ordinary bodies; only a 2xx
    // answer to a stream request is checked for its type.
    if (!f.exchange->Setup().eventStream || status < 200 || status >= 300) return 1;
    const std::string type = LowerAscii(f.response.headers["content-type"]);
    // A matching prefix is enough, since parameters such as a charset may follow the type.
    if (type.rfind("text/event-stream", 0) != 0) {
        f.failure = "The answer is not an event stream (content type '" + type + "')";
        return 0;
    }
    f.streaming = true;
    f.exchange->MarkConnected(status);
    return 1;
}

EMSCRIPTEN_KEEPALIVE int tumbra_fetch_data(int id, const char* bytes, int size) {
    using namespace engine;
    auto it = Table().running.find(id);
    if (it == Table().running.end()) return 0;
    Fetch& f = it->second;
    if (f.exchange->IsAborted()) return 0;
    const std::string_view part(bytes, static_cast<std::size_t>(size));
    if (f.streaming) {
        if (common::Status fed = f.parser.Feed(part, f.events); !fed) {
            f.failure = fed.Error().message;
            return 0;
        }
        f.exchange->PushEvents(f.events);
        return 1;
    }
    const std::size_t limit = f.exchange->Setup().eventStream ? kRefusedStreamShown : kMaxBodyBytes;
    if (f.response.body.size() + part.size() > limit) {
        if (f.exchange->Setup().eventStream) return 0; // a refused stream's page: its start will do
        f.failure = "The response is larger than " + std::to_string(kMaxBodyBytes / (1024 * 1024)) + " MiB";
        return 0;
    }
    f.response.body.append(part);
    return 1;
}

EMSCRIPTEN_KEEPALIVE void tumbra_fetch_end(int id, int failed, const char* error) {
    using engine::HttpResponse;
    engine::Conclude(id, failed ? HttpResponse::Result::ConnectionError : HttpResponse::Result::Success,
                     error);
}
}

namespace engine {

struct HttpClient::Worker {
    std::vector<int> mine; // the fetches this client started
};

HttpClient::HttpClient() : worker_(std::make_unique<Worker>()) {}

HttpClient::~HttpClient() {
    // The abort comes first, so the page reports nothing more for the id. Ids that have already
    // ended pass through both calls without effect.
    for (const int id : worker_->mine) {
        tumbra_fetch_abort(id);
        Conclude(id, HttpResponse::Result::ConnectionError,
                 "The HTTP client shut down before the request finished");
    }
}

void HttpClient::Submit(std::shared_ptr<HttpExchange> exchange) {
    if (exchange->IsDone()) return;
    // Still valid after the move below, because the table's entry keeps the exchange alive.
    const HttpRequestSetup& setup = exchange->Setup();
    const int id = Table().next++;
    Fetch& fetch = Table().running[id];
    fetch.exchange = std::move(exchange);
    auto& mine = worker_->mine;
    // Drops ids that have ended, so the list does not grow with each request: 3, 4 and 5 with only
    // 5 still running shrinks to 5 before the new id joins.
    mine.erase(std::remove_if(mine.begin(), mine.end(), [](int i) { return !Table().running.count(i); }),
               mine.end());
    mine.push_back(id);
    const std::string headers = HeaderLines(setup);
    // The page copies the strings and the body before this call returns, so headers may be a
    // local.
    tumbra_fetch_start(id, setup.method.c_str(), setup.url.c_str(), headers.c_str(), setup.body.data(),
                       static_cast<int>(setup.body.size()), static_cast<int>(setup.timeoutMs),
                       setup.eventStream ? 1 : 0);
}

void HttpClient::Wake() {
    // Aborted exchanges are already finished; their fetches end here.
    for (const int id : worker_->mine) {
        auto it = Table().running.find(id);
        if (it != Table().running.end() && it->second.exchange->IsAborted()) {
            tumbra_fetch_abort(id);
            Table().running.erase(it);
        }
    }
}

// Event streams do not count, as they can stay open indefinitely. With two plain requests out and
// leftOpen at 1 the answer is false; it turns true once one of them ends. The first argument is
// ignored.
bool HttpClient::AwaitRequests(double, size_t leftOpen) {
    // The page cannot wait: answers arrive between its frames. Says whether more are still out.
    const auto out = std::count_if(worker_->mine.begin(), worker_->mine.end(), [](int id) {
        auto it = Table().running.find(id);
        return it != Table().running.end() && !it->second.exchange->Setup().eventStream;
    });
    return static_cast<size_t>(out) <= leftOpen;
}

} // namespace engine
