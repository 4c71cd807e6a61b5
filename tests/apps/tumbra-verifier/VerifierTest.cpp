// The verifier against a real tumbra-server: players submit, the verifier replays and ranks; the
// server refuses what a player may not write; verifiers that share a server replay each run once.
#include <condition_variable>
#include <csignal>
#include <map>
#include <mutex>

#include "RecordsFixture.h"
#include "Verifier.h"
#include "backend/TestServer.h"
#include "protocol/RankingRecord.h"

using namespace verifiertest;
using tumbra::backend::test::Account;
using tumbra::backend::test::kOperatorToken;
using tumbra::backend::test::Target;
using tumbra::backend::test::TestServer;
using tumbra::verifier::Verifier;
using tumbra::verifier::VerifierOptions;

namespace {

// Submit and Ranking address this instance and Options lists it for the verifier, so the three
// must agree: with another name in one of them, WaitFor would run out its minute.
constexpr const char* kNs = "TestRanking";

// The verdicts the verifiers told of, waited for without a clock of the test's own.
class Verdicts {
public:
    void Attach(Verifier& verifier) {
        // The handler keeps a plain pointer to this object. The tests hold their verifiers as
        // locals, which are destroyed before the fixture's members, so the pointer stays good for
        // as long as a verifier can call it.
        verifier.onVerdict = [this](const std::string&, const std::string& uid,
                                    const Korvel::SubmissionVerdict& v) {
            std::lock_guard lock(mutex_);
            byUid_[uid].push_back(v);
            // Counts verdicts, not users: a user judged twice adds two. It changes under the same
            // lock as the map, so a waiter that sees the count also finds the verdict in Of.
            ++count_;
            changed_.notify_all();
        };
    }
    // False when they have not come within a minute: a verifier that hangs fails the test, not the run.
    bool WaitFor(int count) {
        std::unique_lock lock(mutex_);
        // The condition is tested before the first sleep, so verdicts that came before the call
        // count too. The count is a running total: after WaitFor(2), WaitFor(3) waits for one
        // more.
        return changed_.wait_for(lock, std::chrono::minutes(1), [&] { return count_ >= count; });
    }
    // Returns a copy, so the caller can read it without the lock while verdicts still arrive. A
    // user without a verdict gets an empty list, so wait for the verdict before calling back() on
    // it.
    std::vector<Korvel::SubmissionVerdict> Of(const std::string& uid) {
        std::lock_guard lock(mutex_);
        return byUid_[uid];
    }
    int Count() {
        std::lock_guard lock(mutex_);
        return count_;
    }

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    std::map<std::string, std::vector<Korvel::SubmissionVerdict>> byUid_;
    int count_ = 0;
};

class VerifierTest : public testing::Test {
protected:
    // The defaults, shard 0 of 1, give one verifier all the users. Verifiers that share a server
    // need the same shards and a different shard each, as 0 of 2 and 1 of 2.
    VerifierOptions Options(int shard = 0, int shards = 1) {
        VerifierOptions options;
        options.server = "http://127.0.0.1:" + std::to_string(server_.Port());
        options.operatorToken = kOperatorToken;
        options.instances = {kNs};
        options.threads = 2;
        options.shard = shard;
        options.shards = shards;
        return options;
    }
    // Hands back the HTTP status instead of checking it, so the calling test can assert on it. The
    // token comes from the account and the path from uid, two separate arguments.
    int Submit(const Account& as, const std::string& uid, const nlohmann::json& node) {
        return server_.Send("PUT", Target("/submissions/" + uid + ".json", kNs, as.idToken), node.dump())
            .status;
    }
    // Read with the operator's rights, so it does not depend on a player's token. A user without a
    // ranking record gives a JSON null, which the tests check with is_null.
    nlohmann::json Ranking(const std::string& uid) {
        return server_.OperatorRead("/ranking/" + uid + ".json", kNs);
    }

