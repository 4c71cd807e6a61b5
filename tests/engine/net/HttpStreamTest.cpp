/*
 * Runs HttpStream against a server that sends events in awkward chunks, one that never stops, ones
 * that refuse, and peers that stay silent. A test opens a stream and polls it: Poll appends the
 * events that have arrived to the caller's vector and returns how many, while IsOpen turning false
 * marks the end. Error then tells the endings apart, being empty after a clean end by the server
 * or the caller's own Close and holding the reason otherwise.
 */
#include "LoopbackServer.h"
#include "NetWorld.h"

#include "engine/net/HttpClient.h"
#include "engine/net/HttpStream.h"

#include <atomic>
#include <gtest/gtest.h>
#include <limits>

namespace engine {
namespace {

using test::WaitUntil;

// The pieces cut events, lines and a CR LF pair apart; the pauses make them separate chunks.
const std::vector<std::string> kPieces = {
    "event: put\ndata: {\"path\":\"/\",",
    "\"data\":1}\n\n: keep-alive comment\n\nevent: patch\r",
    "\ndata: line1\r\ndata: line2\r\n\r\n",
    "id: 9\ndata: last\n\nevent: unfinished\ndata: never dispatched\n",
};

class HttpStreamTest : public test::NetWorldTest {
protected:
    void SetUp() override {
        auto& routes = server_.Routes();
        routes.Get("/events", [](const httplib::Request& req, httplib::Response& res) {
            // A client that does not ask for an event stream gets 406, so the delivery test checks
            // the Accept header as well.
            if (req.get_header_value("Accept") != "text/event-stream") {
                res.status = 406;
                return;
            }
            res.set_chunked_content_provider("text/event-stream", [](size_t, httplib::DataSink& sink) {
                for (const auto& piece : kPieces) {
                    // A write fails once the client is gone; returning false gives up the
                    // response.
                    if (!sink.write(piece.data(), piece.size())) return false;
                    std::this_thread::sleep_for(std::chrono::milliseconds(20));
                }
                // Ends the chunked body properly, which lets the client tell a finished stream
                // from a broken connection.
                sink.done();
                return true;
            });
        });
        routes.Get("/endless", [this](const httplib::Request&, httplib::Response& res) {
            res.set_chunked_content_provider("text/event-stream", [this](size_t, httplib::DataSink& sink) {
                const std::string first = "data: hello\n\n";
                if (!sink.write(first.data(), first.size())) return false;
                // Keep-alive comments until the client goes away or the test ends.
                const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
                // Three ways out: the test's end sets the flag, the deadline passes, or a write
                // fails because the client has closed.
                while (!stopping_ && std::chrono::steady_clock::now() < deadline) {
                    if (!sink.write(":\n", 2)) return false;
                    std::this_thread::sleep_for(std::chrono::milliseconds(10));
                }
                sink.done();
                return true;
            });
        });
        routes.Get("/denied", [](const httplib::Request&, httplib::Response& res) {
            res.status = 401;
            res.set_content("{\"error\":\"Permission denied\"}", "application/json");
        });
        routes.Get("/json", [](const httplib::Request&, httplib::Response& res) {
            res.set_content("{\"not\":\"a stream\"}", "application/json");
        });
        server_.Start();
    }

    // Runs before server_ is destroyed. That destructor joins the server's thread, so a handler
    // still looping in /endless has to be told to leave first.
    void TearDown() override { stopping_ = true; }

    // Declared before server_ and so destroyed after it: a handler may read the flag until the
    // server has stopped.
    std::atomic<bool> stopping_{false};
    test::LoopbackServer server_;
};

TEST_F(HttpStreamTest, DeliversEventsSplitAcrossChunks) {
    auto stream = HttpStream::Create(server_.Url("/events"));
    stream->Open();
    std::vector<SseEvent> events;
    bool connected = false;
    ASSERT_TRUE(WaitUntil([&] {
        // Remembered over the rounds, because the stream may no longer count as connected once it
        // has ended.
        connected = connected || stream->IsConnected();
        stream->Poll(events);
        return !stream->IsOpen();
    }));
    // Events can arrive between the last Poll and the IsOpen check that ended the loop; this picks
    // them up.
    stream->Poll(events);
    // The first event is joined from two pieces and the second spans the cut CR LF. The comment
    // block yields nothing, and "unfinished" is missing because no blank line ever closed it.
    const std::vector<SseEvent> expected = {
        {"put", "{\"path\":\"/\",\"data\":1}", ""},
        {"patch", "line1\nline2", ""},
        {"message", "last", "9"},
    };
    EXPECT_EQ(events, expected);
    EXPECT_TRUE(connected);
    EXPECT_EQ(stream->Status(), 200);
    EXPECT_EQ(stream->Error(), "") << "a clean end by the server is no failure";
}

TEST_F(HttpStreamTest, CloseEndsAnOpenStream) {
    auto stream = HttpStream::Create(server_.Url("/endless"));
    stream->Open();
    std::vector<SseEvent> events;
    // Leaves on an ended stream too, so a failure shows in the next check instead of after the
    // full wait.
    ASSERT_TRUE(WaitUntil([&] { return stream->Poll(events) > 0 || !stream->IsOpen(); }));
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].data, "hello");
    EXPECT_TRUE(stream->IsConnected());
    // Takes effect before it returns, and an end by the caller's own hand leaves no error.
    stream->Close();
    EXPECT_FALSE(stream->IsOpen());
    EXPECT_FALSE(stream->IsConnected());
    EXPECT_EQ(stream->Error(), "");
}

