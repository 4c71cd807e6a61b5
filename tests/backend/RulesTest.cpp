// Every rule of the shipped rules files, allowed and denied, through the real sign-up route and
// real ID tokens.
#include <gtest/gtest.h>

#include "TestServer.h"

namespace tumbra::backend::test {
namespace {

using nlohmann::json;

// Selects which credential Token gives a request. A failing row prints this as a number: 0 for
// Nobody, 1 for Alice, 2 for Bob and 3 for Operator.
enum class Who { Nobody, Alice, Bob, Operator };

// One request and the status it must get. The rows of a table run in order against one server, so
// an accepted write is still there for the rows and checks after it.
struct Case {
    const char* ns;
    const char* method;
    std::string path; // "{alice}" stands for Alice's uid
    // Raw JSON text, so a string value carries its own quotes. "{alice}" is filled in here too, as
    // the PATCH rows and the write to /ranking.json name her record in a key of the body.
    std::string body;
    Who who;
    // 401 is expected for a missing token, for another user's token and for a value the rules
    // reject alike, so the row's other fields tell which rule is on trial.
    int status;
};

// gtest builds a new fixture for each TEST_F, so each test has its own server and its own two
// accounts, and nothing written in one test is seen by another.
class RulesTest : public ::testing::Test {
protected:
    // The accounts exist only from here on: Fill needs Alice's uid and Token needs both ID tokens,
    // so neither may be used before SetUp has run.
    void SetUp() override {
        alice = server.SignUp();
        bob = server.SignUp();
    }

    // Nobody gives an empty string, which Run hands to Target just as it does a real token.
    std::string Token(Who who) const {
        switch (who) {
        case Who::Nobody:
            return {};
        case Who::Alice:
            return alice.idToken;
        case Who::Bob:
            return bob.idToken;
        case Who::Operator:
            return kOperatorToken;
        }
        // Reached only by a value outside the enumerators; it gives every path a return value.
        return {};
    }

    // Works on its own copy and replaces each placeholder, 7 being the length of "{alice}". With
    // the uid u1, "/users/{alice}.json" becomes "/users/u1.json". The search restarts from the
    // front after a replacement, so the loop ends only because a uid does not itself contain the
    // placeholder.
    std::string Fill(std::string text) const {
        for (size_t at; (at = text.find("{alice}")) != std::string::npos;)
            text.replace(at, 7, alice.uid);
        return text;
    }

    // Fills the path and the body, sends them with the row's credential and compares the status
    // alone; what was stored is checked by the tests themselves. EXPECT rather than ASSERT lets
    // the later rows run after a failure, and the message shows the path before filling, so it can
    // be matched to its row.
    void Run(const Case& c) {
        Reply reply = server.Send(c.method, Target(Fill(c.path), c.ns, Token(c.who)), Fill(c.body));
        EXPECT_EQ(reply.status, c.status) << c.ns << " " << c.method << " " << c.path << " " << c.body
                                          << " as " << static_cast<int>(c.who) << ": " << reply.body;
    }

