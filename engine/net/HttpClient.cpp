/*
 * Carries HTTP exchanges from the threads that submit them to one worker thread, which drives them
 * through libcurl and finishes them. Submit queues an exchange and wakes the worker; Run empties
 * the queue, and Start gives an exchange its own Transfer and easy handle. As curl works, OnHeader
 * and OnBody fill that Transfer or push parsed events of a stream to the exchange. Harvest
 * collects ended transfers, and Complete turns the outcome into a result. The mutex guards the
 * queue, the stop flag and the list AwaitRequests watches; the transfers belong to the worker
 * thread, so the callbacks use them without that lock.
 */
#include "engine/net/HttpClient.h"

#include "engine/net/detail/HttpExchange.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <chrono>
#include <condition_variable>
#include <curl/curl.h>
#include <mutex>
#include <string_view>
#include <thread>
#include <unordered_map>
#include <vector>

namespace engine {
namespace {

// Bodies this large are a server fault or an attack, never a game answer.
constexpr std::size_t kMaxBodyBytes = 64u * 1024u * 1024u;
// The error page of a refused stream is only kept for its message.
constexpr std::size_t kMaxStreamErrorBytes = 16u * 1024u;
// Bytes of the kept error page that Complete copies into the error text; the body itself stays as
// OnBody stored it.
constexpr std::size_t kStreamErrorShown = 300;
// Idle wait of the worker between checks when nothing wakes it.
constexpr int kPollMilliseconds = 1000;

struct EasyDeleter {
    void operator()(CURL* easy) const { curl_easy_cleanup(easy); }
};
struct ListDeleter {
    void operator()(curl_slist* list) const { curl_slist_free_all(list); }
};
struct MultiDeleter {
    void operator()(CURLM* multi) const { curl_multi_cleanup(multi); }
};

// The casts are needed because std::isspace is undefined for negative values, which a plain char
// above 127 can have. The result is a view into the caller's text and must not outlive it.
std::string_view Trim(std::string_view text) {
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.front())))
        text.remove_prefix(1);
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back())))
        text.remove_suffix(1);
    return text;
}

// Compares in lower case, so a caller's "accept" also keeps BuildHeaders from adding its own
// "Accept".
bool HasHeader(const HttpRequestSetup& setup, std::string_view name) {
    return std::any_of(setup.headers.begin(), setup.headers.end(),
                       [&](const auto& h) { return LowerAscii(h.first) == LowerAscii(name); });
}

// Everything about one transfer that only the worker thread touches.
struct Transfer {
    // Shared ownership keeps Setup() alive as long as the transfer; curl reads the request body
    // straight from there.
    std::shared_ptr<HttpExchange> exchange;
    std::unique_ptr<CURL, EasyDeleter> easy;
    std::unique_ptr<curl_slist, ListDeleter> headers;
    HttpResponse response;
    std::string reason;
    // curl writes here while the transfer runs, so the Transfer must stay at one address from
    // Configure until its easy handle is gone.
    char errorBuffer[CURL_ERROR_SIZE] = {};
    SseParser sse;
    std::vector<SseEvent> events;
    // Set when a callback stopped the transfer on purpose because the answer was unusable.
    std::string failure;
    // Set by EndOfHeaders once a 2xx answer has proved to be an event stream; until then OnBody
    // takes the bytes of a stream request for an error page.
    bool streaming = false;
};

void StartNewResponse(Transfer& t, std::string_view statusLine) {
    // Every response of a redirect chain starts over; only the last one is reported.
    t.response.headers.clear();
    t.response.status = 0;
    t.reason.clear();
    // With "HTTP/1.1 404 Not Found" the rest is "404 Not Found": from_chars reads 404 and stops at
    // the blank, and the trimmed remainder "Not Found" is the reason. A line without a number
    // leaves the status at 0, and HTTP/2, which sends no reason, leaves that empty.
    const std::size_t space = statusLine.find(' ');
    if (space == std::string_view::npos) return;
    std::string_view rest = statusLine.substr(space + 1);
    long status = 0;
    const auto [ptr, ec] = std::from_chars(rest.data(), rest.data() + rest.size(), status);
    if (ec != std::errc()) return;
    t.response.status = status;
    t.reason = std::string(Trim(rest.substr(static_cast<std::size_t>(ptr - rest.data()))));
}