// /json answers 200, so a good status is not enough without the right content type. /nowhere has
// no route, and httplib answers 404 by itself.
TEST_F(HttpStreamTest, RefusedOrWrongAnswersEndWithTheirReason) {
    struct Case {
        std::string path;
        std::vector<std::string> inError;
    };
    for (const Case& c : {Case{"/denied", {"401", "Permission denied"}},
                          Case{"/json", {"not an event stream"}}, Case{"/nowhere", {"404"}}}) {
        SCOPED_TRACE(c.path);
        auto stream = HttpStream::Create(server_.Url(c.path));
        stream->Open();
        ASSERT_TRUE(WaitUntil([&] { return !stream->IsOpen(); }));
        std::vector<SseEvent> events;
        EXPECT_EQ(stream->Poll(events), 0u);
        EXPECT_FALSE(stream->IsConnected());
        for (const auto& part : c.inError)
            EXPECT_NE(stream->Error().find(part), std::string::npos) << stream->Error();
    }
}

using HttpStreamFailure = test::NetWorldTest;

TEST_F(HttpStreamFailure, UnreachableOrMalformedEndsWithAnError) {
    auto refused = HttpStream::Create("http://127.0.0.1:" + std::to_string(test::ClosedPort()) + "/");
    refused->Open();
    ASSERT_TRUE(WaitUntil([&] { return !refused->IsOpen(); }));
    EXPECT_FALSE(refused->Error().empty());

    // Unlike the refused connection, a malformed URL ends the stream within Open, so nothing is
    // waited for.
    auto malformed = HttpStream::Create("no url at all");
    malformed->Open();
    EXPECT_FALSE(malformed->IsOpen());
    EXPECT_NE(malformed->Error().find("Malformed URL"), std::string::npos) << malformed->Error();
}

// The connection succeeds but no byte ever comes, so the idle limit has to count from before the
// first data.
TEST_F(HttpStreamFailure, SilentPeerEndsAtTheIdleTimeout) {
    test::SilentListener silent;
    auto stream = HttpStream::Create(silent.Url("/"));
    stream->SetIdleTimeout(1);
    stream->Open();
    ASSERT_TRUE(WaitUntil([&] { return !stream->IsOpen(); }));
    EXPECT_FALSE(stream->Error().empty());
}

TEST_F(HttpStreamFailure, UnboundedIdleTimeoutNeverEndsAQuietStream) {
    test::SilentListener silent;
    auto stream = HttpStream::Create(silent.Url("/"));
    // Infinity stands for no limit. It needs handling of its own, since converting it to an
    // integer is undefined in C++.
    stream->SetIdleTimeout(std::numeric_limits<double>::infinity());
    stream->Open();
    // Past the shortest idle limit the client can set.
    EXPECT_FALSE(WaitUntil([&] { return !stream->IsOpen(); }, std::chrono::seconds(2))) << stream->Error();
}

// The stream object outlives its client and must stay readable: closed, with the reason in Error.
TEST_F(HttpStreamFailure, ClientShutdownEndsOpenStreams) {
    test::SilentListener silent;
    auto stream = HttpStream::Create(silent.Url("/"));
    {
        HttpClient client;
        stream->Open(client);
        EXPECT_TRUE(stream->IsOpen());
    }
    EXPECT_FALSE(stream->IsOpen());
    EXPECT_NE(stream->Error().find("shut down"), std::string::npos) << stream->Error();
}

} // namespace
} // namespace engine
