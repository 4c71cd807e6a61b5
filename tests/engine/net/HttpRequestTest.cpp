/*
 * Drives HttpRequest end to end over real loopback sockets: an echo server for the good answers,
 * and silent, full and closed ports for the failures. The echo handler folds what arrived on the
 * wire into the reply body, so a test checks what was sent by reading what came back. Transfers
 * run on the client's worker, so a test sends, polls IsDone through WaitUntil and then reads the
 * outcome; where a request must end at once, IsDone is checked with no wait. The shutdown tests
 * build a client or a world in an inner scope and look at the requests after it is gone.
 */
#include "LoopbackServer.h"
#include "NetWorld.h"

#include "engine/log/Log.h"
#include "engine/net/HttpClient.h"
#include "engine/net/HttpRequest.h"
#include "engine/net/HttpUrl.h"

#include <algorithm>
#include <functional>
#include <gtest/gtest.h>

namespace engine {
namespace {

using Result = HttpResponse::Result;
using test::WaitUntil;

// Absent headers come out as empty text, so a plain GET with X-Test set to t1 gives "GET|t1|||".
// The last field stays empty unless a header value broke out into a header line of its own.
std::string Describe(const httplib::Request& req) {
    return req.method + "|" + req.get_header_value("X-Test") + "|" + req.get_header_value("Content-Type") +
           "|" + req.body + "|" + req.get_header_value("X-Injected");
}

class HttpRequestTest : public test::NetWorldTest {
protected:
    void SetUp() override {
        auto echo = [](const httplib::Request& req, httplib::Response& res) {
            res.set_header("X-Reply", "yes");
            res.set_content(Describe(req), "text/plain");
        };
        auto& routes = server_.Routes();
        routes.Get("/echo", echo);
        routes.Post("/echo", echo);
        routes.Put("/echo", echo);
        routes.Patch("/echo", echo);
        routes.Delete("/echo", echo);
        routes.Get("/missing", [](const httplib::Request&, httplib::Response& res) {
            res.status = 404;
            res.set_content("no such page", "text/plain");
        });
        // Answers with the number it was asked for, so a reply handed to the wrong request shows.
        routes.Get("/number", [](const httplib::Request& req, httplib::Response& res) {
            res.set_content("n=" + req.get_param_value("n"), "text/plain");
        });
        // The target is a bare path, which the client has to resolve against the first URL.
        routes.Get("/moved",
                   [](const httplib::Request&, httplib::Response& res) { res.set_redirect("/echo"); });
        server_.Start();
    }

    // On a timeout this records a failure and still returns the request, so the caller's checks
    // then run on an unfinished one. ASSERT is no option here: it needs a function that returns
    // void.
    static std::shared_ptr<HttpRequest> SendAndWait(std::shared_ptr<HttpRequest> request) {
        request->Send();
        EXPECT_TRUE(WaitUntil([&] { return request->IsDone(); })) << request->Url();
        return request;
    }

