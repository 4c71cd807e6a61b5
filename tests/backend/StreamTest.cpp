// Listeners over server-sent events: the first put, the put and patch events of later writes,
// keep-alives, and the ends of a stream.
#include <condition_variable>
#include <mutex>
#include <thread>

#include <gtest/gtest.h>

#include "TestServer.h"

namespace tumbra::backend::test {
namespace {

using nlohmann::json;
using namespace std::chrono_literals;

// One event-stream connection read on its own thread.
class Listener {
public:
    // Get blocks for as long as the stream stays open, so the request runs on its own thread and
    // the constructor returns at once. A test has to wait with WaitFor or Status before it can
    // rely on the connection being up.
    Listener(int port, const std::string& target) {
        thread_ = std::thread([this, port, target] {
            httplib::Client client("127.0.0.1", port);
            client.set_read_timeout(30, 0);
            auto result = client.Get(
                target, {{"Accept", "text/event-stream"}},
                [this](const httplib::Response& response) {
                    // This callback runs when the headers arrive, before any of the body, so
                    // Status() can answer while the stream is still open.
                    std::lock_guard lock(mutex_);
                    status_ = response.status;
                    changed_.notify_all();
                    return true;
                },
                [this](const char* data, size_t size) {
                    std::lock_guard lock(mutex_);
                    // An event may arrive split over several chunks, so the chunks are joined and
                    // searches run over the joined text.
                    text_.append(data, size);
                    changed_.notify_all();
                    // Returning false cancels the request. The flag is read only when data
                    // arrives, so a quiet stream notices a stop at its next keep-alive, which the
                    // test settings send every second.
                    return !stop_;
                });
            std::lock_guard lock(mutex_);
            // A cancelled or broken request gives no result, and then the status seen with the
            // headers stays. The body is taken only if the receiver got nothing, so streamed text
            // is not overwritten.
            if (result) {
                status_ = result->status;
                if (text_.empty()) text_ = result->body;
            }
            ended_ = true;
            changed_.notify_all();
        });
    }
    ~Listener() {
        {
            // The inner scope releases the mutex before the join. The thread needs that mutex to
            // append data and to set ended_, so joining with it held would deadlock.
            std::lock_guard lock(mutex_);
            stop_ = true;
        }
        thread_.join();
    }

