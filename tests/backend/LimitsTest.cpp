// The server against hostile clients: sign-in storms and write floods meet their rate limits, a user
// who writes without end meets the quotas, oversized ranking records are refused, and a signed-out
// or deleted account's tokens stop working at once.
#include <gtest/gtest.h>

#include "TestServer.h"

namespace tumbra::backend::test {
namespace {

using nlohmann::json;
using namespace std::chrono_literals;

// The account routes send this code in a reply of status 400; the database routes answer a write
// over its limit with 429 instead.
constexpr const char* kTooMany = "TOO_MANY_ATTEMPTS_TRY_LATER";

// A sign-in request to `verb` ("signUp", "signInWithPassword", ...) on the server.
Reply Accounts(TestServer& server, const std::string& verb, const json& body,
               const httplib::Headers& headers = {}) {
    // The key is read from the running server's own settings, so the request gets past the key
    // check and the test sees the verb's own answer.
    return server.Send("POST", "/v1/accounts:" + verb + "?key=" + server.Get().Auth().Settings().apiKey,
                       body.dump(), headers);
}

// The protocol's error code: the message up to its first blank.
std::string ErrorCode(const Reply& reply) {
    // A reply without an error object gives an empty code, which the tests below read as
    // "accepted".
    json body = reply.Json();
    if (!body.is_object() || !body["error"].is_object()) return {};
    std::string message = body["error"].value("message", "");
    // Without a blank, find returns npos and substr keeps the whole message; "CODE : detail" would
    // give "CODE".
    return message.substr(0, message.find(' '));
}

TEST(RateLimitTest, PasswordSignInsBeyondTheLimitAreRefusedUntilTheBucketRefills) {
    TestServer server([](Settings& settings) {
        settings.rateLimits.signInPerAddress = {6, 3}; // three at once, then one every 10 s
    });
    // The sign-up takes nothing from the sign-in bucket: with a burst of three, the three guesses
    // that follow still all get through to the password check.
    ASSERT_EQ(Accounts(server, "signUp", {{"email", "player@example.com"}, {"password", "secret-1"}}).status,
              200);
    std::vector<std::string> answers;
    for (int i = 0; i < 5; ++i)
        answers.push_back(ErrorCode(Accounts(server, "signInWithPassword",
                                             {{"email", "player@example.com"}, {"password", "wrong"}})));
    EXPECT_EQ(answers, (std::vector<std::string>{"INVALID_LOGIN_CREDENTIALS", "INVALID_LOGIN_CREDENTIALS",
                                                 "INVALID_LOGIN_CREDENTIALS", kTooMany, kTooMany}));
    Reply refused =
        Accounts(server, "signInWithPassword", {{"email", "player@example.com"}, {"password", "secret-1"}});
    EXPECT_EQ(refused.status, 400);
    EXPECT_EQ(ErrorCode(refused), kTooMany) << "the right password waits like any other";

    // Six a minute is one token every ten seconds, so exactly one of the next two sign-ins gets
    // through. The second is refused though its password is right and the first succeeded: a
    // successful sign-in costs a token like a failed one.
    server.AdvanceClock(10s);
    EXPECT_EQ(
        Accounts(server, "signInWithPassword", {{"email", "player@example.com"}, {"password", "secret-1"}})
            .status,
        200);
    EXPECT_EQ(ErrorCode(Accounts(server, "signInWithPassword",
                                 {{"email", "player@example.com"}, {"password", "secret-1"}})),
              kTooMany);
}

TEST(RateLimitTest, AnAccountsLimitHoldsWhateverTheAddressAndSparesOtherAccounts) {
    // Two at once, then one a minute. The requests of this test come from one client, so an
    // account refused while the other is still answered shows that the bucket goes with the
    // account.
    TestServer server([](Settings& settings) { settings.rateLimits.signInPerAccount = {1, 2}; });
    for (const char* email : {"a@example.com", "b@example.com"})
        ASSERT_EQ(Accounts(server, "signUp", {{"email", email}, {"password", "secret-1"}}).status, 200);
    auto signIn = [&](const char* email) {
        return ErrorCode(Accounts(server, "signInWithPassword", {{"email", email}, {"password", "wrong"}}));
    };
    EXPECT_EQ(signIn("a@example.com"), "INVALID_LOGIN_CREDENTIALS");
    // This takes the second and last token of the same bucket. If the capitals had a bucket of
    // their own, the next guess would be only the second on the first one and would pass.
    EXPECT_EQ(signIn("A@Example.com"), "INVALID_LOGIN_CREDENTIALS");
    EXPECT_EQ(signIn("a@example.com"), kTooMany) << "spellings of one address share its bucket";
    EXPECT_EQ(signIn("b@example.com"), "INVALID_LOGIN_CREDENTIALS");
}

TEST(RateLimitTest, SignUpsFromOneAddressAreLimitedGuestsIncluded) {
    // Two at once, then one every 60 s.
    TestServer server([](Settings& settings) { settings.rateLimits.signUpPerAddress = {1, 2}; });
    // A sign-up with neither address nor password makes a guest; it draws on the same bucket as
    // the one with a password that follows.
    EXPECT_EQ(Accounts(server, "signUp", {{"returnSecureToken", true}}).status, 200);
    EXPECT_EQ(Accounts(server, "signUp", {{"email", "new@example.com"}, {"password", "secret-1"}}).status,
              200);
    Reply refused = Accounts(server, "signUp", {{"returnSecureToken", true}});
    EXPECT_EQ(refused.status, 400);
    EXPECT_EQ(ErrorCode(refused), kTooMany);
    // A minute at one a minute gives back a single token, enough for the one sign-up below.
    server.AdvanceClock(60s);
    EXPECT_EQ(Accounts(server, "signUp", {{"returnSecureToken", true}}).status, 200);
}

TEST(RateLimitTest, WritesBeyondTheLimitsAre429AndReadsAndTheOperatorGoOn) {
    // Both buckets refill at one token a second, but an account may burst to 3 writes and an
    // address to 6. A write must find room in both.
    TestServer server([](Settings& settings) {
        settings.rateLimits.writesPerAccount = {60, 3};
        settings.rateLimits.writesPerAddress = {60, 6};
    });
    Account alice = server.SignUp();
    Account bob = server.SignUp();
    const std::string aliceRecord = Target("/users/" + alice.uid + ".json", "User0", alice.idToken);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(server.Send("PUT", aliceRecord, std::to_string(i)).status, 200) << i;
    // A PATCH counts as a write just as a PUT does. The account's bucket refuses it, yet it still
    // takes a token from the address's bucket, which the count below relies on.
    Reply refused = server.Send("PATCH", aliceRecord, R"({"n": 1})");
    EXPECT_EQ(refused.status, 429);
    // Here the error is a plain string, not the object of the account routes, so ErrorCode would
    // return nothing for it.
    EXPECT_TRUE(refused.Json()["error"].is_string()) << refused.body;
    EXPECT_EQ(server.Send("GET", aliceRecord).status, 200) << "reads are not writes";

    const std::string bobRecord = Target("/users/" + bob.uid + ".json", "User0", bob.idToken);
    EXPECT_EQ(server.Send("PUT", bobRecord, "1").status, 200) << "another account has its own bucket";
    EXPECT_EQ(server.Send("PUT", bobRecord, "2").status, 200);
    // This is only Bob's third write, which his own burst of 3 would allow. The address has spent
    // its 6: three writes of Alice, her refused PATCH and two of Bob.
    EXPECT_EQ(server.Send("PUT", bobRecord, "3").status, 429) << "the address's bucket is empty now";
    // The operator's write comes from the same address, whose bucket has just run dry, and is
    // accepted all the same.
    EXPECT_EQ(server.Send("PUT", Target("/aosVer.json", "Common", kOperatorToken), "\"1.0\"").status, 200);

    // Three seconds at 60 a minute put three tokens back in the account's bucket and in the
    // address's; the write needs one from both.
    server.AdvanceClock(3s);
    EXPECT_EQ(server.Send("PUT", aliceRecord, "4").status, 200);
}

TEST(QuotaTest, OneUserCannotGrowTheirRecordOrTheInstanceWithoutBound) {
    // In order, the limits are for one write, one user's record and the whole instance. Kept in a
    // lambda because the restarted server below must run under the same numbers.
    auto quotas = [](Settings& settings) {
        // Each kilobyte text below a record costs some 1.4 kB with its path and its leaf's keeping.
        settings.quotas = {2000, 6000, 14000};
        // Far above the bodies sent here. A body over this limit is also answered with 413, so a
        // lower value could hide whether the quota did the refusing.
        settings.maxBodyBytes = 64 * 1024;
    };
    auto server = std::make_unique<TestServer>(quotas);
    Account alice = server->SignUp();
    auto record = [&](const Account& who, const std::string& key) {
        return Target("/users/" + who.uid + "/" + key + ".json", "User0", who.idToken);
    };
    const std::string kilobyte = json(std::string(1000, 'x')).dump();
    // Four texts at about 1.4 kB make 5.6 kB, within the user's 6000; a fifth would make 7 kB and
    // is refused.
    for (const char* key : {"a", "b", "c", "d"})
        EXPECT_EQ(server->Send("PUT", record(alice, key), kilobyte).status, 200) << key;
    Reply full = server->Send("PUT", record(alice, "e"), kilobyte);
    EXPECT_EQ(full.status, 413);
    // The message names the record that is full, so a client can tell which limit it met.
    EXPECT_NE(full.Json()["error"].get<std::string>().find("users/" + alice.uid), std::string::npos)
        << full.body;
    // A fresh account has its whole 6000 left, so only the limit of 2000 for one write can refuse
    // these 3000 characters.
    Reply large = server->Send("PUT", record(server->SignUp(), "a"), json(std::string(3000, 'x')).dump());
    EXPECT_EQ(large.status, 413) << "one write is bounded too";
    // Replacing a kilobyte with one digit brings the record down to about 4.2 kB, which makes room
    // for the text that was refused before.
    EXPECT_EQ(server->Send("PUT", record(alice, "a"), "1").status, 200) << "shrinking is always allowed";
    EXPECT_EQ(server->Send("PUT", record(alice, "e"), kilobyte).status, 200);

    // Other users fill the instance, until it is full for everybody.
    int stored = 0;
    Reply last;
    // A new account each time keeps the user's quota out of play. Alice holds some 5.6 kB of the
    // 14000, which leaves room for about six texts of 1.4 kB; the bounds below allow for the
    // estimate. The cap of 20 ends the loop if nothing is ever refused.
    for (int i = 0;
         i < 20 && (last = server->Send("PUT", record(server->SignUp(), "a"), kilobyte)).status == 200; ++i)
        ++stored;
    // A full instance answers 507, a full user or an oversized write 413, so the status tells
    // which limit was met.
    EXPECT_EQ(last.status, 507);
    EXPECT_GE(stored, 5);
    EXPECT_LE(stored, 8);

    // The sizes are measured again at start: a restart does not reopen the quota.
    const std::filesystem::path dataDir = server->DataDir() / "data";
    // The first server must let go of its data before another opens the same directory. Its object
    // stays alive, since the settings below still ask it for that directory.
    server->Get().Stop();
    Server restarted;
    Settings settings = TestSettings(server->DataDir());
    quotas(settings);
    ASSERT_TRUE(restarted.Start(settings));
    // The helper's Send talks to the stopped server, so the restarted one needs a client of its
    // own.
    httplib::Client client("127.0.0.1", restarted.Port());
    // Alice's token from before the restart still counts, or this would be a 401. The instance is
    // full as well, but the user's limit is the one reported: 413, not 507.
    auto again = client.Put(record(alice, "f"), kilobyte, "application/json");
    ASSERT_TRUE(again);
    EXPECT_EQ(again->status, 413);
}

TEST(RankingRuleTest, APlayersRecordIsRefusedHoweverLargeTheBodyMayBe) {
    // Room for the two records of a mebibyte, which would otherwise fail as oversized bodies
    // before the rules were asked.
    TestServer server([](Settings& settings) { settings.maxBodyBytes = 2u << 20; });
    Account alice = server.SignUp();
    const std::string target = Target("/ranking/" + alice.uid + ".json", "Ranking", alice.idToken);
    const struct {
        std::string record;
        int status;
    } cases[] = {
        // Only the verifier writes the ranking, whatever a player sends.
        {"57,1717243200000", 401},
        {"2147483647,1717243200000", 401},
        {"2147483648,1", 401},
        {"12345678901234567890,1", 401},
        {std::string(1u << 20, '9') + ",1", 401},
        {"1," + std::string(1u << 20, '1'), 401},
    };
    // The record is cut to 30 characters in the failure message, since two of them are over a
    // mebibyte long.
    for (const auto& c : cases)
        EXPECT_EQ(server.Send("PUT", target, json(c.record).dump()).status, c.status)
            << c.record.substr(0, 30);
    // A refusal must also leave nothing stored.
    EXPECT_TRUE(server.Send("GET", target).Json().is_null());
}

TEST(RevocationTest, ASignOutVoidsTheAccountsTokensAtOnce) {
    TestServer server;
    Reply signUp = Accounts(server, "signUp", {{"email", "p@example.com"}, {"password", "secret-1"}});
    ASSERT_EQ(signUp.status, 200);
    const std::string uid = signUp.Json()["localId"], idToken = signUp.Json()["idToken"];
    const std::string refreshToken = signUp.Json()["refreshToken"];
    const std::string target = Target("/users/" + uid + ".json", "User0", idToken);
    ASSERT_EQ(server.Send("PUT", target, "1").status, 200);

    // The tokens become void although "0" is sent, so the value is not used as it stands as the
    // time before which tokens are refused.
    Reply signOut = Accounts(server, "update", {{"idToken", idToken}, {"validSince", "0"}});
    EXPECT_EQ(signOut.status, 200) << signOut.body;
    EXPECT_EQ(server.Send("PUT", target, "2").status, 401) << "the ID token is refused before it expires";
    EXPECT_EQ(server.Send("GET", target).status, 401);
    EXPECT_EQ(ErrorCode(Accounts(server, "lookup", {{"idToken", idToken}})), "INVALID_ID_TOKEN");
    // The refresh token must go too, or the client could trade it for a new ID token and undo the
    // sign-out. This route is not one of the accounts verbs, hence the request built by hand.
    Reply refresh =
        server.Send("POST", "/v1/token?key=" + server.Get().Auth().Settings().apiKey,
                    json{{"grant_type", "refresh_token"}, {"refresh_token", refreshToken}}.dump());
    EXPECT_EQ(refresh.status, 400);

    // The clock is not advanced first: a token issued right after the sign-out must already be
    // told apart from those it voided.
    Reply signIn =
        Accounts(server, "signInWithPassword", {{"email", "p@example.com"}, {"password", "secret-1"}});
    ASSERT_EQ(signIn.status, 200);
    EXPECT_EQ(
        server.Send("PUT", Target("/users/" + uid + ".json", "User0", signIn.Json()["idToken"]), "3").status,
        200)
        << "a new sign-in works";
    // The old ID token would give INVALID_ID_TOKEN if it were looked at first; the answer shows
    // that a change of this field is turned down before that.
    EXPECT_EQ(ErrorCode(Accounts(server, "update", {{"idToken", idToken}, {"displayName", "x"}})),
              "OPERATION_NOT_ALLOWED");
}

TEST(RevocationTest, ADeletedAccountsTokenIsRefusedAndTheOperatorMayDeleteAnyAccount) {
    TestServer server;
    Account guest = server.SignUp();
    const std::string target = Target("/users/" + guest.uid + ".json", "User0", guest.idToken);
    ASSERT_EQ(server.Send("PUT", target, "1").status, 200);
    Reply deleted = Accounts(server, "delete", {{"idToken", guest.idToken}});
    EXPECT_EQ(deleted.status, 200) << deleted.body;
    EXPECT_EQ(deleted.Json()["kind"], "identitytoolkit#DeleteAccountResponse");
    EXPECT_EQ(server.Send("PUT", target, "2").status, 401);
    EXPECT_EQ(ErrorCode(Accounts(server, "delete", {{"idToken", guest.idToken}})), "INVALID_ID_TOKEN");

    Account other = server.SignUp();
    Account third = server.SignUp();
    // The caller's own token is valid here; what fails is the localId naming a different account.
    EXPECT_EQ(ErrorCode(Accounts(server, "delete", {{"idToken", third.idToken}, {"localId", other.uid}})),
              "INVALID_ID_TOKEN")
        << "a user deletes only their own account";
    EXPECT_EQ(
        ErrorCode(Accounts(server, "delete", {{"localId", other.uid}}, {{"Authorization", "Bearer wrong"}})),
        "INVALID_ID_TOKEN");
    // With the operator's token in the header, localId alone picks the account and no ID token is
    // needed.
    EXPECT_EQ(Accounts(server, "delete", {{"localId", other.uid}},
                       {{"Authorization", std::string("Bearer ") + kOperatorToken}})
                  .status,
              200);
    // Deletion by the operator voids the account's tokens just as deletion by its owner does.
    EXPECT_EQ(server.Send("GET", Target("/users/" + other.uid + ".json", "User0", other.idToken)).status,
              401);
}

TEST(RevocationTest, RevocationsOutliveARestart) {
    auto server = std::make_unique<TestServer>();
    Account guest = server->SignUp();
    ASSERT_EQ(Accounts(*server, "update", {{"idToken", guest.idToken}, {"validSince", "0"}}).status, 200);
    server->Get().Stop();
    Server restarted;
    ASSERT_TRUE(restarted.Start(TestSettings(server->DataDir())));
    httplib::Client client("127.0.0.1", restarted.Port());
    // A token from before a restart is otherwise still accepted, as the quota test shows, so this
    // 401 comes from the revocation read back from disk.
    auto reply = client.Get(Target("/users/" + guest.uid + ".json", "User0", guest.idToken));
    ASSERT_TRUE(reply);
    EXPECT_EQ(reply->status, 401);
}

TEST(EmailTest, OneAddressIsOneAccountHoweverItIsSpelt) {
    TestServer server;
    // Returns an empty string when the account was created, and the error code otherwise.
    auto signUp = [&](const std::string& email) {
        return ErrorCode(Accounts(server, "signUp", {{"email", email}, {"password", "secret-1"}}));
    };
    EXPECT_EQ(signUp("\xC3\x84nne@example.com"), "");              // Änne, composed
    EXPECT_EQ(signUp("\xC3\xA4nne@example.com"), "EMAIL_EXISTS");  // änne
    // This spelling differs from the first in three ways at once: a plain A followed by a
    // combining mark, and capitals in the domain.
    EXPECT_EQ(signUp("A\xCC\x88nne@EXAMPLE.com"), "EMAIL_EXISTS"); // Änne, decomposed
    EXPECT_EQ(signUp("jos\xC3\xA9@example.com"), "");              // josé
    EXPECT_EQ(signUp("jose\xCC\x81@example.com"), "EMAIL_EXISTS"); // josé, decomposed
    // Most of these cannot be seen when printed, so two different accounts could show the same
    // address.
    const char* refused[] = {
        "a\xE2\x80\x8B@example.com", // zero-width space
        "a\xE2\x80\x8D@example.com", // zero-width joiner
        "a\xEF\xBB\xBF@example.com", // byte-order mark
        "a\xE2\x80\xAE@example.com", // right-to-left override
        "a\xE2\x81\xA6@example.com", // left-to-right isolate
        "a\x07@example.com",         // a control
        "a\xC2\x85@example.com",     // next line
        "a b@example.com",           // a space
    };
    for (const char* email : refused)
        EXPECT_EQ(signUp(email), "INVALID_EMAIL") << email;
    Reply signIn = Accounts(server, "signInWithPassword",
                            {{"email", "\xC3\x84NNE@example.COM"}, {"password", "secret-1"}});
    EXPECT_EQ(signIn.status, 200) << signIn.body;
    // The account answers with one normal form, lower case and composed, whatever spelling signed
    // up or signed in.
    EXPECT_EQ(signIn.Json()["email"], "\xC3\xA4nne@example.com");
}

// Password hashes beyond the gate's slots are refused at once rather than queued behind the others.
TEST(ConcurrencyGateTest, TasksBeyondTheSlotsAreRefusedUntilOneEnds) {
    ConcurrencyGate gate(1);
    {
        // A pass holds its slot for as long as it lives; the closing brace gives the slot back,
        // which the next Enter depends on.
        ConcurrencyGate::Pass first = gate.Enter();
        EXPECT_TRUE(first);
        EXPECT_FALSE(gate.Enter());
    }
    EXPECT_TRUE(gate.Enter());
    // Zero means no limit, not a gate without slots.
    ConcurrencyGate unbounded(0);
    ConcurrencyGate::Pass a = unbounded.Enter(), b = unbounded.Enter();
    EXPECT_TRUE(a && b);
}

// Under a storm of guesses the open slots are always taken; the kept one still lets a known
// account in, and only one.
TEST(ConcurrencyGateTest, TasksThatGoFirstHaveTheKeptSlotsWhenTheOpenOnesAreTaken) {
    // Two open slots and one kept, so at most three tasks run at once.
    ConcurrencyGate gate(2, 1);
    // The passes need names: a temporary one would free its slot at the end of the statement, and
    // the gate would not stay full.
    ConcurrencyGate::Pass storm1 = gate.Enter(), storm2 = gate.Enter();
    ASSERT_TRUE(storm1 && storm2);
    EXPECT_FALSE(gate.Enter()) << "a guess finds no slot";
    {
        ConcurrencyGate::Pass known = gate.Enter(true);
        EXPECT_TRUE(known);
        EXPECT_FALSE(gate.Enter(true)) << "the kept slots are bounded too";
        EXPECT_FALSE(gate.Enter());
    }
    // The storm's two passes are still held, so this can only be the kept slot that the inner
    // scope freed.
    EXPECT_TRUE(gate.Enter(true)) << "the kept slot is given back";
    // A task that goes first takes an open slot when there is one, leaving the kept one.
    ConcurrencyGate roomy(1, 1);
    ConcurrencyGate::Pass open = roomy.Enter(true);
    EXPECT_TRUE(open);
    // Had the task before taken the kept slot, the open one would be free and this would succeed.
    EXPECT_FALSE(roomy.Enter());
    EXPECT_TRUE(roomy.Enter(true));
}

} // namespace
} // namespace tumbra::backend::test
