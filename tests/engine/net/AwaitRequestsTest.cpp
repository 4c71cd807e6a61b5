// A headless frame waits for the answers of the requests in flight: the wait ends as soon as they
// are in, gives up at its limit while one is out, and never waits for an event stream.
#include "LoopbackServer.h"
#include "NetWorld.h"

#include "engine/net/HttpClient.h"
#include "engine/net/HttpRequest.h"
#include "engine/net/HttpStream.h"

#include <gtest/gtest.h>

namespace engine {
namespace {

class AwaitRequestsTest : public test::NetWorldTest {
protected:
    void SetUp() override {
        server_.Routes().Get("/answer", [](const httplib::Request&, httplib::Response& res) {
            res.set_content("yes", "text/plain");
        });
        server_.Start();
    }
    test::LoopbackServer server_;
    test::SilentListener silent_;
};

TEST_F(AwaitRequestsTest, EndsWithTheAnswersAndGivesUpOnASilentServerButNotForAStream) {
    HttpClient& client = HttpClient::Instance();
    EXPECT_TRUE(client.AwaitRequests(0)) << "nothing in flight";

    auto answered = HttpRequest::Get(server_.Url("/answer"));
    answered->Send();
    EXPECT_TRUE(client.AwaitRequests(30));
    EXPECT_TRUE(answered->IsDone());
    EXPECT_EQ(answered->Body(), "yes");

    auto stream = HttpStream::Create(silent_.Url("/events"));
    stream->Open();
    EXPECT_TRUE(client.AwaitRequests(0.05)) << "a stream is no request to wait for";

    auto unanswered = HttpRequest::Get(silent_.Url("/never"));
    unanswered->Send();
    EXPECT_FALSE(client.AwaitRequests(0.05));
    EXPECT_FALSE(unanswered->IsDone());
    unanswered->Abort();
    EXPECT_TRUE(client.AwaitRequests(30)) << "an aborted request is done";
}

} // namespace
} // namespace engine
