// Name lookups that never come back (a dead DNS server) must cost a request its own timeout and
// nothing more: the worker goes on serving the other requests and a shutdown does not wait.
#include "LoopbackServer.h"

#include "engine/net/HttpClient.h"
#include "engine/net/HttpRequest.h"

#include <atomic>
#include <condition_variable>
#include <cstring>
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <mutex>
#include <netdb.h>

namespace {

constexpr const char* kStalledHost = "stalled-dns.test";

struct StalledDns {
    std::mutex mutex;
    std::condition_variable released;
    bool release = false;
    std::atomic<int> entered{0};
    std::atomic<int> inside{0};
};

StalledDns& Dns() {
    static StalledDns dns;
    return dns;
}

} // namespace

// Takes the place of the C library's lookup for this test program; every other name goes on to it.
extern "C" int getaddrinfo(const char* name, const char* service, const addrinfo* hints, addrinfo** result) {
    if (name && std::strcmp(name, kStalledHost) == 0) {
        auto& dns = Dns();
        ++dns.inside;
        ++dns.entered;
        std::unique_lock lock(dns.mutex);
        dns.released.wait_for(lock, std::chrono::seconds(8), [&] { return dns.release; });
        --dns.inside;
        return EAI_AGAIN;
    }
    using Lookup = int (*)(const char*, const char*, const addrinfo*, addrinfo**);
    static const auto next = reinterpret_cast<Lookup>(dlsym(RTLD_NEXT, "getaddrinfo"));
    return next(name, service, hints, result);
}

namespace engine {
namespace {

using test::WaitUntil;

TEST(HttpClientDns, StalledLookupBlocksNeitherOtherRequestsNorShutdown) {
    test::LoopbackServer server;
    server.Routes().Get(
        "/ok", [](const httplib::Request&, httplib::Response& res) { res.set_content("ok", "text/plain"); });
    server.Start();
    auto& dns = Dns();
    {
        std::lock_guard lock(dns.mutex);
        dns.release = false;
        dns.entered = 0;
    }
    {
        HttpClient client;
        auto stalled = HttpRequest::Get(std::string("http://") + kStalledHost + "/");
        stalled->SetTimeout(0.3);
        stalled->Send(client);
        ASSERT_TRUE(WaitUntil([&] { return dns.entered.load() >= 1; }));
        auto ok = HttpRequest::Get(server.Url("/ok"));
        ok->Send(client);
        // Far less than the lookup hangs: the timeout ends the request, not the lookup's return.
        EXPECT_TRUE(WaitUntil([&] { return ok->IsDone() && stalled->IsDone(); }, std::chrono::seconds(4)));
        EXPECT_EQ(ok->Body(), "ok");
        EXPECT_EQ(stalled->Result(), HttpResponse::Result::ConnectionError);

        auto pending = HttpRequest::Get(std::string("http://") + kStalledHost + "/pending");
        pending->SetTimeout(60);
        pending->Send(client);
        ASSERT_TRUE(WaitUntil([&] { return dns.entered.load() >= 2; }));
        // The client goes away with the lookup still hanging.
    }
    const bool shutdownWaited = dns.inside.load() == 0;
    {
        std::lock_guard lock(dns.mutex);
        dns.release = true;
    }
    dns.released.notify_all();
    EXPECT_FALSE(shutdownWaited) << "the client's shutdown waited for a name lookup";
    // The detached lookups finish and clean up after themselves before the program ends.
    EXPECT_TRUE(WaitUntil([&] { return dns.inside.load() == 0; }));
}

} // namespace
} // namespace engine
