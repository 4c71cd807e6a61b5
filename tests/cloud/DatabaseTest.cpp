// The cloud core and the database wrapper against a real server, and against servers that fail.
#include <gmock/gmock.h>

#include "CloudFixture.h"
#include "engine/log/Log.h"
#include "engine/net/LoopbackServer.h"
#include "support/FullWorldFixture.h"

using namespace cloudtest;
using Korvel::DataSnapshot;

TEST_F(CloudTest, StartUpInitialisesBothManagersBeforeTheCallerHearsAndDrainsCoreAuthThenDatabase) {
    // StartCloud would pump until the core is up; here the object is made and started by hand so
    // the test can look between Init and the first frame.
    Korvel::MakeCloudObject(SettingsFor(server_.Get().BaseUrl()));
    std::vector<std::string> order;
    bool started = false;
    Cloud()->Init(
        [&] {
            started = true;
            EXPECT_TRUE(Auth()->IsUseable());
            EXPECT_TRUE(DB()->IsUseable());
        },
        nullptr);
    EXPECT_FALSE(started) << "the outcome waits for a late step";
    ASSERT_TRUE(PumpUntil([&] { return started; }));

    // Queued from another thread, in the order database, sign-in, core: drained core, sign-in, database.
    auto* db = DB();
    auto* auth = Auth();
    // The join ends the thread before the next step, so both callbacks already wait in their
    // queues when that frame drains them.
    std::thread([&] {
        db->AddCallBack([&] { order.push_back("db"); });
        auth->AddCallBack([&] { order.push_back("auth"); });
    }).join();
    Cloud()->Core()->AddCallBack([&] { order.push_back("core"); });
    // Queued by the database's own batch while it runs: a later frame.
    DB()->AddCallBack([&] { DB()->AddCallBack([&] { order.push_back("db later"); }); });
    // The database's queue now holds "db" and the callback that queues "db later". This frame runs
    // both, and what the second one adds stays for the next step.
    eng().Step();
    EXPECT_THAT(order, testing::ElementsAre("core", "auth", "db"));
    eng().Step();
    EXPECT_THAT(order, testing::ElementsAre("core", "auth", "db", "db later"));
}

