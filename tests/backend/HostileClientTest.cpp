// Clients that attack the HTTP layer instead of using it: bodies nested a million deep, endless
// headers, connections that trickle their header byte by byte, listeners that take every slot,
// and requests framed two ways at once. Each must cost little and leave other clients served.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "RawClient.h"
#include "TestServer.h"

namespace tumbra::backend::test {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

std::string Put(const std::string& target, const std::string& framing, const std::string& body) {
    return "PUT " + target + " HTTP/1.1\r\nHost: x\r\n" + framing + "\r\n" + body;
}

TEST(HostileClientTest, DeeplyNestedBodiesAreRefusedOnEveryRoute) {
    TestServer server([](Settings& settings) { settings.maxBodyBytes = 1u << 20; });
    const std::string nested(1024 * 1024 - 16, '[');
    const std::string key = server.Get().Auth().Settings().apiKey;
    // Sign-in bodies have a limit of their own, far below a mebibyte.
    const std::pair<std::string, std::string> cases[] = {
        {"/analytics/v1/batch", nested},
        {Target("/deep.json", "Common", kOperatorToken), nested},
        {"/v1/accounts:signUp?key=" + key, nested.substr(0, 60000)},
    };
    for (const auto& [target, body] : cases) {
        Reply reply = server.Send("POST", target, body);
        EXPECT_EQ(reply.status, 400) << target;
        EXPECT_FALSE(reply.body.empty()) << target;
    }
    EXPECT_EQ(server.Send("GET", "/time").status, 200);
}

TEST(HostileClientTest, EndlessHeadersAreCutAtTheirLimits) {
    TestServer server;
    {
        // Millions of small header fields: the server answers 431 and stops reading long before.
        RawClient client(server.Port());
        client.Send("GET /time HTTP/1.1\r\nHost: x\r\n");
        std::string fields;
        for (int i = 0; i < 10000; ++i)
            fields += "X-A: b\r\n";
        size_t sent = 0;
        while (sent < 200u * 1024 * 1024 && client.Send(fields))
            sent += fields.size();
        // What the kernel's socket buffers take in is all that gets through.
        EXPECT_LT(sent, 16u * 1024 * 1024);
        EXPECT_EQ(StatusOf(client.Read()), 431);
    }
    {
        // Few bytes, too many fields.
        RawClient client(server.Port());
        std::string request = "GET /time HTTP/1.1\r\nHost: x\r\n";
        for (int i = 0; i < 101; ++i)
            request += "X-" + std::to_string(i) + ": 1\r\n";
        client.Send(request + "\r\n");
        EXPECT_EQ(StatusOf(client.Read()), 431);
    }
    EXPECT_EQ(server.Send("GET", "/time").status, 200);
}

TEST(HostileClientTest, TricklingConnectionsStarveNoOneAndAreCutAtTheHeaderDeadline) {
    TestServer server([](Settings& settings) { settings.headerTimeoutSeconds = 1; });
    std::vector<std::unique_ptr<RawClient>> slow;
    for (int i = 0; i < 64; ++i) {
        slow.push_back(std::make_unique<RawClient>(server.Port()));
        slow.back()->Send("GET /time HTTP/1.1\r\n");
    }
    auto started = Clock::now();
    EXPECT_EQ(server.Send("GET", "/time").status, 200);
    EXPECT_LT(Clock::now() - started, 500ms) << "a probe is answered beside the trickling connections";

    // One byte each at a time, as a slow-header attack sends them, until the server cuts them.
    const auto deadline = started + 5s;
    size_t cut = 0;
    while (cut < slow.size() && Clock::now() < deadline) {
        cut = 0;
        for (auto& client : slow) {
            if (!client->Closed()) client->Send("X");
            client->Read(1ms);
            cut += client->Closed() ? 1 : 0;
        }
        if (Clock::now() - started < 500ms) {
            EXPECT_EQ(cut, 0u) << "cut before the deadline";
        }
        // The attack's own pace; the deadline is the server's.
        std::this_thread::sleep_for(50ms);
    }
    EXPECT_EQ(cut, slow.size());
    EXPECT_LT(Clock::now() - started, 3s);
    EXPECT_EQ(server.Send("GET", "/time").status, 200);
}

TEST(HostileClientTest, ClientsWithoutATokenCannotTakeTheSignedInPlayersSlots) {
    TestServer server([](Settings& settings) {
        settings.maxStreams = 4;
        settings.anonymousStreamShare = 0.5;
    });
    Account player = server.SignUp();
    std::vector<std::unique_ptr<RawClient>> anonymous;
    for (int i = 0; i < 3; ++i) {
        anonymous.push_back(std::make_unique<RawClient>(server.Port()));
        anonymous.back()->Send(StreamRequest(Target("/.json", "Common")));
        EXPECT_EQ(StatusOf(anonymous.back()->Read(5s, "\r\n\r\n")), i < 2 ? 200 : 429) << i;
    }
    std::vector<std::unique_ptr<RawClient>> signedIn;
    for (int i = 0; i < 3; ++i) {
        signedIn.push_back(std::make_unique<RawClient>(server.Port()));
        signedIn.back()->Send(StreamRequest(Target("/.json", "Common", player.idToken)));
        EXPECT_EQ(StatusOf(signedIn.back()->Read(5s, "\r\n\r\n")), i < 2 ? 200 : 429) << i;
    }
    // Another instance has caps of its own.
    RawClient elsewhere(server.Port());
    elsewhere.Send(StreamRequest(Target("/ranking.json", "Ranking", player.idToken)));
    EXPECT_EQ(StatusOf(elsewhere.Read(5s, "\r\n\r\n")), 200);
}

TEST(HostileClientTest, AClosedStreamFreesItsSlotAtOnce) {
    TestServer server([](Settings& settings) {
        settings.maxStreams = 1;
        settings.anonymousStreamShare = 1;
        settings.streamKeepAliveSeconds = 30;
    });
    auto first = std::make_unique<RawClient>(server.Port());
    first->Send(StreamRequest(Target("/.json", "Common")));
    ASSERT_NE(first->Read(5s, "event: put").find("event: put"), std::string::npos);
    first.reset();
    // The slot comes free as soon as the server sees the hang-up, long before any keep-alive.
    auto started = Clock::now();
    int status = 0;
    while (status != 200 && Clock::now() - started < 3s) {
        RawClient next(server.Port());
        next.Send(StreamRequest(Target("/.json", "Common")));
        status = StatusOf(next.Read(5s, "\r\n\r\n"));
    }
    EXPECT_EQ(status, 200);
    EXPECT_LT(Clock::now() - started, 1s);
}

TEST(HostileClientTest, RequestsFramedTwoWaysAreRefused) {
    TestServer server;
    const std::string target = Target("/smuggled.json", "Common", kOperatorToken);
    const std::string next = "GET /time HTTP/1.1\r\nHost: x\r\n\r\n";
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"Content-Length: 1\r\nContent-Length: 1\r\n", "1"},
        {"Content-Length: 1, 1\r\n", "1"},
        {"Content-Length: 1\r\nContent-Length: 40\r\n", "1"},
        {"Content-Length: 1\r\nTransfer-Encoding: chunked\r\n", "1\r\n1\r\n0\r\n\r\n"},
        {"Transfer-Encoding: chunked\r\nContent-Length: 1\r\n", "1\r\n1\r\n0\r\n\r\n"},
        {"Transfer-Encoding: gzip, chunked\r\n", "1\r\n1\r\n0\r\n\r\n"},
        {"Transfer-Encoding: chunked\r\nTransfer-Encoding: chunked\r\n", "1\r\n1\r\n0\r\n\r\n"},
    };
    for (const auto& [framing, body] : cases) {
        RawClient client(server.Port());
        client.Send(Put(target, framing, body) + next);
        std::string answer = client.Read();
        EXPECT_EQ(StatusOf(answer), 400) << framing;
        EXPECT_TRUE(client.Closed()) << framing;
        EXPECT_EQ(answer.find("HTTP/1.1", 1), std::string::npos) << "nothing after the refusal: " << framing;
    }
    EXPECT_EQ(server.Send("GET", target).body, "null");

    // A body larger than the limit is refused as it arrives, chunk by chunk.
    RawClient chunked(server.Port());
    chunked.Send(Put(target, "Transfer-Encoding: chunked\r\n", ""));
    std::string chunk = "1000\r\n" + std::string(0x1000, '1') + "\r\n";
    size_t sent = 0;
    while (sent < 64u * 1024 * 1024 && chunked.Send(chunk))
        sent += 0x1000;
    EXPECT_EQ(StatusOf(chunked.Read()), 413);
    EXPECT_LT(sent, 16u * 1024 * 1024);
}

