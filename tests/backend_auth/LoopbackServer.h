/*
 * Provides a temporary folder and an HTTP server built directly on httplib, which listens on a
 * thread of its own for as long as the object lives. The constructor installs the routes, binds,
 * and starts the thread; the destructor undoes this in reverse.
 */
#pragma once

#include <httplib.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <stdexcept>
#include <string>
#include <thread>

namespace tumbra::backend::testing {

// A fresh folder under the system temporary directory, removed with everything in it.
class TempDir {
public:
    TempDir() {
        std::string pattern = (std::filesystem::temp_directory_path() / "tumbra-auth-XXXXXX").string();
        if (!::mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
        path_ = pattern;
    }
    // A copy would delete the same folder a second time.
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    ~TempDir() {
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }
    const std::filesystem::path& Path() const { return path_; }

private:
    std::filesystem::path path_;
};

// A real HTTP server on 127.0.0.1 and a port the system picks, serving the routes `install` sets.
class LoopbackServer {
public:
    explicit LoopbackServer(const std::function<void(httplib::Server&)>& install) {
        install(server_);
        // Binding is separate from listening so that the port is known, and a failure can be
        // thrown, before the thread exists.
        port_ = server_.bind_to_any_port("127.0.0.1");
        if (port_ <= 0) throw std::runtime_error("cannot bind a loopback port");
        // listen_after_bind blocks until the server stops, hence the thread.
        thread_ = std::thread([this] { server_.listen_after_bind(); });
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        // Polls each millisecond, for up to ten seconds, until the listening loop runs.
        while (!server_.is_running() && std::chrono::steady_clock::now() < deadline) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }
    LoopbackServer(const LoopbackServer&) = delete;
    LoopbackServer& operator=(const LoopbackServer&) = delete;
    ~LoopbackServer() {
        server_.stop();
        // stop makes the listening call return; the join must follow, because destroying a
        // joinable thread ends the program.
        thread_.join();
    }

    httplib::Client Client() const {
        httplib::Client client("127.0.0.1", port_);
        client.set_read_timeout(30, 0);
        return client;
    }

private:
    httplib::Server server_;
    int port_ = 0;
    std::thread thread_;
};

} // namespace tumbra::backend::testing