// Decides at the blank line after the headers whether the transfer may go on. A stream request
// with a status outside 200 to 299 passes too: it may be a redirect with another response to
// follow, or an error whose page OnBody keeps for the message.
bool EndOfHeaders(Transfer& t) {
    const long status = t.response.status;
    if (!t.exchange->Setup().eventStream || status < 200 || status >= 300) return true;
    const auto type = t.response.headers.find("content-type");
    const std::string contentType = type == t.response.headers.end() ? "" : LowerAscii(type->second);
    // Only the start is compared, so "text/event-stream; charset=utf-8" passes as well.
    if (contentType.rfind("text/event-stream", 0) != 0) {
        t.failure = "The answer is not an event stream (content type '" + contentType + "')";
        return false;
    }
    t.streaming = true;
    t.exchange->MarkConnected(status);
    return true;
}

// curl calls this once per header line, status lines and the closing blank line included.
// Returning anything but the full byte count makes curl fail the transfer, so the untrimmed size
// is returned on success and 0 stops it on purpose.
size_t OnHeader(char* data, size_t size, size_t count, void* user) {
    auto& t = *static_cast<Transfer*>(user);
    const size_t bytes = size * count;
    std::string_view line(data, bytes);
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r'))
        line.remove_suffix(1);
    if (line.rfind("HTTP/", 0) == 0) {
        StartNewResponse(t, line);
    } else if (line.empty()) {
        if (!EndOfHeaders(t)) return 0;
    } else if (const std::size_t colon = line.find(':'); colon != std::string_view::npos) {
        const std::string name = LowerAscii(Trim(line.substr(0, colon)));
        const std::string_view value = Trim(line.substr(colon + 1));
        // A repeated header is joined to the first: "a" followed by "b" is stored as "a, b". Names
        // are stored in lower case, which HttpRequest::Header relies on for its lookup.
        auto [it, inserted] = t.response.headers.try_emplace(name, value);
        if (!inserted) it->second.append(", ").append(value);
    }
    return bytes;
}

// Receives the body in pieces of any size. As in OnHeader, 0 ends the transfer; t.failure then
// tells Complete the real cause, which curl itself would only report as a write error.
size_t OnBody(char* data, size_t size, size_t count, void* user) {
    auto& t = *static_cast<Transfer*>(user);
    const size_t bytes = size * count;
    if (t.exchange->IsAborted()) return 0;
    if (t.exchange->Setup().eventStream && t.streaming) {
        if (common::Status fed = t.sse.Feed(std::string_view(data, bytes), t.events); !fed) {
            t.failure = fed.Error().message;
            return 0;
        }
        t.exchange->PushEvents(t.events);
        return bytes;
    }
    if (t.exchange->Setup().eventStream) {
        // A refused stream: keep the start of the error page for the message.
        const size_t room = kMaxStreamErrorBytes - std::min(kMaxStreamErrorBytes, t.response.body.size());
        t.response.body.append(data, std::min(room, bytes));
        return bytes;
    }
    // Checked before appending, so the body never grows past the limit; exactly 64 MiB still
    // passes. curl has already decompressed the data here, so a small compressed answer that
    // unpacks to more is stopped too.
    if (t.response.body.size() + bytes > kMaxBodyBytes) {
        t.failure = "The response is larger than " + std::to_string(kMaxBodyBytes / (1024 * 1024)) + " MiB";
        return 0;
    }
    t.response.body.append(data, bytes);
    return bytes;
}

// Builds the list curl sends from the caller's headers and the defaults. curl does not copy the
// list, so t.headers owns it for the life of the transfer.
bool BuildHeaders(Transfer& t) {
    const HttpRequestSetup& setup = t.exchange->Setup();
    std::vector<std::string> lines;
    for (const auto& [name, value] : setup.headers)
        lines.push_back(value.empty() ? name + ";" : name + ": " + value); // "Name;" sends an empty value
    // Without this curl waits for a 100 Continue before sending larger bodies.
    lines.push_back("Expect:");
    if (setup.eventStream) {
        if (!HasHeader(setup, "Accept")) lines.push_back("Accept: text/event-stream");
        if (!HasHeader(setup, "Cache-Control")) lines.push_back("Cache-Control: no-cache");
    }
    curl_slist* list = nullptr;
    for (const auto& line : lines) {
        // On failure curl_slist_append returns null and leaves the old list alone, so that list
        // must still be at hand to be freed. The strings are copied, so lines may go away
        // afterwards.
        curl_slist* next = curl_slist_append(list, line.c_str());
        if (!next) {
            curl_slist_free_all(list);
            return false;
        }
        list = next;
    }
    t.headers.reset(list);
    return true;
}

