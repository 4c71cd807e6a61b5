/*
 * Drives one client socket through a chain of asynchronous steps: wait for bytes, parse the
 * header, let the route admit it, read the body, run the handler, write the answer and start over.
 * Pending steps hold a shared pointer to the connection, which keeps it alive between them.
 * Request memory beyond a free allowance is charged to the server's budget before it is read. A
 * handler may run here, on a pool, or answer later, but Finish runs on the connection's own
 * thread. When the answer is an event stream, the request loop stops and Pump, WriteStream and the
 * quiet timer take over.
 */
#include "backend/http/Connection.h"

#include "backend/LogText.h"

#include <array>
#include <cstdio>
#include <exception>
#include <limits>

#include <boost/asio/bind_executor.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/write.hpp>
#include <boost/beast/http/error.hpp>
#include <boost/beast/http/read.hpp>
#include <boost/beast/http/status.hpp>
#include <spdlog/spdlog.h>

#include "backend/db/Validation.h"
#include "backend/http/HttpServer.h"

namespace tumbra::backend {

namespace net = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;

namespace {

// The refusal format of the route a request found, {"error": message} without one.
RefusalWriter RefusalOf(const Route* route) {
    return route && route->options.refuse ? route->options.refuse : RefuseWithError;
}

// Tells malformed input from a peer that left: end_of_stream and partial_message share the HTTP
// category but get no answer. Socket errors and timeouts have other categories and come back false
// too.
bool IsParseError(const beast::error_code& ec) {
    return ec.category() == beast::http::make_error_code(http::error::header_limit).category() &&
           ec != http::error::end_of_stream && ec != http::error::partial_message;
}

std::string ChunkSize(size_t size) {
    // Chunk sizes are hexadecimal: 255 bytes give ff and 4096 give 1000. Sixteen digits, the line
    // end and the terminator fit in 24 bytes.
    char text[24];
    std::snprintf(text, sizeof text, "%zx\r\n", size);
    return text;
}

// What follows a chunk's text: its end, and the last chunk when the stream ends with it.
constexpr std::string_view kChunkEnd = "\r\n";
constexpr std::string_view kLastChunk = "0\r\n\r\n";
constexpr std::string_view kChunkEndAndLast = "\r\n0\r\n\r\n";
// A connection between requests keeps no more buffer than this.
constexpr size_t kIdleBufferBytes = 8192;
constexpr auto kLingerTime = std::chrono::seconds(2);
constexpr size_t kLingerBytes = 256 * 1024;
constexpr size_t kReadChunk = 4096;
// What every connection may hold without drawing on the budget: most requests and answers fit,
// so the common way of a request never takes the budget's lock. The connection caps bound it.
constexpr size_t kFreeBytes = 16 * 1024;

} // namespace

Connection::Connection(net::ip::tcp::socket socket, std::string address, HttpServer& server)
    : server_(server), stream_(std::move(socket)), address_(std::move(address)),
      held_(server.Budget(), address_), quiet_(stream_.get_executor()) {
    error_code ec;
    // Small answers and events go out at once instead of waiting to be merged; a failure costs
    // only speed, so ec is dropped.
    stream_.socket().set_option(net::ip::tcp::no_delay(true), ec);
}

Connection::~Connection() {
    if (events_) events_->End();
    server_.Forget(this, address_);
}

void Connection::Begin() {
    net::post(stream_.get_executor(), [self = shared_from_this()] { self->Start(); });
}

void Connection::Start() {
    // A new connection's silence counts against the header deadline: connecting costs nothing.
    stream_.expires_after(server_.Limits().headerTimeout);
    ReadHeader();
}

void Connection::Close() {
    net::post(stream_.get_executor(), [self = shared_from_this()] {
        self->closing_ = true;
        // An answer under way may finish: Write and OnWritten see closing_ and end the connection.
        // An idle connection, one still reading a header and an event stream are shut now.
        if (!self->busy_ || self->events_) self->Shut();
    });
}

void Connection::AwaitRequest() {
    if (closing_) return Shut();
    if (buffer_.size() > 0) {
        stream_.expires_after(server_.Limits().headerTimeout);
        return ReadHeader();
    }
    if (buffer_.capacity() > kIdleBufferBytes) buffer_.shrink_to_fit();
    // Two deadlines in turn: the idle time until the first byte, then the header time for the
    // rest.
    stream_.expires_after(server_.Limits().idleTimeout);
    stream_.async_read_some(buffer_.prepare(4096), [self = shared_from_this()](error_code ec, size_t n) {
        if (ec) return self->Shut();
        self->buffer_.commit(n);
        self->stream_.expires_after(self->server_.Limits().headerTimeout);
        self->ReadHeader();
    });
}

void Connection::ReadHeader() {
    const HttpLimits& limits = server_.Limits();
    // The parser is given request_, so the old request is cleared before it is built. With route_
    // null, a refusal during the header uses the plain error format.
    request_ = Request();
    response_ = Response();
    route_ = nullptr;
    parser_.emplace(request_, limits.maxHeaderCount);
    parser_->header_limit(static_cast<std::uint32_t>(limits.maxHeaderBytes));
    // The length a header claims is held to its route's limit once the route is known, after the
    // route's credential and rate and in its own format; the parser's own check would come first.
    parser_->body_limit(std::numeric_limits<std::uint64_t>::max());
    parser_->BodyLimit(std::max<size_t>(server_.Routes().MaxBodyBytes(), 1));
    ParseHeader();
}

void Connection::ParseHeader() {
    if (buffer_.size() > 0) {
        error_code ec;
        // Only need_more reads on; success goes to OnHeader with an empty ec. The deadline is not
        // renewed between reads, so a header sent byte by byte must still be complete in time.
        buffer_.consume(parser_->put(buffer_.data(), ec));
        if (ec != http::error::need_more) return OnHeader(ec);
    }
    // A header held unfinished costs what it holds: many such connections meet the budget.
    if (!Charge(buffer_.size() + kReadChunk)) return;
    stream_.async_read_some(buffer_.prepare(kReadChunk),
                            [self = shared_from_this()](error_code ec, size_t n) {
                                if (ec) return self->Shut();
                                self->buffer_.commit(n);
                                self->ParseHeader();
                            });
}

MemoryBudget::Refusal Connection::Hold(size_t bytes) {
    // Callers pass the whole amount now held, not an increase: 20480 bytes draw 4096 from the
    // budget, and 16384 or fewer draw nothing.
    return held_.Resize(bytes > kFreeBytes ? bytes - kFreeBytes : 0);
}

bool Connection::Charge(size_t bytes) {
    const MemoryBudget::Refusal refused = Hold(bytes);
    if (refused == MemoryBudget::Refusal::None) return true;
    RefuseFor(refused);
    return false;
}

void Connection::RefuseFor(MemoryBudget::Refusal refused) {
    held_.Release();
    if (refused == MemoryBudget::Refusal::Client)
        Refuse(429, "Too many bytes in flight from this address; try again later");
    else
        Refuse(503, "The server is busy; try again later");
}

void Connection::OnHeader(error_code ec) {
    busy_ = true;
    if (ec == http::error::header_limit) return Refuse(431, "Request header too large");
    if (ec == http::error::body_limit) return RefuseTooLarge();
    if (IsParseError(ec)) return Refuse(400, "Bad request");
    if (ec) return Shut();
    request_.clientAddress = address_;
    ParseTarget(request_);
    route_ = server_.Routes().Find(request_.method, request_.path);
    // Without a route the body is still read, up to the router's largest limit, so that Run can
    // answer 404 and keep the connection for the next request.
    size_t limit = server_.Routes().MaxBodyBytes();
    // The route's credential, rate and body limit are settled on the header: a refused request
    // never has its body read.
    if (route_) {
        Admission admission = route_->options.Admit(request_);
        if (admission.status) return Refuse(admission.status, admission.message);
        limit = admission.maxBodyBytes;
    }
    parser_->BodyLimit(limit);
    if (parser_->is_done()) return Run();
    if (parser_->content_length() && *parser_->content_length() > limit) return RefuseTooLarge();
    // A chunked body claims no length, so its whole limit is charged up front. With an empty
    // buffer, a claimed 20000 bytes make 24096 in all and draw 7712 beyond the free 16384.
    const size_t coming = parser_->content_length() ? static_cast<size_t>(*parser_->content_length()) : limit;
    if (!Charge(buffer_.size() + coming + kReadChunk)) return;
    // A client that asked to wait is told to go on only once admission, size and budget have
    // passed. head_ is a member because the text must outlive the write.
    if (!parser_->ExpectsContinue()) return ReadBody();
    head_ = "HTTP/1.1 100 Continue\r\n\r\n";
    stream_.expires_after(server_.Limits().idleTimeout);
    net::async_write(stream_, net::buffer(head_), [self = shared_from_this()](error_code written, size_t) {
        if (written) return self->Shut();
        self->ReadBody();
    });
}

void Connection::ReadBody() {
    stream_.expires_after(server_.Limits().idleTimeout);
    http::async_read(stream_, buffer_, *parser_,
                     [self = shared_from_this()](error_code ec, size_t) { self->OnBody(ec); });
}

void Connection::OnBody(error_code ec) {
    if (ec == http::error::body_limit) return RefuseTooLarge();
    if (IsParseError(ec)) return Refuse(400, "The request body could not be read");
    if (ec) return Shut();
    Run();
}

void Connection::Run() {
    keepAlive_ = parser_->keep_alive();
    if (!route_) {
        RefuseWithError(response_, 404, "Not found");
        return Finish();
    }
    // kMaxDepth + 1 is 33: a body nested 33 deep passes, and one nested 34 deep is refused before
    // a handler parses it.
    if (!request_.body.empty() && !NestingWithin(request_.body, kMaxDepth + 1)) {
        RefusalOf(route_)(response_, 400, route_->options.tooDeep);
        return Finish();
    }
    const bool aside = route_->options.runsAside && route_->options.runsAside(request_);
    if (route_->options.answersLater) {
        // Counted before the handler runs, because finish may be called from another thread before
        // Handle returns. finish only posts, so Finish cannot run until this method is done with
        // response_.
        ++server_.AnswersDue();
        response_.finish = [self = shared_from_this()] {
            net::post(self->stream_.get_executor(), [self] {
                --self->server_.AnswersDue();
                self->Finish();
            });
        };
        Handle();
        // With later set, finish brings the rest. Otherwise the handler answered at once, or threw
        // and had its response replaced, and the count is taken back here.
        if (response_.later) return;
        --server_.AnswersDue();
        return Finish();
    }
    if (!route_->options.blocking && !aside) {
        Handle();
        return Finish();
    }
    net::thread_pool& pool = aside ? server_.AsidePool() : server_.SlowPool();
    // No read or write is pending while the pool thread runs the handler, so request_ and
    // response_ are its alone until Finish is posted back.
    net::post(pool, [self = shared_from_this()] {
        self->Handle();
        net::post(self->stream_.get_executor(), [self] { self->Finish(); });
    });
}

void Connection::Handle() {
    try {
        route_->handler(request_, response_);
    } catch (const std::exception& error) {
        spdlog::error("{} {} failed: {}", request_.method, LogText(request_.path), error.what());
        response_ = Response();
        RefuseWithError(response_, 500, "Internal server error");
    }
}

void Connection::Finish() {
    request_.body = std::string();
    response_.finish = nullptr; // it holds the connection
    response_.later = false;
    // An answer the client has not read yet is held for it: a private one draws on the budget;
    // a shared one (a cached text) costs the server nothing more for each reader.
    // A write's answer goes out all the same: the write is stored, and refusing its answer would
    // tell the client otherwise.
    const size_t privateBytes = response_.sharedBody || response_.stream ? 0 : response_.body.size();
    const MemoryBudget::Refusal refused = Hold(privateBytes);
    if (refused != MemoryBudget::Refusal::None && request_.method == "GET") return RefuseFor(refused);
    // One line a request, at debug: under load, lines at info cost the server a good part of its
    // time. The query string is left out on purpose: it carries auth= tokens.
    if (spdlog::should_log(spdlog::level::debug)) {
        std::string ns = request_.HasParam("ns") ? " ns=" + LogText(request_.Param("ns")) : "";
        spdlog::debug("{} {}{} {} {}B", request_.method, LogText(request_.path), ns, response_.status,
                      response_.Body().size());
    }
    if (response_.stream && !closing_) return BeginStream();
    response_.stream.reset();
    Write();
}

void Connection::Refuse(int status, const std::string& message) {
    // Body bytes may still be unread and would be taken for the next request, so a refused
    // connection is not reused.
    keepAlive_ = false;
    response_ = Response();
    RefusalOf(route_)(response_, status, message);
    Write();
}

void Connection::RefuseTooLarge() {
    Refuse(413, route_ ? route_->options.body.TooLarge() : "Payload too large");
}

void Connection::Write() {
    const int status = response_.status;
    head_ = "HTTP/1.1 " + std::to_string(status) + " ";
    beast::string_view reason = http::obsolete_reason(http::int_to_status(static_cast<unsigned>(status)));
    head_.append(reason.data(), reason.size());
    head_ += "\r\n";
    if (!response_.contentType.empty()) head_ += "Content-Type: " + response_.contentType + "\r\n";
    for (const auto& [name, value] : response_.headers)
        head_ += name + ": " + value + "\r\n";
    if (status == 204 || status == 304) {
        response_.body.clear();
        response_.sharedBody.reset();
    } else {
        head_ += "Content-Length: " + std::to_string(response_.Body().size()) + "\r\n";
    }
    if (closing_) keepAlive_ = false;
    // HTTP/1.1 keeps the connection open unless told otherwise; an HTTP/1.0 client has to be told
    // that it stays open.
    if (!keepAlive_)
        head_ += "Connection: close\r\n";
    else if (parser_ && parser_->Version() < 11)
        head_ += "Connection: keep-alive\r\n";
    head_ += "\r\n";
    stream_.expires_after(server_.Limits().idleTimeout);
    // Both buffers point into members, so head_ and response_ must stay untouched until OnWritten.
    std::array<net::const_buffer, 2> buffers{net::buffer(head_), net::buffer(response_.Body())};
    net::async_write(stream_, buffers,
                     [self = shared_from_this()](error_code ec, size_t) { self->OnWritten(ec); });
}

void Connection::OnWritten(error_code ec) {
    busy_ = false;
    held_.Release();
    if (ec) return Shut();
    if (!keepAlive_ || closing_) return Linger();
    AwaitRequest();
}

void Connection::Linger() {
    error_code ignored;
    stream_.socket().shutdown(net::ip::tcp::socket::shutdown_send, ignored);
    stream_.expires_after(kLingerTime);
    Discard(kLingerBytes);
}

void Connection::Discard(size_t budget) {
    // The budget counts down with each read of up to 512 bytes, so 262144 bytes take at least 512
    // reads. The deadline set by Linger runs on across them.
    stream_.async_read_some(net::buffer(discard_),
                            [self = shared_from_this(), budget](error_code ec, size_t n) {
                                if (ec || n >= budget) return self->Shut();
                                self->Discard(budget - n);
                            });
}

void Connection::Shut() {
    // Closing makes the pending operations fail, and their handlers call Shut again; the flag
    // stops the second run.
    if (shut_) return;
    shut_ = true;
    quiet_.cancel();
    error_code ignored;
    stream_.socket().shutdown(net::ip::tcp::socket::shutdown_both, ignored);
    stream_.close();
    if (events_) events_->End();
}

void Connection::BeginStream() {
    held_.Release();
    events_ = std::move(response_.stream);
    // A listener holds its socket for long: it keeps no buffer it does not need.
    buffer_.consume(buffer_.size());
    buffer_.shrink_to_fit();
    request_ = Request();
    head_ = "HTTP/1.1 200 OK\r\nContent-Type: text/event-stream\r\n";
    for (const auto& [name, value] : response_.headers)
        head_ += name + ": " + value + "\r\n";
    head_ += "Transfer-Encoding: chunked\r\n\r\n";
    // The stream stores the callback and the connection owns the stream, so a strong pointer would
    // keep both alive for good. The callback may come from another thread, hence the post.
    std::weak_ptr<Connection> weak = weak_from_this();
    auto executor = stream_.get_executor();
    events_->Begin([weak, executor] {
        net::post(executor, [weak] {
            if (auto self = weak.lock()) self->Pump();
        });
    });
    WatchPeer();
    // Sends the header alone. Events queued before Begin are picked up by the Pump that follows
    // this write.
    WriteStream();
}

void Connection::Pump() {
    // One write at a time: a wake during a write is dropped, because the write's completion pumps
    // again.
    if (shut_ || writing_ || ended_) return;
    Stream::Piece piece = events_->Take();
    if (piece.texts.empty() && !piece.ended) return;
    size_t size = 0;
    for (const auto& text : piece.texts)
        size += text->size();
    // A chunk of size zero would end the body, so an empty piece writes no chunk line.
    head_ = size == 0 ? std::string() : ChunkSize(size);
    pieces_ = std::move(piece.texts);
    if (size == 0) pieces_.clear();
    ended_ = piece.ended;
    WriteStream();
}

void Connection::WriteStream() {
    writing_ = true;
    stream_.expires_after(server_.Limits().idleTimeout);
    // Example: texts ab and cde go out as 5, line end, abcde, line end; the last piece adds the
    // zero chunk. pieces_ keeps the shared texts alive until the write completes.
    std::string_view tail = pieces_.empty() ? std::string_view() : kChunkEnd;
    if (ended_) tail = pieces_.empty() ? kLastChunk : kChunkEndAndLast;
    std::vector<net::const_buffer> buffers{net::buffer(head_)};
    for (const auto& text : pieces_)
        buffers.push_back(net::buffer(*text));
    buffers.push_back(net::buffer(tail));
    net::async_write(stream_, buffers, [self = shared_from_this()](error_code ec, size_t) {
        self->writing_ = false;
        self->pieces_.clear();
        if (ec || self->shut_) return self->Shut();
        if (self->ended_) {
            // The peer's close ends the watching read; the timer ends a peer that stays.
            error_code ignored;
            self->stream_.socket().shutdown(net::ip::tcp::socket::shutdown_send, ignored);
            self->quiet_.expires_after(kLingerTime);
            self->quiet_.async_wait([self](error_code waited) {
                if (!waited) self->Shut();
            });
            return;
        }
        self->ArmQuiet();
        self->Pump();
    });
}

void Connection::ArmQuiet() {
    // Setting a new expiry cancels the earlier wait, whose handler sees an error and returns, so
    // one wait is live at a time.
    quiet_.expires_after(events_->Interval());
    quiet_.async_wait([self = shared_from_this()](error_code ec) {
        if (ec || self->shut_ || self->ended_) return;
        self->events_->Quiet();
        self->ArmQuiet();
    });
}

void Connection::WatchPeer() {
    // Read on the socket itself: the deadlines WriteStream sets on stream_ do not apply here, so a
    // listener that sends nothing is not cut off.
    stream_.socket().async_read_some(net::buffer(discard_),
                                     [self = shared_from_this()](error_code ec, size_t) {
                                         if (ec) return self->Shut();
                                         self->WatchPeer();
                                     });
}

} // namespace tumbra::backend
