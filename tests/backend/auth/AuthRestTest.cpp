// The sign-in REST dialect, spoken over a real loopback connection.
#include "AuthFixture.h"

#include "backend/auth/Crypto.h"
#include "backend/auth/Sqlite.h"

#include <fstream>
#include <iterator>
#include <set>
#include <sqlite3.h>
#include <thread>

namespace tumbra::backend::testing {
namespace {

using nlohmann::json;

// Binary mode keeps the bytes as they are on disk, so a search for a clear-text secret covers raw
// database pages.
std::string ReadFile(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Counts over a connection of its own, beside the one the running service holds. A table name
// cannot be a bound parameter, so it is pasted into the SQL; pass only literals. COUNT(*) yields
// exactly one row even for an empty table, which is why one Step is enough.
std::int64_t CountRows(const std::filesystem::path& dataDir, const char* table) {
    auto db = lite::Database::Open(dataDir / "auth.sqlite", true);
    lite::Statement count(db, (std::string("SELECT COUNT(*) FROM ") + table).c_str());
    count.Step();
    return count.Int(0);
}

using AuthRest = AuthFixture;

// Checks the answer twice: first its fields as a client sees them, then the ID token through the
// service itself, whose claims must name the same user as localId. The lifetime is a string of
// seconds, not a number.
TEST_F(AuthRest, AnonymousSignUpAnswersATokenForANewUser) {
    const json first = SignUp();
    EXPECT_EQ(first["kind"], "identitytoolkit#SignupNewUserResponse");
    EXPECT_EQ(first["expiresIn"], "3600");
    EXPECT_FALSE(first.contains("email"));
    const std::string uid = first["localId"];
    EXPECT_EQ(uid.size(), 28u);
    ASSERT_FALSE(first.value("refreshToken", "").empty());

    const auto claims = auth_->VerifyIdToken(first["idToken"]);
    ASSERT_TRUE(claims);
    EXPECT_EQ(claims->uid, uid);
    EXPECT_EQ(claims->provider, "anonymous");
    EXPECT_FALSE(claims->isOperator);

    // A second sign-up with the same body must make another user, not hand back the first.
    EXPECT_NE(SignUp()["localId"], uid);
}

// A client that keeps the hosted service's host name as the first part of the path must reach the
// same handlers as one that uses the bare path. The refresh here sends its fields as JSON; the
// form encoding is covered by the refresh test below.
TEST_F(AuthRest, HostedPathPrefixesAreServed) {
    const HttpAnswer signUp =
        Post(Keyed("/identitytoolkit.googleapis.com/v1/accounts:signUp"), json::object());
    ASSERT_EQ(signUp.status, 200) << signUp.body.dump();
    const HttpAnswer refresh =
        Post(Keyed("/securetoken.googleapis.com/v1/token"),
             json{{"grant_type", "refresh_token"}, {"refresh_token", signUp.body["refreshToken"]}});
    EXPECT_EQ(refresh.status, 200) << refresh.body.dump();
    // Some clients escape the colon of the method name.
    EXPECT_EQ(Post(Keyed("/v1/accounts%3AsignUp"), json::object()).status, 200);
}

TEST_F(AuthRest, PasswordAccountSignsInOnlyWithItsPassword) {
    const json created =
        SignUp({{"email", "Tester@Example.com"}, {"password", "correct horse"}, {"returnSecureToken", true}});
    // The address was sent with capitals and comes back in lower case, and the sign-in below finds
    // the account by that lower-case form.
    EXPECT_EQ(created["email"], "tester@example.com");

    const HttpAnswer signIn = Post(
        Keyed("/v1/accounts:signInWithPassword"),
        json{{"email", "tester@example.com"}, {"password", "correct horse"}, {"returnSecureToken", true}});
    ASSERT_EQ(signIn.status, 200) << signIn.body.dump();
    // The sign-in must lead to the account made above, so the user id has to match and not merely
    // be present.
    EXPECT_EQ(signIn.body["localId"], created["localId"]);
    EXPECT_TRUE(signIn.body["registered"].get<bool>());
    const auto claims = auth_->VerifyIdToken(signIn.body["idToken"]);
    ASSERT_TRUE(claims);
    EXPECT_EQ(claims->provider, "password");

    // A wrong password and an unknown address answer alike, so neither reveals who has an account.
    for (const json& attempt : {json{{"email", "tester@example.com"}, {"password", "wrong horse"}},
                                json{{"email", "nobody@example.com"}, {"password", "correct horse"}}}) {
        // The first attempt has a known address with a wrong password, the second a right password
        // with an unknown address. Status and message are compared for both, so a change that
        // tells the two cases apart fails here.
        const HttpAnswer refused = Post(Keyed("/v1/accounts:signInWithPassword"), attempt);
        EXPECT_EQ(refused.status, 400);
        EXPECT_EQ(ErrorMessage(refused), "INVALID_LOGIN_CREDENTIALS") << attempt.dump();
        // The error object repeats itself: the HTTP status returns as a number in code, and the
        // message appears again in the first entry of errors.
        EXPECT_EQ(refused.body["error"]["code"], 400);
        EXPECT_EQ(refused.body["error"]["errors"][0]["message"], "INVALID_LOGIN_CREDENTIALS");
    }
    // The password never reaches the disk.
    EXPECT_EQ(ReadFile(dir_.Path() / "auth.sqlite").find("correct horse"), std::string::npos);
    // SQLite's write-ahead log can hold pages not yet copied into the main file, so searching the
    // main file alone would miss a recent write.
    EXPECT_EQ(ReadFile(dir_.Path() / "auth.sqlite-wal").find("correct horse"), std::string::npos);
}

// One account is made first, so that the rows below have an address to collide with. Each row is
// then posted as raw text, which allows bodies that a json value could not produce, such as the
// cut-off one at the end.
TEST_F(AuthRest, BadSignUpsAreRefusedAndCreateNothing) {
    SignUp({{"email", "taken@example.com"}, {"password", "secret12"}});
    struct Case {
        std::string body;
        std::string messagePrefix;
    };
    // The second row differs from the taken address only in case and must still collide. The array
    // in the row before the last is valid JSON, yet it is refused like broken text because a
    // request has to be an object.
    const Case cases[] = {
        {R"({"email":"taken@example.com","password":"secret12"})", "EMAIL_EXISTS"},
        {R"({"email":"TAKEN@example.com","password":"secret12"})", "EMAIL_EXISTS"},
        {R"({"email":"no-at-sign","password":"secret12"})", "INVALID_EMAIL"},
        {R"({"email":"a b@example.com","password":"secret12"})", "INVALID_EMAIL"},
        {R"({"email":"new@example.com","password":"12345"})", "WEAK_PASSWORD"},
        {R"({"email":"new@example.com"})", "MISSING_PASSWORD"},
        {R"({"password":"secret12"})", "MISSING_EMAIL"},
        {R"({"email":""})", "INVALID_EMAIL"},
        {R"([1,2])", "INVALID_JSON"},
        {R"({"email":)", "INVALID_JSON"},
    };
    for (const Case& c : cases) {
        const HttpAnswer answer = Post(Keyed("/v1/accounts:signUp"), c.body);
        EXPECT_EQ(answer.status, 400) << c.body;
        // rfind with position 0 looks only at the start of the message, so it returns 0 when the
        // message begins with the prefix and npos otherwise. The service may therefore add an
        // explanation after the code.
        EXPECT_EQ(ErrorMessage(answer).rfind(c.messagePrefix, 0), 0u)
            << c.body << " -> " << answer.body.dump();
    }
    // The one row is the account made at the top; a refused request that still wrote something
    // would raise the count.
    EXPECT_EQ(CountRows(dir_.Path(), "auth_accounts"), 1);
}

// The account is found from the ID token alone. A guest has an empty provider list and no email
// field, while a password account shows both.
TEST_F(AuthRest, LookupDescribesTheTokensAccount) {
    const json guest = SignUp();
    const HttpAnswer guestInfo = Post(Keyed("/v1/accounts:lookup"), json{{"idToken", guest["idToken"]}});
    ASSERT_EQ(guestInfo.status, 200) << guestInfo.body.dump();
    const json& user = guestInfo.body["users"][0];
    EXPECT_EQ(user["localId"], guest["localId"]);
    EXPECT_EQ(user["providerUserInfo"], json::array());
    // Creation time is a string of milliseconds: 1717243200 seconds become "1717243200000".
    EXPECT_EQ(user["createdAt"], std::to_string(kStartSeconds * 1000));
    EXPECT_FALSE(user.contains("email"));

    const json tester = SignUp({{"email", "lookup@example.com"}, {"password", "secret12"}});
    const HttpAnswer testerInfo = Post(Keyed("/v1/accounts:lookup"), json{{"idToken", tester["idToken"]}});
    ASSERT_EQ(testerInfo.status, 200);
    EXPECT_EQ(testerInfo.body["users"][0]["email"], "lookup@example.com");
    EXPECT_EQ(testerInfo.body["users"][0]["providerUserInfo"][0]["providerId"], "password");

    EXPECT_EQ(ErrorMessage(Post(Keyed("/v1/accounts:lookup"), json{{"idToken", "not.a.token"}})),
              "INVALID_ID_TOKEN");
    // The guest token was issued at the start time and lives 3600 seconds, so this lands exactly
    // on its expiry. An expired token gets the same message as the malformed one above.
    Advance(3600);
    EXPECT_EQ(ErrorMessage(Post(Keyed("/v1/accounts:lookup"), json{{"idToken", guest["idToken"]}})),
              "INVALID_ID_TOKEN");
}

TEST_F(AuthRest, RefreshMintsAFreshTokenFromAHashedRefreshToken) {
    const json guest = SignUp();
    const std::string refreshToken = guest["refreshToken"];
    // Leaves the first ID token 100 seconds to live, so that the old and the new token can be told
    // apart by their expiry further down.
    Advance(3500);

    // The form encoding the hosted client libraries send.
    const HttpAnswer refreshed =
        Post(Keyed("/v1/token"), "grant_type=refresh_token&refresh_token=" + refreshToken,
             "application/x-www-form-urlencoded");
    ASSERT_EQ(refreshed.status, 200) << refreshed.body.dump();
    EXPECT_EQ(refreshed.body["user_id"], guest["localId"]);
    EXPECT_EQ(refreshed.body["token_type"], "Bearer");
    EXPECT_EQ(refreshed.body["expires_in"], "3600");
    EXPECT_EQ(refreshed.body["project_id"], "tumbra");
    // The clock has moved since sign-up, so a token equal to the old one would mean it was handed
    // back and not minted anew.
    EXPECT_NE(refreshed.body["id_token"], guest["idToken"]);

    // The old ID token runs out on time; the fresh one outlives it.
    Advance(100);
    // The clock is now at start + 3600, where the first token ends. The second was issued at start
    // + 3500 and runs to start + 7100.
    EXPECT_FALSE(auth_->VerifyIdToken(guest["idToken"]));
    const auto claims = auth_->VerifyIdToken(refreshed.body["id_token"]);
    ASSERT_TRUE(claims);
    EXPECT_EQ(claims->uid, guest["localId"]);

    // Only the token's SHA-256 is stored; the clear token is on no page of the database.
    auto db = lite::Database::Open(dir_.Path() / "auth.sqlite", true);
    lite::Statement select(db, "SELECT token_hash FROM auth_refresh_tokens");
    // Step has to land on a row before Blob can read it. This test signs up a single user, so the
    // first row belongs to that user's token.
    ASSERT_TRUE(select.Step());
    EXPECT_EQ(select.Blob(0), crypto::Sha256(refreshToken));
    for (const char* file : {"auth.sqlite", "auth.sqlite-wal"}) {
        EXPECT_EQ(ReadFile(dir_.Path() / file).find(refreshToken), std::string::npos) << file;
    }

    // The last two rows carry the real refresh token, so only the grant type can be the reason for
    // their refusal.
    const std::pair<std::string, std::string> refusals[] = {
        {"grant_type=refresh_token&refresh_token=forged", "INVALID_REFRESH_TOKEN"},
        {"grant_type=refresh_token", "MISSING_REFRESH_TOKEN"},
        {"grant_type=password&refresh_token=" + refreshToken, "INVALID_GRANT_TYPE"},
        {"refresh_token=" + refreshToken, "MISSING_GRANT_TYPE"},
    };
    for (const auto& [body, message] : refusals) {
        const HttpAnswer answer = Post(Keyed("/v1/token"), body, "application/x-www-form-urlencoded");
        EXPECT_EQ(answer.status, 400) << body;
        EXPECT_EQ(ErrorMessage(answer), message) << body;
    }
}

// Posts to five routes with three bad queries each, fifteen requests in all. An empty object is a
// valid sign-up when the key is right, so on that route nothing but the key can cause the refusal.
TEST_F(AuthRest, EveryRouteRequiresTheApiKey) {
    const std::string routes[] = {"/v1/accounts:signUp", "/v1/accounts:signInWithPassword",
                                  "/v1/accounts:lookup", "/v1/accounts:signInWithIdp", "/v1/token"};
    for (const std::string& route : routes) {
        for (const std::string& query : {std::string(), std::string("?key=wrong"), std::string("?key=")}) {
            const HttpAnswer answer = Post(route + query, json::object());
            EXPECT_EQ(answer.status, 400) << route << query;
            EXPECT_EQ(ErrorMessage(answer), "API key not valid. Please pass a valid API key.")
                << route << query;
            EXPECT_EQ(answer.body["error"]["status"], "INVALID_ARGUMENT");
        }
    }
    // Has to be counted before the request below, which carries a good key and does create an
    // account.
    EXPECT_EQ(CountRows(dir_.Path(), "auth_accounts"), 0);

    // The header form of the key, as some client libraries send it.
    auto client = server_->Client();
    // The URL has no key parameter here, so the header alone must let the request in.
    const auto answer =
        client.Post("/v1/accounts:signUp", {{"X-Goog-Api-Key", kApiKey}}, "{}", "application/json");
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->status, 200);
}

// The fixture sets only the API key and the operator token, so no provider verifier is configured.
// The provider token must then be refused outright, whatever it contains: no ID token in the
// answer and no account in the store. Note that postBody is a form-encoded string inside the JSON.
TEST_F(AuthRest, ProviderSignInIsRefusedWithoutAVerifier) {
    const HttpAnswer answer = Post(Keyed("/v1/accounts:signInWithIdp"),
                                   json{{"postBody", "id_token=anything&providerId=google.com"},
                                        {"requestUri", "http://localhost"},
                                        {"returnSecureToken", true}});
    EXPECT_EQ(answer.status, 400);
    EXPECT_EQ(ErrorMessage(answer).rfind("OPERATION_NOT_ALLOWED", 0), 0u) << answer.body.dump();
    EXPECT_FALSE(answer.body.contains("idToken"));
    EXPECT_EQ(CountRows(dir_.Path(), "auth_accounts"), 0);
}

TEST_F(AuthRest, ConcurrentSignUpsEachGetTheirOwnAccount) {
    constexpr int kThreads = 8;
    constexpr int kPerThread = 5;
    // Sized before the threads start and not resized afterwards. Each thread appends only to its
    // own inner list, so no lock is needed.
    std::vector<std::vector<std::string>> tokens(kThreads);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        // t is captured by value because the loop changes it while earlier threads are still
        // running.
        threads.emplace_back([this, t, &tokens] {
            auto client = server_->Client();
            for (int i = 0; i < kPerThread; ++i) {
                const auto answer =
                    client.Post(Keyed("/v1/accounts:signUp").c_str(), "{}", "application/json");
                // A failed sign-up leaves no token behind, and so shows up as a total below 40 in
                // the checks after the join.
                if (answer && answer->status == 200) {
                    tokens[t].push_back(json::parse(answer->body)["idToken"]);
                }
            }
        });
    }
    // The lists may be read only after every thread has finished writing to them.
    for (auto& thread : threads)
        thread.join();

