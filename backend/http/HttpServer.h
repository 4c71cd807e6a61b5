#pragma once

#include <atomic>
#include <chrono>
#include <cstddef>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

#include <boost/asio/executor_work_guard.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/thread_pool.hpp>

#include "backend/http/Router.h"
#include "backend/limits/MemoryBudget.h"
#include "common/Result.h"

namespace tumbra::backend {

class Connection;

// What one connection may hold and how long it may take.
struct HttpLimits {
    // Threads that serve every connection, and as many again for slow routes.
    int threads = 4;
    // From a connection's first byte of a request to the end of its header.
    std::chrono::milliseconds headerTimeout{10000};
    // A kept-alive connection's wait for its next request, and the time a body or an answer may take.
    std::chrono::milliseconds idleTimeout{30000};
    size_t maxHeaderBytes = 32 * 1024;
    size_t maxHeaderCount = 100;
    // Connections beyond it are closed as soon as they are accepted.
    size_t maxConnections = 16384;
    // The same for one client address, so that one client cannot take every connection.
    size_t maxConnectionsPerAddress = 512;
    // What held headers, bodies being read and answers not yet read draw from; none: unbounded.
    // The server's own, shared with the database's listeners.
    MemoryBudget* budget = nullptr;
    // Threads for the reads that take long (sorted queries); as many as `threads` when 0.
    int asideThreads = 0;
};

// An HTTP/1.1 server on a few threads: each connection is a chain of asynchronous reads and writes
// on one of them, so a slow or idle client costs a socket and a buffer, never a thread.
class HttpServer {
public:
    HttpServer(Router router, HttpLimits limits);
    ~HttpServer(); // stops
    HttpServer(const HttpServer&) = delete;
    HttpServer& operator=(const HttpServer&) = delete;

    // Binds and listens; returns the port (the chosen one for port 0).
    common::Result<int> Listen(const std::string& address, int port);
    // Starts the threads; connections are accepted from now on.
    void Start();
    // Stops accepting, lets the requests in flight finish their answers, closes every connection
    // and waits for the threads.
    void Stop();
    bool Running() const { return running_; }

    const Router& Routes() const { return router_; }
    const HttpLimits& Limits() const { return limits_; }
    boost::asio::thread_pool& SlowPool() { return slowPool_; }
    boost::asio::thread_pool& AsidePool() { return asidePool_; }
    // Answers that handlers give later, not yet sent; Stop waits for them.
    std::atomic<int>& AnswersDue() { return answersDue_; }
    // The budget of bytes in flight; null when there is none.
    MemoryBudget* Budget() const { return limits_.budget; }
    // A connection's end.
    void Forget(Connection* connection, const std::string& address);

private:
    void Accept();

    Router router_;
    HttpLimits limits_;
    // Before the context: connections its queue still holds at the end forget themselves here.
    std::mutex connectionsMutex_;
    std::unordered_map<Connection*, std::weak_ptr<Connection>> connections_;
    std::unordered_map<std::string, size_t> connectionsByAddress_; // guarded by connectionsMutex_
    bool stopping_ = false;                                        // guarded by connectionsMutex_
    // One context a thread, each connection on one of them: no lock is shared between threads
    // on the way of a request.
    std::vector<std::unique_ptr<boost::asio::io_context>> contexts_;
    std::vector<boost::asio::executor_work_guard<boost::asio::io_context::executor_type>> work_;
    size_t nextContext_ = 0;
    boost::asio::ip::tcp::acceptor acceptor_;
    boost::asio::steady_timer retry_; // accepting again after the process ran out of descriptors
    boost::asio::thread_pool slowPool_;
    boost::asio::thread_pool asidePool_;
    std::atomic<int> answersDue_{0};
    std::vector<std::thread> threads_;
    std::atomic<bool> running_{false};
};

} // namespace tumbra::backend
