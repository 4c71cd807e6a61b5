// Every route's checks on a request's header: its credential, its rate and its body's size. Each
// fault gets the same answer on every route of a family, in that family's own format, before a
// byte of the body is read.
#include <type_traits>

#include <gtest/gtest.h>

#include "backend/auth/AuthService.h"
#include "backend/http/Router.h"

#include "RawClient.h"
#include "TestServer.h"

namespace tumbra::backend::test {
namespace {

using namespace std::chrono_literals;

// What a route is sent when it is sent nothing wrong.
struct Sent {
    const char* method;
    std::string target;
    std::string body;
};

std::string RequestText(const Sent& sent, size_t claimedLength) {
    return std::string(sent.method) + " " + sent.target +
           " HTTP/1.1\r\nHost: x\r\nContent-Type: application/json\r\nConnection: close\r\n"
           "Content-Length: " +
           std::to_string(claimedLength) + "\r\n\r\n";
}

// The whole answer to `sent` from a client at `from`; the body follows the header only when
// `withBody` and it is as long as the header says, so that any other answer is the header's alone.
std::string Answer(int port, const char* from, const Sent& sent, size_t claimedLength, bool withBody = true) {
    RawClient client(port, from);
    std::string text = RequestText(sent, claimedLength);
    if (withBody && claimedLength == sent.body.size()) text += sent.body;
    client.Send(text);
    return client.Read(10s);
}

enum Fault { kNone, kMissingCredential, kBadCredential, kOverRate, kOverBodyLimit, kFarOverBodyLimit };
constexpr int kFaults = kOverBodyLimit + 1; // a body far over its limit is answered as one just over
constexpr const char* kFaultNames[] = {"nothing wrong",         "no credential",
                                       "a bad credential",      "over its rate",
                                       "a body over its limit", "a body far over every limit"};

// An answer's status and a piece of its body: the whole of it for a refusal. An answer made on
// the header comes though the body is never sent.
struct Expected {
    int status;
    std::string holds;
    bool onHeader = false;
};

// The sign-in service's refusal, as the hosted service words it.
std::string AuthRefusal(int status, const std::string& message, const char* reason = "invalid") {
    return R"({"error":{"code":)" + std::to_string(status) + R"(,"errors":[{"domain":"global","message":")" +
           message + R"(","reason":")" + reason + R"("}],"message":")" + message +
           R"(","status":"INVALID_ARGUMENT"}})";
}

std::string Refusal(const std::string& message) {
    return R"({"error":")" + message + R"("})";
}