TEST_F(CloudTest, WritesReadsPushesAndTheExistenceCache) {
    StartCloud();
    const std::string uid = SignIn();
    auto* db = DB();
    const std::string user = "users/" + uid + "/";

    // The existence cache knows nothing of the path yet; after the save and load below it answers
    // true, and after the removal false again.
    EXPECT_FALSE(db->IsExistsData(user + "state"));
    int saved = 0, failed = 0;
    // One atomic update across two paths; the ranking entry breaks its rule, so neither is written.
    db->SaveDataAtOnce(
        "TestUser", {{user + "state", {{"bestScore", 3}}}, {"ranking/" + uid, 5}}, [&] { ++saved; },
        [&] { ++failed; });
    // Waiting on the sum ends the wait on either outcome, so a wrongly accepted write shows in the
    // next check and not as a timeout.
    ASSERT_TRUE(PumpUntil([&] { return saved + failed == 1; }));
    EXPECT_EQ(failed, 1);
    // The operator's read goes past the client and its cache: null shows that the valid state was
    // held back along with the refused ranking entry.
    EXPECT_TRUE(Read("/users/" + uid + ".json", "TestUser").is_null());

    // The path "state/" ends in a slash here, yet the node read back below is plain "state". The
    // failed count still stands at 1 from the first try, so this wait goes by the saved count
    // alone.
    db->SaveDataAtOnce(
        "TestUser", {{user + "state/", {{"bestScore", 3}}}, {user + "name", "kim"}}, [&] { ++saved; },
        [&] { ++failed; });
    ASSERT_TRUE(PumpUntil([&] { return saved == 1; }));
    EXPECT_EQ(Read("/users/" + uid + ".json", "TestUser"),
              nlohmann::json({{"state", {{"bestScore", 3}}}, {"name", "kim"}}));

    std::vector<DataSnapshot> snapshots;
    bool loaded = false;
    db->LoadData(
        "TestUser", user + "state", [&](const DataSnapshot& s) { snapshots.push_back(s); },
        [&] {
            loaded = true;
            EXPECT_EQ(snapshots.size(), 1u) << "the data callback runs first";
        },
        nullptr);
    ASSERT_TRUE(PumpUntil([&] { return loaded; }));
    EXPECT_TRUE(snapshots[0].Exists);
    // Both sides are compared as parsed JSON, so spacing and key order in the raw text do not
    // matter.
    EXPECT_EQ(nlohmann::json::parse(snapshots[0].RawJson), nlohmann::json({{"bestScore", 3}}));
    EXPECT_TRUE(db->IsExistsData(user + "state"));

    bool removed = false;
    db->RemoveData("TestUser", user + "state", [&] { removed = true; });
    ASSERT_TRUE(PumpUntil([&] { return removed; }));
    EXPECT_FALSE(db->IsExistsData(user + "state"));

    // Two pushes under one path get two keys, in the order they were made.
    int pushed = 0;
    db->PushData(
        "TestUser", user + "scores/", 7, [&] { ++pushed; }, nullptr);
    db->PushData(
        "TestUser", user + "scores/", 8, [&] { ++pushed; }, nullptr);
    ASSERT_TRUE(PumpUntil([&] { return pushed == 2; }));
    // nlohmann::json keeps an object's keys sorted, so begin() is the smallest key. Finding 7
    // there and 8 after it shows that the generated keys sort in the order of the pushes.
    auto scores = Read("/users/" + uid + "/scores.json", "TestUser");
    ASSERT_EQ(scores.size(), 2u);
    EXPECT_EQ(scores.begin().value(), 7);
    EXPECT_EQ((++scores.begin()).value(), 8);

    // An unknown key reads the default instance; an empty path its root.
    Write("/aosVer.json", "Common", "1.2.0");
    std::string common;
    db->LoadData(
        "NoSuchKey", "", [&](const DataSnapshot& s) { common = s.RawJson; }, nullptr, nullptr);
    ASSERT_TRUE(PumpUntil([&] { return !common.empty(); }));
    // The match is exact because this test's other writes go to the TestUser instance, which
    // leaves aosVer as the one child of Common's root.
    EXPECT_EQ(nlohmann::json::parse(common), nlohmann::json({{"aosVer", "1.2.0"}}));
}

TEST_F(CloudTest, QueriesBecomeRestParameters) {
    StartCloud();
    for (int i = 1; i <= 4; ++i)
        Write("/board/u" + std::to_string(i) + ".json", "Common", i * 10);
    Korvel::DatabaseQuery query;
    query.dbKey = "Common";
    query.path = "board";
    query.order = Korvel::DatabaseQuery::Order::Value;
    // By value the children stand as u1=10, u2=20, u3=30, u4=40, so the last two are u3 and u4.
    query.limitToLast = 2;
    std::string raw;
    DB()->LoadDataQuery(
        query, [&](const DataSnapshot& s) { raw = s.RawJson; }, nullptr, nullptr);
    ASSERT_TRUE(PumpUntil([&] { return !raw.empty(); }));
    EXPECT_EQ(nlohmann::json::parse(raw), nlohmann::json({{"u3", 30}, {"u4", 40}}));
}

TEST_F(CloudTest, ValueAndChildListenersFollowTheStream) {
    StartCloud();
    std::vector<std::string> values, added;
    DB()->AddValueChangedEventHandler(
        "v", "live", [&](const DataSnapshot& s) { values.push_back(s.RawJson); }, nullptr, nullptr);
    // Registering the same key and path again adds no second listener, and its null callbacks do
    // not replace the first ones: the count stays 1 and values still arrive below.
    DB()->AddValueChangedEventHandler("v", "live", nullptr, nullptr, nullptr);
    DB()->AddChildChangedEventHandler(
        Korvel::ChildChangedType::ChildAdded, "c", "live",
        [&](const DataSnapshot& s) { added.push_back(s.Key); }, nullptr, nullptr);
    // The same key and path under another change type is a listener of its own, hence a child
    // count of 2.
    DB()->AddChildChangedEventHandler(Korvel::ChildChangedType::ChildRemoved, "c", "live", nullptr, nullptr,
                                      nullptr);
    EXPECT_EQ(DB()->ValueListenerCount(), 1u);
    EXPECT_EQ(DB()->ChildListenerCount(), 2u);
    // A new listener first hears the node's present value, "null" while nothing is there. Waiting
    // for it before the write keeps the write a separate, second event.
    ASSERT_TRUE(PumpUntil([&] { return values.size() == 1; }));
    EXPECT_EQ(values[0], "null");
    Write("/live/a.json", "Common", 1);
    // The two listeners may hear of the write in different frames, so the wait asks for both.
    ASSERT_TRUE(PumpUntil([&] { return values.size() == 2 && added.size() == 1; }));
    // The value listener gets the whole node again, {"a":1}, while the child listener gets a
    // snapshot of the one child, keyed "a".
    EXPECT_EQ(nlohmann::json::parse(values[1]), nlohmann::json({{"a", 1}}));
    EXPECT_EQ(added[0], "a");
    // Removing a key that has no listener must be harmless.
    DB()->RemoveValueChangedEventHandler("never registered");
    // The reset is given the path "live", not the key "v" that the listener was registered under.
    DB()->ResetValueChangedEventHandler(std::string("live"));
    EXPECT_EQ(DB()->ValueListenerCount(), 0u);
}