// Translates the setup into curl options. The handle keeps pointers to the Transfer, its error
// buffer, its header list and the body in the setup, so all of these must stay in place until the
// handle has left the multi handle.
bool Configure(Transfer& t) {
    const HttpRequestSetup& setup = t.exchange->Setup();
    CURL* e = t.easy.get();
    if (curl_easy_setopt(e, CURLOPT_URL, setup.url.c_str()) != CURLE_OK) return false;
    curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
#if LIBCURL_VERSION_NUM >= 0x075700
    // A name lookup stuck on a dead DNS server would otherwise be waited for when its transfer
    // ends (timeout, abort, shutdown), stalling every other transfer on the worker; it is left to
    // finish on its own thread instead.
    curl_easy_setopt(e, CURLOPT_QUICK_EXIT, 1L);
#endif
    // Only web protocols, also after redirects: a URL from outside must not reach files or mail.
    if (curl_easy_setopt(e, CURLOPT_PROTOCOLS_STR, "http,https") != CURLE_OK) return false;
    curl_easy_setopt(e, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(e, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(e, CURLOPT_MAXREDIRS, 8L);
    curl_easy_setopt(e, CURLOPT_USERAGENT, "Tumbra/" TUMBRA_VERSION);
    curl_easy_setopt(e, CURLOPT_ERRORBUFFER, t.errorBuffer);
    curl_easy_setopt(e, CURLOPT_HEADERFUNCTION, &OnHeader);
    curl_easy_setopt(e, CURLOPT_HEADERDATA, &t);
    curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, &OnBody);
    curl_easy_setopt(e, CURLOPT_WRITEDATA, &t);
    curl_easy_setopt(e, CURLOPT_CONNECTTIMEOUT_MS, setup.connectTimeoutMs);
    // 0 means no overall limit to curl.
    curl_easy_setopt(e, CURLOPT_TIMEOUT_MS, setup.timeoutMs);
    if (setup.eventStream) {
        // A listener connection is quiet for long stretches; keep-alive probes find a dead peer.
        curl_easy_setopt(e, CURLOPT_TCP_KEEPALIVE, 1L);
        curl_easy_setopt(e, CURLOPT_TCP_KEEPIDLE, 30L);
        curl_easy_setopt(e, CURLOPT_TCP_KEEPINTVL, 15L);
        if (setup.idleSeconds > 0) {
            // Less than one byte per second for idleSeconds ends the stream as timed out; with 0
            // or less, silence alone does not end it.
            curl_easy_setopt(e, CURLOPT_LOW_SPEED_LIMIT, 1L);
            curl_easy_setopt(e, CURLOPT_LOW_SPEED_TIME, setup.idleSeconds);
        }
    } else {
        curl_easy_setopt(e, CURLOPT_ACCEPT_ENCODING, ""); // every encoding curl can decode
    }
    if (setup.method == "GET") {
        curl_easy_setopt(e, CURLOPT_HTTPGET, 1L);
    } else {
        if (setup.method == "POST") {
            curl_easy_setopt(e, CURLOPT_POST, 1L);
        } else {
            // Only replaces the verb; the POSTFIELDS options below are what make curl send a body.
            curl_easy_setopt(e, CURLOPT_CUSTOMREQUEST, setup.method.c_str());
        }
        // A DELETE without a body skips this and goes out with none, while an empty POST, PUT or
        // PATCH still states a length of 0. The explicit size lets a body contain zero bytes.
        if (setup.method != "DELETE" || !setup.body.empty()) {
            curl_easy_setopt(e, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(setup.body.size()));
            curl_easy_setopt(e, CURLOPT_POSTFIELDS, setup.body.data());
        }
    }
    if (!BuildHeaders(t)) return false;
    curl_easy_setopt(e, CURLOPT_HTTPHEADER, t.headers.get());
    return true;
}

HttpResponse FailedResponse(std::string error) {
    HttpResponse response;
    response.result = HttpResponse::Result::ConnectionError;
    response.error = std::move(error);
    return response;
}

// The order of the tests matters. A transfer stopped by a callback also arrives with an error
// code, so t.failure is asked first to keep the precise message; the HTTP status counts only once
// the transfer itself went well. Status 503 with the reason "Service Unavailable" gives "HTTP 503
// Service Unavailable". The response is moved out at the end, so the Transfer is of no further
// use.
void Complete(Transfer& t, CURLcode code) {
    HttpResponse& r = t.response;
    const bool stream = t.exchange->Setup().eventStream;
    if (!t.failure.empty()) {
        r.body.clear();
        r.result = HttpResponse::Result::DataProcessingError;
        r.error = t.failure;
    } else if (code != CURLE_OK) {
        // Whatever arrived before the failure is no answer; nobody should parse half a body.
        r.body.clear();
        r.result = HttpResponse::Result::ConnectionError;
        r.error = curl_easy_strerror(code);
        if (t.errorBuffer[0] != '\0') r.error.append(": ").append(t.errorBuffer);
    } else if (r.status >= 400) {
        r.result = HttpResponse::Result::ProtocolError;
        r.error = "HTTP " + std::to_string(r.status);
        if (!t.reason.empty()) r.error.append(" ").append(t.reason);
        if (stream && !r.body.empty()) r.error.append(": ").append(r.body.substr(0, kStreamErrorShown));
    } else {
        r.result = HttpResponse::Result::Success;
    }
    t.exchange->Finish(std::move(r));
}

} // namespace