    // GoogleTest makes a new fixture for each test, so each one starts with its own server and an
    // empty set of verdicts.
    TestServer server_;
    Verdicts verdicts_;
};

TEST_F(VerifierTest, ARealRunIsRankedWithItsReplayedScoreAndAForgedClaimIsNot) {
    Verifier verifier(Options());
    // Attached before Start, so that no verdict can come while nobody listens.
    verdicts_.Attach(verifier);
    ASSERT_TRUE(verifier.Start());
    const Korvel::Tumbra::RunRecord& real = RealRun();
    const Account alice = server_.SignUp(), bob = server_.SignUp();

    ASSERT_EQ(Submit(alice, alice.uid, SubmissionOf(real.ToLine(), "-alice").ToJson()), 200);
    // Resigned gives the edited record a matching digest, so the line reads as undamaged and only
    // the replay can show that the score of 10000 was not played.
    ASSERT_EQ(
        Submit(bob, bob.uid,
               SubmissionOf(Resigned(real.ToLine(), [](nlohmann::json& j) { j["result"]["score"] = 10000; }),
                            "-bob")
                   .ToJson()),
        200);
    // The two verdicts may come in either order; what matters is that both are in before the
    // server's nodes are read.
    ASSERT_TRUE(verdicts_.WaitFor(2));

    EXPECT_EQ(Ranking(alice.uid),
              tumbra::protocol::FormatRankingRecord({real.result.score, real.playedAtMs}));
    const nlohmann::json mine = server_.OperatorRead("/submissions/" + alice.uid + ".json", kNs);
    EXPECT_EQ(mine["state"], "accepted");
    EXPECT_EQ(mine["verifiedScore"], real.result.score);
    EXPECT_EQ(mine["ranked"], true);
    EXPECT_GT(mine["timing"]["jumps"].get<int>(), 0);

    EXPECT_TRUE(Ranking(bob.uid).is_null()) << Ranking(bob.uid);
    const nlohmann::json forged = server_.OperatorRead("/submissions/" + bob.uid + ".json", kNs);
    EXPECT_EQ(forged["state"], "rejected");
    EXPECT_NE(forged["reason"].get<std::string>().find("differs from the replay's"), std::string::npos);
    // The player reads the verdict on its own submission, as the game does.
    EXPECT_EQ(
        server_.Send("GET", Target("/submissions/" + bob.uid + ".json", kNs, bob.idToken)).Json()["state"],
        "rejected");

    // Judged, the player may submit again; a run that does not beat the day's record is accepted but
    // leaves the board as it was.
    Korvel::RunSubmission lower =
        SubmissionOf(Resigned(real.ToLine(),
                              [](nlohmann::json& j) { j["played_at"] = j["played_at"].get<int64_t>() + 1; }),
                     "-again");
    // The edited record has the same score and a time of play one higher, so its replay ties with
    // the record on the board.
    ASSERT_EQ(Submit(alice, alice.uid, lower.ToJson()), 200);
    ASSERT_TRUE(verdicts_.WaitFor(3));
    EXPECT_TRUE(verdicts_.Of(alice.uid).back().accepted);
    EXPECT_FALSE(verdicts_.Of(alice.uid).back().ranked);
    // Compares the whole record, not just the score: had the tie been written, the score would be
    // the same but the time would be one higher.
    EXPECT_EQ(Ranking(alice.uid),
              tumbra::protocol::FormatRankingRecord({real.result.score, real.playedAtMs}));
    // The forged run is replayed as well, which makes three; only Alice's first run reached the
    // board, which makes one write.
    EXPECT_EQ(verifier.Replays(), 3);
    EXPECT_EQ(verifier.RankingWrites(), 1);
}

TEST_F(VerifierTest, APlayerWritesOnlyItsOwnPendingSubmissionAndNeverTheRanking) {
    // No verifier here: what the server itself refuses. The server answers the 10 MB body before it
    // has read it all, and the client's write into the closed connection must not end the test.
    std::signal(SIGPIPE, SIG_IGN);
    const Account alice = server_.SignUp(), bob = server_.SignUp();
    const nlohmann::json sound = SubmissionOf(RealRun().ToLine()).ToJson();
    // Edits a fresh copy each time, so a case differs from the sound submission by its own edit
    // alone.
    auto with = [&](const std::function<void(nlohmann::json&)>& edit) {
        nlohmann::json node = sound;
        edit(node);
        return node;
    };
    struct Case {
        const char* what;
        std::string method, path;
        std::string body;
        const Account* as;
        int status; // kUnread: answered 413, or the connection closed before the body was read
    };
    constexpr int kUnread = -1;
    const std::string mine = "/submissions/" + alice.uid + ".json";
    // The order matters. The first nine must leave the player's node empty, so that the tenth, its
    // own submission, is taken with 200; the last two then meet a pending one. The 10 MB record is
    // 10 << 20, or 10485760, characters.
    const Case cases[] = {
        {"a direct write of the ranking", "PUT", "/ranking/" + alice.uid + ".json", R"("2147483647,1")",
         &alice, 401},
        {"the ranking in a multi-path write", "PATCH", "/.json",
         nlohmann::json({{"ranking/" + alice.uid, "5,1"}}).dump(), &alice, 401},
        {"another user's submission", "PUT", "/submissions/" + bob.uid + ".json", sound.dump(), &alice, 401},
        {"a submission without a sign-in", "PUT", mine, sound.dump(), nullptr, 401},
        {"a submission that says it is accepted", "PUT", mine,
         with([](nlohmann::json& n) { n["state"] = "accepted"; }).dump(), &alice, 401},
        {"a submission without its record", "PUT", mine,
         with([](nlohmann::json& n) { n.erase("record"); }).dump(), &alice, 401},
        {"a submission with a field of its own", "PUT", mine,
         with([](nlohmann::json& n) { n["verifiedScore"] = 1; }).dump(), &alice, 401},
        {"a record over the rules' bound", "PUT", mine,
         with([](nlohmann::json& n) { n["record"] = std::string(60001, 'x'); }).dump(), &alice, 401},
        {"a 10 MB submission", "PUT", mine,
         with([](nlohmann::json& n) { n["record"] = std::string(10u << 20, 'x'); }).dump(), &alice, kUnread},
        {"the player's own submission", "PUT", mine, sound.dump(), &alice, 200},
        {"a second one while the first is pending", "PUT", mine,
         with([](nlohmann::json& n) { n["id"] = "-2"; }).dump(), &alice, 401},
        {"taking back the pending one", "DELETE", mine, "", &alice, 401},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const int status =
            server_.Send(c.method, Target(c.path, kNs, c.as ? c.as->idToken : ""), c.body).status;
        if (c.status == kUnread)
            EXPECT_TRUE(status == 413 || status == 0) << status;
        else
            EXPECT_EQ(status, c.status);
    }
    EXPECT_TRUE(Ranking(alice.uid).is_null());
    // The first submission's id is still there: a second one let through would have left "-2", and
    // a deletion no id at all.
    EXPECT_EQ(server_.OperatorRead(mine, kNs)["id"], sound["id"]);
    // Everybody signed in reads the board; only its owner reads a submission.
    EXPECT_EQ(server_.Send("GET", Target("/ranking.json", kNs, bob.idToken)).status, 200);
    EXPECT_EQ(server_.Send("GET", Target(mine, kNs, bob.idToken)).status, 401);
}

TEST_F(VerifierTest, TwoVerifiersOnOneServerReplayEachRunOnceFromThePendingOnesOn) {
    const std::string line = RealRun().ToLine();
    std::vector<Account> players;
    for (int i = 0; i < 8; ++i)
        players.push_back(server_.SignUp());
    // Half are pending before the verifiers start, half come through the stream.
    for (int i = 0; i < 4; ++i)
        ASSERT_EQ(Submit(players[i], players[i].uid, SubmissionOf(line, "-" + std::to_string(i)).ToJson()),
                  200);
    // Both report to the same Verdicts, so its count covers the pair, and a run judged by both
    // would show as an extra verdict.
    Verifier first(Options(0, 2)), second(Options(1, 2));
    verdicts_.Attach(first);
    verdicts_.Attach(second);
    ASSERT_TRUE(first.Start());
    ASSERT_TRUE(second.Start());
    for (int i = 4; i < 8; ++i)
        ASSERT_EQ(Submit(players[i], players[i].uid, SubmissionOf(line, "-" + std::to_string(i)).ToJson()),
                  200);
    ASSERT_TRUE(verdicts_.WaitFor(8));
    first.Stop();
    second.Stop();

    EXPECT_EQ(verdicts_.Count(), 8);
    // Only the sums are fixed. How the eight users divide between the shards depends on the uids
    // that SignUp gave them.
    EXPECT_EQ(first.Replays() + second.Replays(), 8);
    EXPECT_EQ(first.RankingWrites() + second.RankingWrites(), 8);
    for (const Account& player : players) {
        // The total alone would also be 8 if one player had two verdicts and another none.
        EXPECT_EQ(verdicts_.Of(player.uid).size(), 1u) << player.uid;
        EXPECT_FALSE(Ranking(player.uid).is_null()) << player.uid;
    }
}

TEST(VerifierOptionsTest, OptionsThatCannotWorkAreRefusedAtTheStart) {
    struct Case {
        const char* what;
        std::function<void(VerifierOptions&)> edit;
    };
    const Case cases[] = {
        {"no address", [](VerifierOptions& o) { o.server = "127.0.0.1:8787"; }},
        {"no token", [](VerifierOptions& o) { o.operatorToken.clear(); }},
        {"no threads", [](VerifierOptions& o) { o.threads = 0; }},
        {"a shard beyond the count", [](VerifierOptions& o) { o.shard = 2; }},
        {"no instance", [](VerifierOptions& o) { o.instances.clear(); }},
    };
    for (const Case& c : cases) {
        VerifierOptions options;
        options.server = "http://127.0.0.1:1";
        options.operatorToken = "t";
        // With two shards the valid numbers are 0 and 1, so the case that sets 2 is the first one
        // past the end.
        options.shards = 2;
        c.edit(options);
        EXPECT_FALSE(Verifier(options).Start()) << c.what;
    }
    // Every user has exactly one verifier, the same on every machine.
    EXPECT_EQ(tumbra::verifier::ShardOf("any", 1), 0);
    std::set<int> shards;
    for (int i = 0; i < 64; ++i)
        shards.insert(tumbra::verifier::ShardOf("user" + std::to_string(i), 4));
    // Equality checks both ways: a shard outside 0 to 3 would add a member, and one that none of
    // the 64 users falls to would be missing.
    EXPECT_EQ(shards, (std::set<int>{0, 1, 2, 3}));
}

} // namespace
