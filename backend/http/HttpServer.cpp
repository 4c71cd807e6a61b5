/*
 * Accepts TCP connections and spreads them over a set of io_contexts, each run by one thread.
 * Listen binds the socket, Start launches the threads and the accept chain, and each accepted
 * socket becomes a Connection that stays registered until Forget removes it. The connection maps
 * and the stopping flag share one mutex, since accepts, connection ends and Stop touch them from
 * different threads. Listen has to succeed before Start, and Stop acts only on a started server.
 */
#include "backend/http/HttpServer.h"

#include <boost/asio/ip/address.hpp>
#include <boost/asio/post.hpp>
#include <spdlog/spdlog.h>

#include "backend/http/Connection.h"

namespace tumbra::backend {

namespace net = boost::asio;
using tcp = net::ip::tcp;

namespace {
// Enough for a burst of connecting clients.
constexpr int kListenBacklog = 4096;
constexpr auto kStopGrace = std::chrono::seconds(5);
} // namespace

namespace {
// At least one context is made even for zero or negative `threads`, because the acceptor and the
// retry timer are built on the first. The hint of 1 tells asio that a single thread runs each
// context.
std::vector<std::unique_ptr<net::io_context>> MakeContexts(int threads) {
    std::vector<std::unique_ptr<net::io_context>> contexts;
    for (int i = 0; i < std::max(threads, 1); ++i)
        contexts.push_back(std::make_unique<net::io_context>(1));
    return contexts;
}
} // namespace

HttpServer::HttpServer(Router router, HttpLimits limits)
    : router_(std::move(router)), limits_(limits), contexts_(MakeContexts(limits.threads)),
      acceptor_(*contexts_.front()), retry_(*contexts_.front()), slowPool_(contexts_.size()),
      asidePool_(limits.asideThreads > 0 ? static_cast<size_t>(limits.asideThreads) : contexts_.size()) {}

HttpServer::~HttpServer() {
    Stop();
}

common::Result<int> HttpServer::Listen(const std::string& address, int port) {
    boost::system::error_code ec;
    net::ip::address ip = net::ip::make_address(address, ec);
    if (ec) return common::Fail("cannot listen on " + address + ": not an IP address");
    tcp::endpoint endpoint(ip, static_cast<unsigned short>(port));
    acceptor_.open(endpoint.protocol(), ec);
    // Each step runs only while `ec` is clear, so the first failure skips the rest and reaches the
    // single error return below.
    if (!ec) acceptor_.set_option(net::socket_base::reuse_address(true), ec);
    if (!ec) acceptor_.bind(endpoint, ec);
    if (!ec) acceptor_.listen(kListenBacklog, ec);
    if (ec) {
        acceptor_.close(ec);
        return common::Fail("cannot listen on " + address + ":" + std::to_string(port) +
                            " (address in use or not available)");
    }
    return static_cast<int>(acceptor_.local_endpoint().port());
}

void HttpServer::Start() {
    // The log's registry is made on first use; made here, before the threads, it is never made by
    // two of them at once.
    spdlog::default_logger_raw();
    // Without a guard, run() would return at once on a context that has no connection yet, and its
    // thread would end.
    for (auto& context : contexts_)
        work_.push_back(net::make_work_guard(*context));
    running_ = true;
    Accept();
    for (auto& context : contexts_)
        threads_.emplace_back([&io = *context] { io.run(); });
}

void HttpServer::Accept() {
    // Contexts take turns: with 4 of them, accepts 0 to 4 go to contexts 0, 1, 2, 3 and 0. The
    // counter needs no lock, as Accept runs first before the threads start and then only on the
    // first context's thread.
    net::io_context& context = *contexts_[nextContext_++ % contexts_.size()];
    acceptor_.async_accept(context, [this](boost::system::error_code ec, tcp::socket socket) {
        if (ec == net::error::operation_aborted || !acceptor_.is_open()) return;
        if (ec) {
            // Out of descriptors, most likely: try again shortly rather than spin.
            spdlog::warn("accepting a connection failed: {}", ec.message());
            retry_.expires_after(std::chrono::milliseconds(50));
            retry_.async_wait([this](boost::system::error_code waited) {
                if (!waited) Accept();
            });
            return;
        }
        std::shared_ptr<Connection> connection;
        boost::system::error_code unknown;
        // The peer may already be gone, which makes this fail; such connections are counted
        // together under the empty address.
        tcp::endpoint remote = socket.remote_endpoint(unknown);
        const std::string address = unknown ? std::string() : remote.address().to_string();
        {
            std::lock_guard lock(connectionsMutex_);
            // The lookup creates a zero entry for a new address, so a refusal must erase it again
            // or refused addresses would pile up in the map.
            size_t& fromAddress = connectionsByAddress_[address];
            if (!stopping_ && connections_.size() < limits_.maxConnections &&
                fromAddress < limits_.maxConnectionsPerAddress) {
                connection = std::make_shared<Connection>(std::move(socket), address, *this);
                connections_.emplace(connection.get(), connection);
                ++fromAddress;
            } else if (fromAddress == 0) {
                connectionsByAddress_.erase(address);
            }
        }
        // Everything a connection does happens on its own context's thread, its start included.
        if (connection) connection->Begin();
        // Reached after a refusal too; the socket that was not moved into a connection closes when
        // this handler returns.
        Accept();
    });
}

// Only the call that really removes the connection lowers its address's count, so a repeated call
// changes nothing. An address leaves the map with its last connection.
void HttpServer::Forget(Connection* connection, const std::string& address) {
    std::lock_guard lock(connectionsMutex_);
    if (!connections_.erase(connection)) return;
    auto it = connectionsByAddress_.find(address);
    if (it != connectionsByAddress_.end() && --it->second == 0) connectionsByAddress_.erase(it);
}

void HttpServer::Stop() {
    if (!running_) return;
    running_ = false;
    // The acceptor and timer are not safe to use from two threads at once, so they are closed on
    // the context that runs their handlers.
    net::post(*contexts_.front(), [this] {
        boost::system::error_code ignored;
        acceptor_.close(ignored);
        retry_.cancel();
    });
    std::vector<std::shared_ptr<Connection>> open;
    {
        std::lock_guard lock(connectionsMutex_);
        // Set under the lock that registration takes: a connection accepted concurrently is either
        // already in the map and collected below, or sees the flag and is refused.
        stopping_ = true;
        for (auto& [pointer, weak] : connections_)
            if (auto connection = weak.lock()) open.push_back(std::move(connection));
    }
    for (auto& connection : open)
        connection->Close();
    // Drops the references taken above, so that this list keeps no connection alive while the loop
    // below waits for the map to empty.
    open.clear();
    // Handlers already in the pools run to their end first; the grace period is counted only from
    // then on.
    slowPool_.join();
    asidePool_.join();
    // Answers in flight get a moment to be written; a client that reads none is not waited for.
    auto deadline = std::chrono::steady_clock::now() + kStopGrace;
    // Writes waiting for their commit are answered first: their connections' threads must still run.
    while (answersDue_ > 0 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    work_.clear();
    // Shares the deadline with the wait above: if the answers took 2 of the 5 seconds, 3 remain
    // here.
    while (std::chrono::steady_clock::now() < deadline) {
        {
            std::lock_guard lock(connectionsMutex_);
            if (connections_.empty()) break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    // Makes run() return even where connections are still open after the deadline; otherwise the
    // joins could block on a silent client.
    for (auto& context : contexts_)
        context->stop();
    for (std::thread& thread : threads_)
        thread.join();
    threads_.clear();
}

} // namespace tumbra::backend