struct HttpClient::Worker {
    // Declared first and so destroyed last, after the easy handles in transfers.
    std::unique_ptr<CURLM, MultiDeleter> multi{curl_multi_init()};
    std::mutex mutex;
    std::vector<std::shared_ptr<HttpExchange>> incoming;
    bool stopping = false;
    // Worker thread only.
    std::unordered_map<CURL*, std::unique_ptr<Transfer>> transfers;
    std::thread thread;
    // One-shot requests whose answer someone may wait for (AwaitRequests); guarded by mutex.
    std::vector<std::weak_ptr<HttpExchange>> awaited;
    std::condition_variable answered;

    void Run();
    void Start(std::shared_ptr<HttpExchange> exchange);
    void DropAborted();
    void Harvest();
    void Remove(CURL* easy);
    // May be called from any thread. A wake-up sent before the worker reaches curl_multi_poll is
    // not lost: it makes the next poll return at once.
    void Wake() {
        if (multi) curl_multi_wakeup(multi.get());
    }
};

void HttpClient::Worker::Run() {
    for (;;) {
        std::vector<std::shared_ptr<HttpExchange>> batch;
        bool stop = false;
        {
            std::lock_guard lock(mutex);
            // Swapping keeps the lock short; setup and transfers then run without blocking Submit.
            batch.swap(incoming);
            stop = stopping;
        }
        if (stop) {
            for (auto& exchange : batch)
                exchange->Finish(FailedResponse("The HTTP client shut down before the request was sent"));
            break;
        }
        for (auto& exchange : batch)
            Start(std::move(exchange));
        // Comes before curl_multi_perform, so requests already aborted get no more work. Harvest
        // follows it, so the answers are in place when the waiters are notified.
        DropAborted();
        int running = 0;
        curl_multi_perform(multi.get(), &running);
        Harvest();
        {
            // Under the lock, so a waiter that just found a request unanswered cannot miss this.
            std::lock_guard lock(mutex);
        }
        answered.notify_all();
        curl_multi_poll(multi.get(), nullptr, 0, kPollMilliseconds, nullptr);
    }
    while (!transfers.empty()) {
        auto it = transfers.begin();
        it->second->exchange->Finish(FailedResponse("The HTTP client shut down before the request finished"));
        Remove(it->first);
    }
}