    // Destroyed before the base class's world_, so the server stops while the world's client still
    // exists.
    test::LoopbackServer server_;
};

// make takes the URL as an argument because the server's port is known only at run time. expected
// is the Describe text up to the body, without the bar before the X-Injected field.
struct VerbCase {
    const char* name;
    std::function<std::shared_ptr<HttpRequest>(const std::string& url)> make;
    std::string expected;
};

TEST_F(HttpRequestTest, EachVerbCarriesItsHeadersAndBody) {
    const std::vector<VerbCase> cases = {
        {"GET", [](const std::string& u) { return HttpRequest::Get(u); }, "GET|t1||"},
        {"POST", [](const std::string& u) { return HttpRequest::Post(u, "{\"a\":1}", "application/json"); },
         "POST|t1|application/json|{\"a\":1}"},
        {"PUT", [](const std::string& u) { return HttpRequest::Put(u, "42", "application/json"); },
         "PUT|t1|application/json|42"},
        {"PATCH", [](const std::string& u) { return HttpRequest::Patch(u, "{\"b\":2}", "application/json"); },
         "PATCH|t1|application/json|{\"b\":2}"},
        {"DELETE", [](const std::string& u) { return HttpRequest::Delete(u); }, "DELETE|t1||"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto request = c.make(server_.Url("/echo"));
        request->SetHeader("X-Test", "t1");
        SendAndWait(request);
        EXPECT_EQ(request->Result(), Result::Success) << request->Error();
        EXPECT_EQ(request->Status(), 200);
        // The added bar closes the body field and leaves X-Injected empty: PUT must read
        // "PUT|t1|application/json|42|".
        EXPECT_EQ(request->Body(), c.expected + "|");
        EXPECT_EQ(request->Error(), "");
        // The server sent X-Reply; both spellings must find it, since header names ignore case.
        EXPECT_EQ(request->Header("x-reply"), "yes");
        EXPECT_EQ(request->Header("X-Reply"), "yes");
    }
}

// A line break in a value would start a new header, and a name may not hold a space. Both headers
// are dropped whole rather than cleaned up: the echo shows X-Test empty too, not "a".
TEST_F(HttpRequestTest, HeaderThatWouldBreakTheRequestIsRefused) {
    // Set up before the first header, so that a warning is caught whichever step logs it.
    LogCapture log;
    auto request = HttpRequest::Get(server_.Url("/echo"));
    request->SetHeader("X-Test", "a\r\nX-Injected: 1").SetHeader("Bad Name", "v");
    SendAndWait(request);
    EXPECT_EQ(request->Body(), "GET||||");
    EXPECT_TRUE(log.Contains("X-Test", LogLevel::Warning));
    EXPECT_TRUE(log.Contains("Bad Name", LogLevel::Warning));
}

// A 404 is still a complete exchange: the result is ProtocolError, with status and body kept for
// the caller. ConnectionError is for requests that got no usable answer.
TEST_F(HttpRequestTest, ErrorStatusKeepsTheErrorPage) {
    auto request = SendAndWait(HttpRequest::Get(server_.Url("/missing")));
    EXPECT_EQ(request->Result(), Result::ProtocolError);
    EXPECT_EQ(request->Status(), 404);
    EXPECT_EQ(request->Body(), "no such page");
    EXPECT_NE(request->Error().find("404"), std::string::npos) << request->Error();
}

// All 24 requests are sent before the first wait, so they can overlap in the worker and the
// server.
TEST_F(HttpRequestTest, ConcurrentRequestsKeepTheirOwnAnswers) {
    std::vector<std::shared_ptr<HttpRequest>> requests;
    for (int i = 0; i < 24; ++i) {
        requests.push_back(HttpRequest::Get(server_.Url("/number?n=" + std::to_string(i))));
        requests.back()->Send();
    }
    // ASSERT, because the bodies below mean nothing while a request is still unfinished.
    ASSERT_TRUE(WaitUntil([&] {
        return std::all_of(requests.begin(), requests.end(), [](const auto& r) { return r->IsDone(); });
    }));
    for (int i = 0; i < 24; ++i)
        EXPECT_EQ(requests[i]->Body(), "n=" + std::to_string(i));
}

// The caller sees only the last hop: status 200 instead of the redirect's, and an echo that shows
// the method was still GET.
TEST_F(HttpRequestTest, FollowsRedirects) {
    auto request = SendAndWait(HttpRequest::Get(server_.Url("/moved")));
    EXPECT_EQ(request->Result(), Result::Success) << request->Error();
    EXPECT_EQ(request->Status(), 200);
    EXPECT_EQ(request->Body(), "GET||||");
}

// The silent peer keeps the request in flight, so the checks after Send cannot race with an
// answer. InProgress covers both a request not yet sent and one under way.
TEST_F(HttpRequestTest, NothingToReadBeforeTheRequestIsDone) {
    test::SilentListener silent;
    auto request = HttpRequest::Get(silent.Url("/"));
    EXPECT_FALSE(request->IsDone());
    EXPECT_EQ(request->Result(), Result::InProgress);
    request->Send();
    EXPECT_FALSE(request->IsDone());
    EXPECT_EQ(request->Result(), Result::InProgress);
    EXPECT_EQ(request->Body(), "");
}

using HttpRequestFailure = test::NetWorldTest;

TEST_F(HttpRequestFailure, RefusedConnectionIsAConnectionError) {
    auto request = HttpRequest::Get("http://127.0.0.1:" + std::to_string(test::ClosedPort()) + "/");
    request->SetTimeout(5);
    request->Send();
    ASSERT_TRUE(WaitUntil([&] { return request->IsDone(); }));
    EXPECT_EQ(request->Result(), Result::ConnectionError);
    // 0 means that no HTTP status was ever received.
    EXPECT_EQ(request->Status(), 0);
    EXPECT_FALSE(request->Error().empty());
}

// Here the kernel completes the connection, so the limit has to end the wait for an answer; the
// next test has it end the connecting itself.
TEST_F(HttpRequestFailure, ServerThatNeverAnswersEndsAtTheTimeout) {
    test::SilentListener silent;
    auto request = HttpRequest::Post(silent.Url("/never"), "x", "text/plain");
    request->SetTimeout(0.3);
    request->Send();
    ASSERT_TRUE(WaitUntil([&] { return request->IsDone(); }));
    EXPECT_EQ(request->Result(), Result::ConnectionError);
    EXPECT_NE(request->Error().find("Timeout"), std::string::npos) << request->Error();
}

TEST_F(HttpRequestFailure, HostThatNeverAcceptsEndsAtTheConnectTimeout) {
    test::FullListener unreachable;
    auto request = HttpRequest::Get(unreachable.Url("/"));
    request->SetTimeout(0.3);
    request->Send();
    ASSERT_TRUE(WaitUntil([&] { return request->IsDone(); }));
    EXPECT_EQ(request->Result(), Result::ConnectionError);
    EXPECT_NE(request->Error().find("Timeout"), std::string::npos) << request->Error();
}

// IsDone must hold as soon as Send returns, with no help from the worker. The ftp and file URLs
// are well formed and are refused all the same.
TEST_F(HttpRequestFailure, MalformedUrlIsAnErrorResultAtOnce) {
    for (const char* url : {"", "not a url", "http://exa mple.com/", "http://[::1/", "ftp://127.0.0.1/file",
                            "file:///etc/passwd", "http://host/\r\nX: 1", "://nohost"}) {
        SCOPED_TRACE(url);
        auto request = HttpRequest::Get(url);
        request->Send();
        ASSERT_TRUE(request->IsDone());
        EXPECT_EQ(request->Result(), Result::ConnectionError);
        EXPECT_FALSE(request->Error().empty());
    }
}

// The method is the first word of the request line, so an empty one, or one with a space or a line
// break, would change what the server reads.
TEST_F(HttpRequestFailure, MethodThatWouldForgeTheRequestLineIsAnErrorAtOnce) {
    const std::string url = "http://127.0.0.1:" + std::to_string(test::ClosedPort()) + "/";
    for (const char* method : {"", "GET / HTTP/1.1\r\nX-Injected: 1\r\n\r\nGET", "PO ST"}) {
        SCOPED_TRACE(method);
        HttpRequest request(method, url, "");
        request.Send();
        ASSERT_TRUE(request.IsDone());
        EXPECT_EQ(request.Result(), Result::ConnectionError);
        // The port is closed, so a request that did go out would end in ConnectionError as well;
        // only the error text tells the refusal from a failed connection.
        EXPECT_NE(request.Error().find("method"), std::string::npos) << request.Error();
    }
}

// Abort finishes the request before it returns, so no wait is needed, and the 60 second limit
// rules out a timeout as the cause.
TEST_F(HttpRequestFailure, AbortEndsARequestInFlight) {
    test::SilentListener silent;
    auto request = HttpRequest::Get(silent.Url("/"));
    request->SetTimeout(60);
    request->Send();
    request->Abort();
    ASSERT_TRUE(request->IsDone());
    EXPECT_EQ(request->Result(), Result::ConnectionError);
    EXPECT_EQ(request->Error(), "Request aborted");

    // The worker goes on serving after dropping it, and after a handle dropped mid-flight.
    auto dropped = HttpRequest::Get(silent.Url("/"));
    dropped->Send();
    dropped.reset();
    // A closed port fails fast, so this request ends soon if the worker got past the two it
    // dropped.
    auto next = HttpRequest::Get("http://127.0.0.1:" + std::to_string(test::ClosedPort()) + "/");
    next->Send();
    ASSERT_TRUE(WaitUntil([&] { return next->IsDone(); }));
    EXPECT_EQ(next->Result(), Result::ConnectionError);
}

// The client's destructor must finish every request before it returns. With limits of 120 seconds,
// neither a timeout nor the silent peer can be what ended them.
TEST(HttpClientShutdown, EndsTransfersInFlightAndJoins) {
    test::SilentListener silent;
    std::vector<std::shared_ptr<HttpRequest>> requests;
    {
        HttpClient client;
        for (int i = 0; i < 4; ++i) {
            requests.push_back(HttpRequest::Get(silent.Url("/" + std::to_string(i))));
            requests.back()->SetTimeout(120);
            requests.back()->Send(client);
        }
    }
    for (const auto& request : requests) {
        ASSERT_TRUE(request->IsDone());
        EXPECT_EQ(request->Result(), Result::ConnectionError);
        EXPECT_NE(request->Error().find("shut down"), std::string::npos) << request->Error();
    }
}

// A request sent without a client goes through its world's: the world's end ends its transfers and
// leaves another world's running.
TEST(HttpClientShutdown, AWorldsEndEndsOnlyItsOwnTransfers) {
    test::SilentListener silent;
    World kept;
    kept.Install<HttpClient>();
    auto survivor = HttpRequest::Get(silent.Url("/kept"));
    survivor->SetTimeout(120);
    survivor->Send();
    std::shared_ptr<HttpRequest> ended;
    {
        World gone;
        gone.Install<HttpClient>();
        // Makes gone the world whose client Send picks up. Declared after gone, it is left before
        // gone is destroyed.
        World::Scope in(gone);
        ended = HttpRequest::Get(silent.Url("/gone"));
        ended->SetTimeout(120);
        ended->Send();
    }
    // No wait: the end of the inner scope has already destroyed the world and its client.
    ASSERT_TRUE(ended->IsDone());
    EXPECT_NE(ended->Error().find("shut down"), std::string::npos) << ended->Error();
    EXPECT_FALSE(survivor->IsDone());
}

// Escaping goes byte by byte: the two UTF-8 bytes C3 A9 become %C3%A9. The slash is escaped too,
// so this suits a single path segment or query value, not a whole URL.
TEST(UrlEscape, EncodesAllButUnreservedCharacters) {
    EXPECT_EQ(UrlEscape("a&b=c d/\xC3\xA9~-._"), "a%26b%3Dc%20d%2F%C3%A9~-._");
    EXPECT_EQ(UrlEscape(""), "");
}

} // namespace
} // namespace engine
