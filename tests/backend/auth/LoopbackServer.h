/*
 * Provides the two resources the tests run on: a temporary folder, and a server running the
 * backend's own HTTP layer. Both acquire everything in their constructors and throw on failure, so
 * an object that exists is ready for use.
 */
#pragma once

#include <httplib.h>

#include "backend/http/HttpServer.h"

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>

namespace tumbra::backend::testing {

// A fresh folder under the system temporary directory, removed with everything in it.
class TempDir {
public:
    TempDir() {
        // mkdtemp overwrites the X characters in place, so it needs a writable buffer, which then
        // holds the real name.
        std::string pattern = (std::filesystem::temp_directory_path() / "tumbra-auth-XXXXXX").string();
        if (!::mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
        path_ = pattern;
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    ~TempDir() {
        // The error_code overload keeps a failed removal from throwing out of the destructor.
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }
    const std::filesystem::path& Path() const { return path_; }

private:
    std::filesystem::path path_;
};

// The server's own HTTP layer on 127.0.0.1 and a port the system picks, serving the routes
// `install` sets.
class LoopbackServer {
public:
    explicit LoopbackServer(const std::function<void(Router&)>& install) {
        Router router;
        // Routes are filled in before the router is moved into the server.
        install(router);
        server_ = std::make_unique<HttpServer>(std::move(router), HttpLimits{});
        // Port 0 asks the system for a free port; Listen returns the one chosen, which Client
        // needs.
        common::Result<int> port = server_->Listen("127.0.0.1", 0);
        if (!port) throw std::runtime_error("cannot bind a loopback port");
        port_ = *port;
        server_->Start();
    }
    LoopbackServer(const LoopbackServer&) = delete;
    LoopbackServer& operator=(const LoopbackServer&) = delete;

    httplib::Client Client() const {
        httplib::Client client("127.0.0.1", port_);
        client.set_read_timeout(30, 0);
        return client;
    }

private:
    std::unique_ptr<HttpServer> server_;
    int port_ = 0;
};

} // namespace tumbra::backend::testing