void HttpClient::Worker::Start(std::shared_ptr<HttpExchange> exchange) {
    if (exchange->IsDone()) return; // aborted before the worker saw it
    // On the heap, because curl holds its address; moving the pointer into the map does not move
    // the object.
    auto transfer = std::make_unique<Transfer>();
    transfer->exchange = std::move(exchange);
    transfer->easy.reset(curl_easy_init());
    if (!transfer->easy || !Configure(*transfer)) {
        transfer->exchange->Finish(FailedResponse("The request could not be set up"));
        return;
    }
    CURL* easy = transfer->easy.get();
    if (curl_multi_add_handle(multi.get(), easy) != CURLM_OK) {
        transfer->exchange->Finish(FailedResponse("The request could not be started"));
        return;
    }
    transfers.emplace(easy, std::move(transfer));
}

void HttpClient::Worker::DropAborted() {
    // Collected first, since Remove erases from the map the loop is walking.
    std::vector<CURL*> dropped;
    for (const auto& [easy, transfer] : transfers)
        if (transfer->exchange->IsDone()) dropped.push_back(easy);
    for (CURL* easy : dropped)
        Remove(easy);
}

void HttpClient::Worker::Harvest() {
    int left = 0;
    while (CURLMsg* msg = curl_multi_info_read(multi.get(), &left)) {
        if (msg->msg != CURLMSG_DONE) continue;
        // Handle and code are copied out because msg is no longer valid once Remove has taken the
        // handle off the multi handle. Complete must run before Remove, which destroys the
        // Transfer.
        CURL* easy = msg->easy_handle;
        const CURLcode code = msg->data.result;
        auto it = transfers.find(easy);
        if (it == transfers.end()) continue;
        Complete(*it->second, code);
        Remove(easy);
    }
}

// The handle must leave the multi handle before erase destroys it.
void HttpClient::Worker::Remove(CURL* easy) {
    curl_multi_remove_handle(multi.get(), easy);
    transfers.erase(easy);
}

HttpClient::HttpClient() {
    curl_global_init(CURL_GLOBAL_DEFAULT);
    worker_ = std::make_unique<Worker>();
    // Without a multi handle no thread starts, and Submit then refuses every exchange.
    if (worker_->multi) worker_->thread = std::thread([w = worker_.get()] { w->Run(); });
}

HttpClient::~HttpClient() {
    {
        std::lock_guard lock(worker_->mutex);
        worker_->stopping = true;
    }
    // The lock is released by now, since the worker needs it to see the flag, and the wake-up
    // spares the join a poll of up to a second. The multi handle must be gone before
    // curl_global_cleanup.
    worker_->Wake();
    if (worker_->thread.joinable()) worker_->thread.join();
    worker_.reset();
    curl_global_cleanup();
}

void HttpClient::Submit(std::shared_ptr<HttpExchange> exchange) {
    bool accepted = false;
    {
        std::lock_guard lock(worker_->mutex);
        // The flag is tested under the lock the worker takes its queue with: an exchange either
        // gets in before the stop and is answered by Run, or is refused here.
        if (!worker_->stopping && worker_->thread.joinable()) {
            worker_->incoming.push_back(exchange);
            if (!exchange->Setup().eventStream) worker_->awaited.push_back(exchange);
            accepted = true;
        }
    }
    if (!accepted) {
        exchange->Finish(FailedResponse("The HTTP client is not running"));
        return;
    }
    worker_->Wake();
}

void HttpClient::Wake() {
    worker_->Wake();
}

bool HttpClient::AwaitRequests(double maxSeconds, size_t leftOpen) {
    const auto deadline =
        std::chrono::steady_clock::now() + std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                                               std::chrono::duration<double>(std::max(0.0, maxSeconds)));
    std::unique_lock lock(worker_->mutex);
    // Runs with the lock held, and prunes answered or dropped requests as it counts. With three on
    // the list, one of them done, and leftOpen 2, it is settled. A stopping client also counts as
    // settled.
    auto settled = [this, leftOpen] {
        auto& awaited = worker_->awaited;
        awaited.erase(std::remove_if(awaited.begin(), awaited.end(),
                                     [](const std::weak_ptr<HttpExchange>& w) {
                                         auto exchange = w.lock();
                                         return !exchange || exchange->IsDone();
                                     }),
                      awaited.end());
        return awaited.size() <= leftOpen || worker_->stopping;
    };
    return worker_->answered.wait_until(lock, deadline, settled);
}

} // namespace engine