    TestServer server;
    Account alice, bob;
};

// Covers both ways of writing the value, directly at its path and through a PATCH of the root, so
// that a rule on the child cannot be bypassed from its parent.
TEST_F(RulesTest, CommonIsReadByAnyoneAndWrittenByTheOperatorOnly) {
    // The operator's write comes first so that the reads have something to find and the refused
    // writes have a value they could damage.
    const Case cases[] = {
        {"Common", "PUT", "/aosVer.json", "\"1.0.0\"", Who::Operator, 200},
        {"Common", "GET", "/aosVer.json", "", Who::Nobody, 200},
        {"Common", "GET", "/.json", "", Who::Alice, 200},
        {"Common", "PUT", "/aosVer.json", "\"9.9.9\"", Who::Nobody, 401},
        {"Common", "PUT", "/aosVer.json", "\"9.9.9\"", Who::Alice, 401},
        {"Common", "PATCH", "/.json", R"({"aosVer": "9.9.9"})", Who::Alice, 401},
        {"Common", "DELETE", "/aosVer.json", "", Who::Bob, 401},
    };
    for (const Case& c : cases)
        Run(c);
    // The refused rows tried to write 9.9.9 or to delete the value, so reading 1.0.0 shows that
    // they changed nothing besides answering 401. No token is sent, which again shows the read is
    // open.
    EXPECT_EQ(server.Send("GET", "/aosVer.json?ns=Common").Json(), "1.0.0");
}

// The same rows run in three namespaces with the same two accounts, since an ID token is not tied
// to one namespace.
TEST_F(RulesTest, UserRecordsBelongToTheirUser) {
    for (const char* ns : {"User0", "User7", "TestUser"}) {
        // Keys in a root PATCH are paths, and each is held to the rules of the place it points to:
        // Alice's passes, with a slash at its end, and Bob's to the same place does not. The
        // accepted bestScore goes from 0 to 12 to 2147483647, the largest signed 32-bit number;
        // one more is refused.
        const Case cases[] = {
            {ns, "PUT", "/users/{alice}/state.json", R"({"bestScore": 0})", Who::Alice, 200},
            {ns, "PATCH", "/.json", R"({"users/{alice}/state/bestScore/": 12})", Who::Alice, 200},
            {ns, "GET", "/users/{alice}.json", "", Who::Alice, 200},
            {ns, "GET", "/users/{alice}.json", "", Who::Bob, 401},
            {ns, "GET", "/users/{alice}.json", "", Who::Nobody, 401},
            {ns, "GET", "/users.json", "", Who::Alice, 401},
            {ns, "PUT", "/users/{alice}/state.json", R"({"bestScore": 99})", Who::Bob, 401},
            {ns, "PUT", "/users/{alice}/state.json", R"({"bestScore": 99})", Who::Nobody, 401},
            {ns, "PATCH", "/.json", R"({"users/{alice}/state/bestScore": 99})", Who::Bob, 401},
            // The best score is a whole number of the game's 32-bit range.
            {ns, "PUT", "/users/{alice}/state/bestScore.json", "12.5", Who::Alice, 401},
            {ns, "PUT", "/users/{alice}/state/bestScore.json", "\"12\"", Who::Alice, 401},
            {ns, "PUT", "/users/{alice}/state/bestScore.json", "-1", Who::Alice, 401},
            {ns, "PUT", "/users/{alice}/state/bestScore.json", "true", Who::Alice, 401},
            {ns, "PUT", "/users/{alice}/state/bestScore.json", "2147483648", Who::Alice, 401},
            {ns, "PUT", "/users/{alice}.json", R"({"state": {"bestScore": "x"}})", Who::Alice, 401},
            {ns, "PATCH", "/users/{alice}/state.json", R"({"bestScore": 1.25})", Who::Alice, 401},
            {ns, "PUT", "/users/{alice}/state/bestScore.json", "2147483647", Who::Alice, 200},
        };
        for (const Case& c : cases)
            Run(c);
        // Compares the whole record, not just the score, so anything stored beside state or
        // bestScore would fail the test too.
        EXPECT_EQ(server.Send("GET", Target("/users/" + alice.uid + ".json", ns, alice.idToken)).Json(),
                  json::parse(R"({"state": {"bestScore": 2147483647}})"))
            << ns;
    }
}

// Every write by a player is refused, whatever its value, and then one by the operator is accepted
// at the same path.
TEST_F(RulesTest, RankingIsReadBySignedInUsersAndWrittenByTheOperatorAlone) {
    for (const char* ns : {"Ranking", "TestRanking"}) {
        // Reading /ranking is allowed to Bob, but reading the root above it is refused to Alice: a
        // grant on a child does not open its parent. In the last row one PATCH names her record
        // and another key, and the whole request is refused.
        const Case cases[] = {
            // A player's own well-formed record too: only the verifier ranks a run, once replayed.
            {ns, "PUT", "/ranking/{alice}.json", R"("57,1717243200000")", Who::Alice, 401},
            {ns, "PATCH", "/.json", R"({"ranking/{alice}/": "58,1717243200001"})", Who::Alice, 401},
            {ns, "GET", "/ranking.json", "", Who::Bob, 200},
            {ns, "GET", "/ranking/{alice}.json", "", Who::Bob, 200},
            {ns, "GET", "/ranking.json", "", Who::Nobody, 401},
            {ns, "GET", "/.json", "", Who::Alice, 401},
            {ns, "PUT", "/ranking/{alice}.json", R"("1,2")", Who::Bob, 401},
            {ns, "PUT", "/ranking/{alice}.json", R"("1,2")", Who::Nobody, 401},
            {ns, "PUT", "/ranking.json", R"({"{alice}": "1,2"})", Who::Alice, 401},
            {ns, "PUT", "/ranking/{alice}.json", R"("57")", Who::Alice, 401},
            {ns, "PUT", "/ranking/{alice}.json", R"("57,12,3")", Who::Alice, 401},
            {ns, "PUT", "/ranking/{alice}.json", R"("57, 12")", Who::Alice, 401},
            {ns, "PUT", "/ranking/{alice}.json", R"("x,1717243200000")", Who::Alice, 401},
            {ns, "PUT", "/ranking/{alice}.json", "57", Who::Alice, 401},
            {ns, "PUT", "/ranking/{alice}/sub.json", R"("1,2")", Who::Alice, 401},
            // The game's record and nothing larger: a 32-bit score and a millisecond time.
            {ns, "PUT", "/ranking/{alice}.json", R"("2147483648,1")", Who::Alice, 401},
            {ns, "PUT", "/ranking/{alice}.json", R"("99999999999999999999,1")", Who::Alice, 401},
            {ns, "PUT", "/ranking/{alice}.json", "\"" + std::string(60000, '1') + ",1\"", Who::Alice, 401},
            {ns, "PUT", "/ranking/{alice}.json", "\"1," + std::string(60000, '1') + "\"", Who::Alice, 401},
            {ns, "PUT", "/ranking/{alice}.json", R"("-1,1717243200000")", Who::Alice, 401},
            {ns, "PUT", "/ranking/{alice}.json", R"("07,1717243200000")", Who::Alice, 401},
            {ns, "PUT", "/ranking/{alice}.json", R"("0,0")", Who::Alice, 401},
            {ns, "PUT", "/ranking/{alice}.json", R"("2147483647,1717243200000")", Who::Alice, 401},
            {ns, "PATCH", "/.json", R"({"ranking/{alice}": "3,3", "other": 1})", Who::Alice, 401},
        };
        for (const Case& c : cases)
            Run(c);
        // Read before the operator writes: null shows that none of the refused rows left a record
        // behind.
        EXPECT_TRUE(
            server.Send("GET", Target("/ranking/" + alice.uid + ".json", ns, bob.idToken)).Json().is_null());
        const std::string today = "57," + std::to_string(NowMs()); // the board keeps today's records
        server.OperatorWrite("/ranking/" + alice.uid + ".json", ns, today);
        EXPECT_EQ(server.Send("GET", Target("/ranking/" + alice.uid + ".json", ns, bob.idToken)).Json(),
                  today);
        // Run after the operator's write so that there is a record to delete; the refusal is then
        // about the right to delete, not about an empty path.
        Run({ns, "DELETE", "/ranking/{alice}.json", "", Who::Alice, 401});
    }
}

// One path is written with 1 by a valid token, then tried with 2 by a forged one and with 3 by an
// expired one, so the value left at the end tells which writes took effect.
TEST_F(RulesTest, ExpiredAndForgedTokensAreRefused) {
    const std::string best = "/users/" + alice.uid + "/state/bestScore.json";
    std::string target = Target(best, "TestUser", alice.idToken);
    EXPECT_EQ(server.Send("PUT", target, "1").status, 200);

    std::string forged = alice.idToken;
    // An A becomes B and anything else becomes A, so the token is sure to differ. The last
    // character is left alone because in unpadded base64url it can hold spare bits that decoding
    // drops, and changing only those could leave the signature the same.
    forged[forged.size() - 2] = forged[forged.size() - 2] == 'A' ? 'B' : 'A';
    Reply forgedReply = server.Send("PUT", Target(best, "TestUser", forged), "2");
    EXPECT_EQ(forgedReply.status, 401);

    // The target sent next is the one accepted above, so the token's age is all that has changed
    // about its credential.
    server.AdvanceClock(std::chrono::hours(2));
    Reply expired = server.Send("PUT", target, "3");
    EXPECT_EQ(expired.status, 401);
    EXPECT_TRUE(expired.Json().contains("error"));
    // Any signed-in user may read the ranking, so this refusal shows that an expired token does
    // not count as signed in.
    EXPECT_EQ(server.Send("GET", Target("/ranking.json", "Ranking", alice.idToken)).status, 401);

    // A token issued after the clock moved is accepted, which ties the refusals above to the age
    // of the old one and not to the move itself.
    Account fresh = server.SignUp();
    EXPECT_EQ(server.Send("GET", Target("/ranking.json", "Ranking", fresh.idToken)).status, 200);
    // Still the first value: neither 2 nor 3 was stored.
    EXPECT_EQ(server.OperatorRead(best, "TestUser"), 1);
}

} // namespace
} // namespace tumbra::backend::test