    // Waits until the received text holds `needle`; returns the text so far.
    bool WaitFor(const std::string& needle, std::chrono::milliseconds timeout = 5s) {
        std::unique_lock lock(mutex_);
        // The search covers everything received since the start, so an event that came before the
        // call matches at once. To prove that a write was announced, its text has to differ from
        // the earlier events. False means the time ran out.
        return changed_.wait_for(lock, timeout, [&] { return text_.find(needle) != std::string::npos; });
    }
    bool WaitEnded(std::chrono::milliseconds timeout = 5s) {
        std::unique_lock lock(mutex_);
        return changed_.wait_for(lock, timeout, [&] { return ended_; });
    }
    int Status() {
        std::unique_lock lock(mutex_);
        // Waiting for ended_ as well keeps a failed connection from using up the whole five
        // seconds. The result is 0 if no response came.
        changed_.wait_for(lock, 5s, [&] { return status_ != 0 || ended_; });
        return status_;
    }
    std::string Text() {
        std::lock_guard lock(mutex_);
        return text_;
    }

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    std::string text_;
    int status_ = 0;
    bool stop_ = false;
    bool ended_ = false;
    std::thread thread_;
};

// Builds the exact bytes of one event, closed by its blank line: Event("keep-alive", "null") gives
// "event: keep-alive\ndata: null\n\n". The data is compared as text, so key order and spacing must
// match what the server prints.
std::string Event(const char* name, const char* data) {
    return std::string("event: ") + name + "\ndata: " + data + "\n\n";
}

TEST(StreamTest, ListenerSeesPutAndPatchEventsOfWritesAtAboveAndBelowIt) {
    TestServer server;
    auto op = [&](const char* method, const char* path, const char* body) {
        return server.Send(method, Target(path, "Common", kOperatorToken), body).status;
    };
    // Written before the listener connects, so the first put has to carry the existing value and
    // not null.
    op("PUT", "/game/start.json", "0");
    Listener listener(server.Port(), Target("/game.json", "Common"));
    ASSERT_TRUE(listener.WaitFor(Event("put", R"({"path":"/","data":{"start":0}})"))) << listener.Text();

    ASSERT_EQ(op("PUT", "/game/a.json", "1"), 200);
    EXPECT_TRUE(listener.WaitFor(Event("put", R"({"path":"/a","data":1})"))) << listener.Text();
    // The patch event repeats the keys as they were sent, so "c/d" stays one key here. The tree
    // itself stores it as d under c, which the next whole value shows.
    ASSERT_EQ(op("PATCH", "/game.json", R"({"b": 2, "c/d": 3})"), 200);
    EXPECT_TRUE(listener.WaitFor(Event("patch", R"({"path":"/","data":{"b":2,"c/d":3}})")))
        << listener.Text();
    ASSERT_EQ(op("PATCH", "/.json", R"({"game/e": 4, "elsewhere": 5})"), 200);
    // A multi-path update above the listener arrives as the listener's whole new value.
    EXPECT_TRUE(
        listener.WaitFor(Event("put", R"({"path":"/","data":{"a":1,"b":2,"c":{"d":3},"e":4,"start":0}})")))
        << listener.Text();
    ASSERT_EQ(op("PUT", "/.json", R"({"game": {"x": 1}})"), 200);
    EXPECT_TRUE(listener.WaitFor(Event("put", R"({"path":"/","data":{"x":1}})"))) << listener.Text();
    // There is no separate delete event: a removal arrives as a put of null at the removed path.
    ASSERT_EQ(op("DELETE", "/game/x.json", ""), 200);
    EXPECT_TRUE(listener.WaitFor(Event("put", R"({"path":"/x","data":null})"))) << listener.Text();
    // This path is a sibling of /game, so the listener may get keep-alives but nothing that names
    // the write.
    ASSERT_EQ(op("PUT", "/unrelated.json", "1"), 200);
    EXPECT_TRUE(listener.WaitFor(Event("keep-alive", "null"), 3s)) << listener.Text();
    EXPECT_EQ(listener.Text().find("unrelated"), std::string::npos);
}

TEST(StreamTest, ListenersNeedReadPermissionAndEndWhenTheirTokenExpires) {
    TestServer server;
    Account alice = server.SignUp();
    std::string own = "/users/" + alice.uid + ".json";
    // The same path is read twice, first without a token and then with its owner's, so the 401 is
    // due to the missing token and not to the path.
    Listener denied(server.Port(), Target(own, "User0"));
    EXPECT_EQ(denied.Status(), 401);

    Listener listener(server.Port(), Target(own, "User0", alice.idToken));
    ASSERT_TRUE(listener.WaitFor(Event("put", R"({"path":"/","data":null})"))) << listener.Text();
    // Two hours takes the sign-in clock past the token's expiry while the stream is open. The
    // server has to notice this by itself, as no write or request follows.
    server.AdvanceClock(std::chrono::hours(2));
    EXPECT_TRUE(listener.WaitFor("event: auth_revoked\n", 4s)) << listener.Text();
    EXPECT_TRUE(listener.WaitEnded());
}

TEST(StreamTest, ListenersBeyondTheCapAreTurnedAway) {
    TestServer server([](Settings& settings) {
        settings.maxStreams = 1;
        settings.anonymousStreamShare = 1;
    });
    Listener first(server.Port(), Target("/.json", "Common"));
    // The first event proves that the first stream holds the only place. Without this wait the two
    // connections would race for it.
    ASSERT_TRUE(first.WaitFor("event: put\n"));
    Listener second(server.Port(), Target("/.json", "Common"));
    EXPECT_EQ(second.Status(), 429);
    EXPECT_EQ(server.Send("PUT", Target("/x.json", "Common", kOperatorToken), "1").status, 200)
        << "requests still get a thread";
}

TEST(StreamTest, StoppingTheServerEndsOpenStreams) {
    // Held by pointer so that the server can be destroyed while the listener still exists.
    auto server = std::make_unique<TestServer>();
    Listener listener(server->Port(), Target("/.json", "Common"));
    ASSERT_TRUE(listener.WaitFor("event: put\n"));
    auto started = std::chrono::steady_clock::now();
    // Destroying the server calls Stop. The limit of eight seconds counts from before this call
    // and is well below the listener's read timeout of 30 seconds, so a stream that merely timed
    // out would fail the test.
    server.reset();
    EXPECT_TRUE(listener.WaitEnded());
    EXPECT_LT(std::chrono::steady_clock::now() - started, 8s);
}

} // namespace
} // namespace tumbra::backend::test