TEST_F(CloudTest, ARefusedTokenIsRefreshedOnceAndTheRequestTriedAgain) {
    StartCloud();
    const std::string uid = SignIn();
    Write("/users/" + uid + ".json", "TestUser", {{"state", {{"bestScore", 4}}}});
    // The server's clock moves past the token's lifetime; the client still thinks it fresh.
    server_.AdvanceClock(std::chrono::hours(2));
    std::string raw;
    bool failed = false;
    // The first try goes out with the old token and is refused. The callbacks hear only how the
    // second try ended, so the failure callback must stay silent.
    DB()->LoadData(
        "TestUser", "users/" + uid, [&](const DataSnapshot& s) { raw = s.RawJson; }, nullptr,
        [&] { failed = true; });
    ASSERT_TRUE(PumpUntil([&] { return !raw.empty() || failed; }));
    EXPECT_FALSE(failed);
    EXPECT_EQ(nlohmann::json::parse(raw)["state"]["bestScore"], 4);
}

// Servers that are not a database: every road ends in the failure path, none in a crash or a hang.
TEST_F(FullWorldTest, EveryRequestEndsInItsFailurePathWhenTheServerFailsTimesOutOrAnswersGarbage) {
    engine::test::LoopbackServer failing;
    failing.Routes().Get(R"(.*)", [](const httplib::Request&, httplib::Response& res) {
        res.status = 500;
        res.set_content("{\"error\":\"boom\"}", "application/json");
    });
    failing.Routes().Patch(R"(.*)",
                           [](const httplib::Request&, httplib::Response& res) { res.status = 500; });
    failing.Start();
    // These answers carry httplib's default status 200, so the body alone tells that this is no
    // database.
    engine::test::LoopbackServer garbage;
    garbage.Routes().Get(R"(.*)", [](const httplib::Request&, httplib::Response& res) {
        res.set_content("<html>not json</html>", "text/html");
    });
    garbage.Routes().Patch(R"(.*)", [](const httplib::Request&, httplib::Response& res) {
        res.set_content("<html>", "text/html");
    });
    garbage.Start();
    // The silent case ends through the request timeout, not through an answer.
    engine::test::SilentListener silent;

    struct Case {
        std::string name;
        std::string url;
        std::string status; // of the start-up check
    };
    const std::vector<Case> cases = {
        {"500", failing.Url(""), "UnavailableRejected"},
        {"garbage", garbage.Url(""), "UnavailableInvalid"},
        {"timeout", silent.Url(""), "UnavailableUnreachable"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        NewWorld();
        // The capture has to stand before Init, or the error line checked below could be missed.
        engine::LogCapture log;
        // A limit of 0.3 seconds in place of the default 5 keeps the silent case short and well
        // inside the 10 seconds that pump allows.
        auto& go = Korvel::MakeCloudObject(SettingsFor(c.url, 0.3));
        auto* cloud = go.GetComponent<Korvel::GlobalFirebaseManager>();
        bool started = false, failed = false;
        cloud->Init([&] { started = true; }, [&] { failed = true; });
        // The condition is asked once more after the loop, so running into the deadline returns
        // false and fails the caller's ASSERT instead of hanging.
        auto pump = [&](const std::function<bool()>& until) {
            const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
            while (!until() && std::chrono::steady_clock::now() < deadline)
                eng().Step();
            return until();
        };
        ASSERT_TRUE(pump([&] { return failed; }));
        EXPECT_FALSE(started);
        EXPECT_TRUE(log.Contains("Could not resolve all Firebase dependencies: " + c.status,
                                 engine::LogLevel::Error));

        // The wrapper used anyway fails each call the same way.
        auto* db = cloud->DB();
        // Start-up has failed, so the test points the wrapper at the same bad server and
        // initialises it itself before making requests.
        db->SetDefaultInstance(c.url);
        db->Init(cloud->InstanceTable());
        int dataCalls = 0, loadFailed = 0, saveFailed = 0, saveSucceeded = 0;
        db->LoadData(
            "Common", "x", [&](const DataSnapshot&) { ++dataCalls; }, nullptr, [&] { ++loadFailed; });
        db->SaveDataAtOnce(
            "Common", {{"x", 1}}, [&] { ++saveSucceeded; }, [&] { ++saveFailed; });
        // One load and one save give two outcomes. Counting a wrongful success too lets the wait
        // end and leaves the verdict to the checks below.
        ASSERT_TRUE(pump([&] { return loadFailed + saveFailed + saveSucceeded == 2; }));
        EXPECT_EQ(dataCalls, 0);
        EXPECT_EQ(loadFailed, 1);
        EXPECT_EQ(saveFailed, 1);
    }
}

// A write counts as stored only on the database's own answer to it: 204 and no body for a silent
// write, or the written JSON from a server that answers in full. Anything else (a proxy's page, a
// portal's login form) leaves what was written unsaved, to be sent again.
TEST_F(FullWorldTest, AWriteIsStoredOnlyOnTheDatabasesAnswer) {
    struct Answer {
        const char* name;
        int status;
        std::string body;
        const char* type;
        bool stored;
    };
    // Neither the status nor the body decides alone: an empty body is stored with 204 but not with
    // 200, and a 2xx status with a page is not stored.
    const Answer answers[] = {
        {"silent", 204, "", "", true},
        {"in full", 200, "{\"x\":1}", "application/json", true},
        {"a page", 200, "<html>Sign in to the network</html>", "text/html", false},
        {"empty", 200, "", "application/json", false},
        {"accepted with a page", 202, "<html>queued</html>", "text/html", false},
    };
    for (const Answer& a : answers) {
        SCOPED_TRACE(a.name);
        NewWorld();
        engine::test::LoopbackServer server;
        std::string parameters;
        auto answer = [&](const httplib::Request& req, httplib::Response& res) {
            parameters = req.params.count("print") ? req.get_param_value("print") : "";
            res.status = a.status;
            // With no body set_content is skipped, so the 204 answer goes out without a content
            // type as well.
            if (!a.body.empty()) res.set_content(a.body, a.type);
        };
        // One handler serves every writing method, so the test does not depend on which of them
        // each save uses.
        server.Routes().Patch(R"(.*)", answer);
        server.Routes().Put(R"(.*)", answer);
        server.Routes().Delete(R"(.*)", answer);
        server.Start();
        // The cloud's own Init is not called: its start-up check would meet a server that has no
        // GET route. The database wrapper is initialised directly instead.
        auto& go = Korvel::MakeCloudObject(SettingsFor(server.Url(""), 2));
        auto* db = go.GetComponent<Korvel::GlobalFirebaseManager>()->DB();
        db->SetDefaultInstance(server.Url(""));
        db->Init(go.GetComponent<Korvel::GlobalFirebaseManager>()->InstanceTable());
        int saved = 0, failed = 0;
        db->SaveDataAtOnce(
            "Common", {{"x", 1}}, [&] { ++saved; }, [&] { ++failed; });
        db->SaveStringData(
            "Common", "y", "2", [&] { ++saved; }, [&] { ++failed; });
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (saved + failed < 2 && std::chrono::steady_clock::now() < deadline)
            eng().Step();
        EXPECT_EQ(parameters, "silent") << "writes ask for no body";
        EXPECT_EQ(saved, a.stored ? 2 : 0);
        EXPECT_EQ(failed, a.stored ? 0 : 2);
        // The cache follows the outcome: a write that failed must not make its path count as
        // existing.
        EXPECT_EQ(db->IsExistsData("y"), a.stored);
    }
}