TEST(RouteChecksTest, EachRouteAnswersEachFaultOnItsHeaderInItsOwnFormat) {
    TestServer server([](Settings& settings) {
        settings.maxBodyBytes = 64 * 1024;
        settings.rateLimits.signUpPerAddress = {1, 1};
        settings.rateLimits.signInPerAddress = {1, 1};
        settings.rateLimits.writesPerAddress = {1, 1};
        settings.rateLimits.analyticsPerAddress = {1, 1};
    });
    const std::string key = server.Get().Auth().Settings().apiKey;
    const Account guest = server.SignUp();
    const std::string record = "/users/" + guest.uid + "/a.json";
    const std::string batch = R"({"appInstanceId":"i","events":[{"name":"e","timeMillis":1,"params":{}}]})";
    const std::string signIn = R"({"email":"nobody@example.com","password":"wrong-password"})";
    const std::string refresh = R"({"grant_type":"refresh_token","refresh_token":"r"})";
    const std::string signInPath = "/identitytoolkit.googleapis.com/v1/accounts:signInWithPassword";

    const Expected badKey{400,
                          AuthRefusal(400, "API key not valid. Please pass a valid API key.", "badRequest")};
    const Expected tooManyAttempts{400, AuthRefusal(400, kTooManyAttempts)};
    const Expected authTooLarge{413, AuthRefusal(413, "PAYLOAD_TOO_LARGE : the request body exceeds 64 KiB")};
    const Expected badToken{401, Refusal("Invalid or expired auth token")};
    const Expected tooLarge{413, Refusal("Payload too large")};

    struct Route {
        const char* what;
        // The request as it is sent with no fault, with no credential and with a bad one.
        Sent plain, bare, forged;
        size_t bodyLimit;
        Expected answers[kFaults];
    };
    const Route routes[] = {
        {"sign-up",
         {"POST", "/v1/accounts:signUp?key=" + key, "{}"},
         {"POST", "/v1/accounts:signUp", "{}"},
         {"POST", "/v1/accounts:signUp?key=wrong", "{}"},
         64 * 1024,
         {{200, R"("kind":"identitytoolkit#SignupNewUserResponse")"},
          badKey,
          badKey,
          tooManyAttempts,
          authTooLarge}},
        {"password sign-in",
         {"POST", signInPath + "?key=" + key, signIn},
         {"POST", signInPath, signIn},
         {"POST", signInPath + "?key=" + key + "x", signIn},
         64 * 1024,
         {{400, AuthRefusal(400, "INVALID_LOGIN_CREDENTIALS")},
          badKey,
          badKey,
          tooManyAttempts,
          authTooLarge}},
        // A refresh has no rate of its own: its second try answers as the first.
        {"token refresh",
         {"POST", "/v1/token?key=" + key, refresh},
         {"POST", "/v1/token", refresh},
         {"POST", "/v1/token?key=", refresh},
         64 * 1024,
         {{400, AuthRefusal(400, "INVALID_REFRESH_TOKEN")},
          badKey,
          badKey,
          {400, AuthRefusal(400, "INVALID_REFRESH_TOKEN")},
          authTooLarge}},
        {"database write",
         {"PUT", Target(record, "User0", guest.idToken), "1"},
         {"PUT", Target(record, "User0"), "1"},
         {"PUT", Target(record, "User0", guest.idToken + "x"), "1"},
         64 * 1024,
         {{200, "1"},
          {401, Refusal("Permission denied")},
          badToken,
          {429, Refusal("Too many requests; try again later"), true},
          tooLarge}},
        // Reads have no rate.
        {"database read",
         {"GET", Target(record, "User0", guest.idToken), ""},
         {"GET", Target(record, "User0"), ""},
         {"GET", Target(record, "User0", guest.idToken + "x"), ""},
         64 * 1024,
         {{200, "1"}, {401, Refusal("Permission denied")}, badToken, {200, "1"}, tooLarge}},
        // Batches are anonymous: a token is neither asked for nor looked at.
        {"analytics batch",
         {"POST", "/analytics/v1/batch", batch},
         {"POST", "/analytics/v1/batch", batch},
         {"POST", "/analytics/v1/batch?auth=forged", batch},
         1024 * 1024,
         {{200, R"({"accepted":1})"},
          {200, R"({"accepted":1})"},
          {200, R"({"accepted":1})"},
          {429, Refusal("too many analytics batches from this address; try again later"), true},
          {413, Refusal("the batch exceeds 1 MiB; send fewer events at a time"), true}}},
        {"clock",
         {"GET", "/time", ""},
         {"GET", "/time", ""},
         {"GET", "/time?auth=forged", ""},
         0,
         {{200, ""}, {200, ""}, {200, ""}, {200, ""}, tooLarge}},
    };
    int address = 10;
    for (const Route& route : routes) {
        for (int fault = kNone; fault <= kFarOverBodyLimit; ++fault) {
            // Each case from an address of its own, so that only its own requests spend its rate.
            const std::string from = "127.0.0." + std::to_string(address++);
            const Sent& sent = fault == kMissingCredential ? route.bare
                               : fault == kBadCredential   ? route.forged
                                                           : route.plain;
            const size_t length = fault == kOverBodyLimit      ? route.bodyLimit + 1
                                  : fault == kFarOverBodyLimit ? 64u << 20
                                                               : sent.body.size();
            const Expected& expected = route.answers[std::min<int>(fault, kOverBodyLimit)];
            if (fault == kOverRate) Answer(server.Port(), from.c_str(), sent, length);
            const std::string answer = Answer(server.Port(), from.c_str(), sent, length, !expected.onHeader);
            const size_t bodyAt = answer.find("\r\n\r\n");
            const std::string body = bodyAt == std::string::npos ? std::string() : answer.substr(bodyAt + 4);
            EXPECT_EQ(StatusOf(answer), expected.status) << route.what << ", " << kFaultNames[fault];
            EXPECT_NE(body.find(expected.holds), std::string::npos)
                << route.what << ", " << kFaultNames[fault] << ": " << body;
        }
    }
}

TEST(RouteChecksTest, ABodyOfUntoldLengthIsHeldToWhatOneWriteMayHoldAsItIsRead) {
    TestServer server([](Settings& settings) { settings.quotas.writeBytes = 1000; });
    const Account guest = server.SignUp();
    const std::string value = '"' + std::string(1998, 'a') + '"';
    struct Case {
        const char* who;
        std::string target;
        int status;
        std::string holds;
    };
    const Case cases[] = {
        {"a guest", Target("/users/" + guest.uid + "/a.json", "User0", guest.idToken), 413,
         Refusal("Payload too large")},
        {"the operator", Target("/big.json", "Common", kOperatorToken), 200, value},
    };
    for (const Case& c : cases) {
        RawClient client(server.Port());
        client.Send("PUT " + c.target +
                    " HTTP/1.1\r\nHost: x\r\nConnection: close\r\nTransfer-Encoding: chunked\r\n\r\n7d0\r\n" +
                    value + "\r\n0\r\n\r\n");
        const std::string answer = client.Read(10s);
        EXPECT_EQ(StatusOf(answer), c.status) << c.who << "\n" << answer;
        EXPECT_NE(answer.find(c.holds), std::string::npos) << c.who << "\n" << answer;
    }
}

// A route that states no credential, rate or body limit does not compile: none of them defaults to
// open.
static_assert(!std::is_default_constructible_v<RouteOptions>);

TEST(RouteChecksTest, ARefusedCredentialSpendsNoRateAndTheBodyLimitFollowsTheCaller) {
    RateLimiter limiter({1, 1}, [] { return std::chrono::steady_clock::time_point(); });
    const RouteOptions options(
        Authentication::By([](const Request& request) -> common::Result<Identity> {
            const std::string token = request.Param("auth");
            if (token == "player") return Identity{"uid-1", false};
            if (token == "operator") return Identity{{}, true};
            return common::Fail("bad token", 401);
        }),
        Throttle::PerAddress(limiter, 429, "slow down"),
        BodyLimit::Bytes(1000, "too large", [](const Identity& identity, size_t limit) {
            return identity.isOperator ? limit : 10;
        }));
    struct Case {
        const char* token;
        const char* from;
        int status;
        std::string message;
        size_t maxBodyBytes;
    };
    const Case cases[] = {
        {"forged", "10.0.0.1", 401, "bad token", 0},
        {"player", "10.0.0.1", 0, "", 10}, // the forged request left the address its bucket
        {"player", "10.0.0.1", 429, "slow down", 0},
        {"operator", "10.0.0.2", 0, "", 1000},
    };
    for (const Case& c : cases) {
        Request request;
        request.query.emplace("auth", c.token);
        request.clientAddress = c.from;
        const Admission admission = options.Admit(request);
        EXPECT_EQ(admission.status, c.status) << c.token << " from " << c.from;
        EXPECT_EQ(admission.message, c.message) << c.token << " from " << c.from;
        EXPECT_EQ(admission.maxBodyBytes, c.maxBodyBytes) << c.token << " from " << c.from;
    }
}

} // namespace
} // namespace tumbra::backend::test
