// What one client may hold of the server: its requests are refused on their header, before a
// byte of the body is read; its bytes in flight, connections and listeners are held to its share,
// and a client at another address is served meanwhile.
#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "RawClient.h"
#include "TestServer.h"

namespace tumbra::backend::test {
namespace {

using namespace std::chrono_literals;

std::string Head(const std::string& method, const std::string& target, size_t contentLength,
                 const std::string& more = {}) {
    return method + " " + target +
           " HTTP/1.1\r\nHost: x\r\nContent-Type: application/json\r\nContent-Length: " +
           std::to_string(contentLength) + "\r\n" + more + "\r\n";
}

const std::string kGetTime = "GET /time HTTP/1.1\r\nHost: x\r\n\r\n";

// The status a fresh client at `from` gets for GET /time, trying again while its address is
// still at its share (the server notices a hang-up on its own time).
int TimeStatusFrom(int port, const char* from, int wanted = 200) {
    int status = 0;
    for (int attempt = 0; attempt < 100 && status != wanted; ++attempt) {
        RawClient client(port, from);
        client.Send(kGetTime);
        status = StatusOf(client.Read(2s, "\r\n\r\n"));
    }
    return status;
}

TEST(BudgetTest, AWriteIsRefusedOnItsHeaderWithoutItsBodyBeingRead) {
    TestServer server([](Settings& settings) {
        settings.maxBodyBytes = 2u << 20;
        settings.quotas.writeBytes = 65536;
        settings.rateLimits.writesPerAccount = {1, 1};
    });
    Account guest = server.SignUp(), other = server.SignUp();
    ASSERT_EQ(
        server.Send("PUT", Target("/users/" + guest.uid + "/a.json", "User0", guest.idToken), "1").status,
        200);
    struct Case {
        const char* what;
        std::string head;
        int status;
    };
    const Case cases[] = {
        {"a body past the write limit, no account", Head("PUT", Target("/a.json", "Common"), 1u << 20), 413},
        {"a forged token", Head("PUT", Target("/a.json", "Common", guest.idToken + "x"), 100), 401},
        {"a guest past its write rate",
         Head("PUT", Target("/users/" + guest.uid + "/b.json", "User0", guest.idToken), 100), 429},
        {"a guest's body past the write limit",
         Head("PATCH", Target("/users/" + other.uid + ".json", "User0", other.idToken), 70000), 413},
    };
    for (const Case& c : cases) {
        RawClient client(server.Port());
        client.Send(c.head);
        // The body never comes: the answer is the header's.
        const std::string answer = client.Read(5s, "\r\n\r\n");
        EXPECT_EQ(StatusOf(answer), c.status) << c.what << "\n" << answer;
    }
    // The operator's writes are not held to a client's write limit.
    RawClient operatorClient(server.Port());
    operatorClient.Send(
        Head("PUT", Target("/big.json", "Common", kOperatorToken), 70000, "Expect: 100-continue\r\n"));
    EXPECT_EQ(StatusOf(operatorClient.Read(5s, "\r\n\r\n")), 100);
}

TEST(BudgetTest, ABodyBeingReadDrawsOnItsAddressesShareAndOnTheServers) {
    struct Case {
        size_t addressBytes, serverBytes;
        const char* secondFrom;
        int secondStatus;
    };
    // The first client's 60 kB body is under way; a second one of the same size comes.
    const Case cases[] = {
        {65536, 1u << 20, "127.0.0.1", 429}, // the address has its share
        {65536, 1u << 20, "127.0.0.2", 100}, // another address has its own
        {65536, 65536, "127.0.0.2", 503},    // the server as a whole is full
        {1u << 20, 1u << 20, "127.0.0.1", 100},
    };
    for (const Case& c : cases) {
        TestServer server([&](Settings& settings) {
            settings.addressBytesInFlight = c.addressBytes;
            settings.memoryBudgetBytes = c.serverBytes;
        });
        const std::string head =
            Head("PUT", Target("/big.json", "Common", kOperatorToken), 60000, "Expect: 100-continue\r\n");
        RawClient first(server.Port());
        first.Send(head);
        ASSERT_EQ(StatusOf(first.Read(5s, "\r\n\r\n")), 100);
        RawClient second(server.Port(), c.secondFrom);
        second.Send(head);
        EXPECT_EQ(StatusOf(second.Read(5s, "\r\n\r\n")), c.secondStatus)
            << c.secondFrom << " " << c.serverBytes;
        // The first body arrives and is stored; its bytes go back to the budget.
        first.Send('"' + std::string(59998, 'a') + '"');
        EXPECT_NE(first.Read(5s, "HTTP/1.1 200").find("HTTP/1.1 200"), std::string::npos);
        EXPECT_EQ(TimeStatusFrom(server.Port(), c.secondFrom), 200);
    }
}

TEST(BudgetTest, HeldHeadersAreCutAtTheirAddressesShare) {
    TestServer server([](Settings& settings) {
        settings.addressBytesInFlight = 65536;
        settings.maxHeaderBytes = 32 * 1024;
    });
    // Each holds about 30 kB of a header it never ends; three fit in the address's share.
    std::vector<std::unique_ptr<RawClient>> holders;
    for (int i = 0; i < 6; ++i) {
        holders.push_back(std::make_unique<RawClient>(server.Port()));
        holders.back()->Send("GET /time HTTP/1.1\r\nHost: x\r\nX-Pad: " + std::string(30000, 'a'));
    }
    int refused = 0;
    for (int round = 0; round < 50 && refused < 3; ++round) {
        refused = 0;
        for (auto& holder : holders)
            refused += StatusOf(holder->Read(20ms, "\r\n\r\n")) == 429 ? 1 : 0;
    }
    EXPECT_EQ(refused, 3);
    EXPECT_EQ(TimeStatusFrom(server.Port(), "127.0.0.2"), 200);
    holders.clear();
    EXPECT_EQ(TimeStatusFrom(server.Port(), "127.0.0.1"), 200);
}

TEST(BudgetTest, OneAddressTakesOnlyItsShareOfTheConnections) {
    TestServer server([](Settings& settings) { settings.maxConnectionsPerAddress = 3; });
    std::vector<std::unique_ptr<RawClient>> held;
    for (int i = 0; i < 3; ++i) {
        held.push_back(std::make_unique<RawClient>(server.Port()));
        held.back()->Send(kGetTime);
        ASSERT_EQ(StatusOf(held.back()->Read(5s, "\r\n\r\n")), 200);
    }
    RawClient fourth(server.Port());
    fourth.Send(kGetTime);
    fourth.Read(5s, "\r\n\r\n");
    EXPECT_TRUE(fourth.Closed());
    EXPECT_EQ(StatusOf(fourth.Read(0ms)), 0);
    EXPECT_EQ(TimeStatusFrom(server.Port(), "127.0.0.2"), 200);
    held.pop_back();
    EXPECT_EQ(TimeStatusFrom(server.Port(), "127.0.0.1"), 200);
}

TEST(BudgetTest, ListenersAreHeldToTheirAccountsAndAddressesShare) {
    TestServer server([](Settings& settings) {
        settings.maxStreams = 100;
        settings.maxStreamsPerAccount = 2;
        settings.maxStreamsPerAddress = 3;
    });
    Account a = server.SignUp(), b = server.SignUp();
    struct Case {
        const Account* who;
        const char* from;
        const char* ns;
        int status;
    };
    const Case cases[] = {
        {&a, "127.0.0.1", "Ranking", 200}, {&a, "127.0.0.1", "TestRanking", 200},
        {&a, "127.0.0.2", "Ranking", 429}, // the account has its share, on any instance, from anywhere
        {&b, "127.0.0.1", "Ranking", 200}, {&b, "127.0.0.1", "Ranking", 429}, // the address has its share
        {&b, "127.0.0.2", "Ranking", 200},
    };
    std::vector<std::unique_ptr<RawClient>> listeners;
    for (const Case& c : cases) {
        listeners.push_back(std::make_unique<RawClient>(server.Port(), c.from));
        listeners.back()->Send(StreamRequest(Target("/ranking.json", c.ns, c.who->idToken)));
        EXPECT_EQ(StatusOf(listeners.back()->Read(5s, "\r\n\r\n")), c.status)
            << (c.who == &a ? "a" : "b") << " from " << c.from << " on " << c.ns;
    }
}

TEST(BudgetTest, TheServerWideQuotaCoversEveryInstanceTogether) {
    TestServer server([](Settings& settings) {
        settings.quotas.userBytes = 4096;
        settings.quotas.totalBytes = 6000;
    });
    Account guest = server.SignUp();
    const std::string blob = '"' + std::string(2500, 'z') + '"';
    // Each write is within the record's and the instance's quota; the third is beyond all together.
    const std::pair<const char*, int> writes[] = {{"User0", 200}, {"User1", 200}, {"User2", 507}};
    for (const auto& [ns, status] : writes)
        EXPECT_EQ(
            server.Send("PUT", Target("/users/" + guest.uid + "/blob.json", ns, guest.idToken), blob).status,
            status)
            << ns;
    // Cutting back is always allowed, and makes room again.
    EXPECT_EQ(server.Send("DELETE", Target("/users/" + guest.uid + ".json", "User0", guest.idToken)).status,
              200);
    EXPECT_EQ(
        server.Send("PUT", Target("/users/" + guest.uid + "/blob.json", "User2", guest.idToken), blob).status,
        200);
}

// A quota bounds what the data costs in memory, not only its text: sixty one-byte leaves, or
// a chain of single keys, cost the server far more than their few characters.
TEST(BudgetTest, AQuotaCountsWhatEachLeafAndEachObjectCostsBesideItsText) {
    TestServer server([](Settings& settings) { settings.quotas.userBytes = 4000; });
    Account guest = server.SignUp();
    nlohmann::json many = nlohmann::json::object();
    for (int i = 0; i < 60; ++i)
        many["k" + std::to_string(i)] = 1;
    std::string deep;
    for (int level = 0; level < 28; ++level)
        deep += "/a";
    struct Case {
        std::string method, path, body;
        int status;
    };
    // Each refused write holds far fewer bytes of text than the quota.
    const std::vector<Case> cases = {
        {"PATCH", "", many.dump(), 413},
        {"PUT", deep, "1", 413},
        {"PUT", "/name", R"("a player's name")", 200},
        {"PUT", "/best", "12345", 200},
        {"PUT", "/settings/sound", "true", 200},
    };
    for (const Case& c : cases) {
        Reply reply = server.Send(
            c.method, Target("/users/" + guest.uid + c.path + ".json", "User0", guest.idToken), c.body);
        EXPECT_EQ(reply.status, c.status) << c.method << " " << c.path << " (" << c.body.size() << " bytes)";
    }
}

} // namespace
} // namespace tumbra::backend::test