    std::set<std::string> uids;
    for (const auto& list : tokens) {
        for (const auto& token : list) {
            const auto claims = auth_->VerifyIdToken(token);
            ASSERT_TRUE(claims);
            uids.insert(claims->uid);
        }
    }
    // Eight threads with five sign-ups each must give 40 different users. The set drops
    // duplicates, so two sign-ups that shared an id would make it smaller, and the row count
    // confirms the same number in the store.
    EXPECT_EQ(uids.size(), static_cast<std::size_t>(kThreads * kPerThread));
    EXPECT_EQ(CountRows(dir_.Path(), "auth_accounts"), kThreads * kPerThread);
}

// A full disk is a state that passes: sign-ups answer 503 and say so, never an internal error.
TEST(AuthFullStore, SignUpsOnAStoreThatCannotGrowAnswer503) {
    TempDir dir;
    // The test opens the database itself because SQLite's page limit belongs to a connection: it
    // has to be set on the very one the service writes through.
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open((dir.Path() / "accounts.sqlite").string().c_str(), &db), SQLITE_OK);
    {
        // The inner block makes the server and then the service go away before the connection is
        // closed, since sqlite3_close refuses while statements are still open.
        AuthSettings settings;
        settings.apiKey = kApiKey;
        auto auth = AuthService::Open(db, dir.Path(), settings).Value();
        LoopbackServer server([&](Router& router) { auth->RegisterRoutes(router); });
        // The store may not grow past the pages it has, as on a disk with no room left.
        ASSERT_EQ(sqlite3_exec(db, "PRAGMA max_page_count = 1", nullptr, nullptr, nullptr), SQLITE_OK);
        int status = 200;
        nlohmann::json body;
        // Space left in the existing pages can still take some sign-ups, so the loop goes on until
        // the first answer other than 200. The bound of 2000 ends the test if the store never
        // fills.
        for (int i = 0; i < 2000 && status == 200; ++i) {
            auto answer = server.Client().Post(std::string("/v1/accounts:signUp?key=") + kApiKey,
                                               R"({"returnSecureToken":true})", "application/json");
            ASSERT_TRUE(answer);
            status = answer->status;
            body = nlohmann::json::parse(answer->body, nullptr, false);
        }
        EXPECT_EQ(status, 503);
        EXPECT_EQ(body["error"]["status"], "UNAVAILABLE") << body.dump();
    }
    sqlite3_close(db);
}

} // namespace
} // namespace tumbra::backend::testing