TEST(HostileClientTest, KeepAliveAndPipeliningAnswerInOrder) {
    TestServer server;
    const std::string target = Target("/piped.json", "Common", kOperatorToken);
    RawClient client(server.Port());
    client.Send(Put(target, "Content-Length: 1\r\n", "7") + "GET " + target + " HTTP/1.1\r\nHost: x\r\n\r\n" +
                "GET /nowhere HTTP/1.1\r\nHost: x\r\n\r\n");
    std::string answers = client.Read(5s, "Not found");
    size_t second = answers.find("HTTP/1.1", 1);
    ASSERT_NE(second, std::string::npos) << answers;
    size_t third = answers.find("HTTP/1.1", second + 1);
    ASSERT_NE(third, std::string::npos) << answers;
    EXPECT_EQ(StatusOf(answers), 200);
    EXPECT_EQ(StatusOf(answers.substr(second)), 200);
    EXPECT_NE(answers.substr(second, third - second).find("\r\n\r\n7"), std::string::npos) << answers;
    EXPECT_EQ(StatusOf(answers.substr(third)), 404);
    EXPECT_FALSE(client.Closed());

    // A declared body beyond the limit is refused before the client sends it.
    RawClient waiting(server.Port());
    waiting.Send("PUT " + target +
                 " HTTP/1.1\r\nHost: x\r\nContent-Length: 99999999\r\nExpect: 100-continue\r\n\r\n");
    EXPECT_EQ(StatusOf(waiting.Read()), 413);
}

} // namespace
} // namespace tumbra::backend::test
