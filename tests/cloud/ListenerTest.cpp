// Database listeners through a dropped stream: a server that stops and starts again, and servers
// that refuse the stream or fail for a while.
#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <memory>
#include <vector>

#include <gmock/gmock.h>

#include "CloudFixture.h"
#include "cloud/DatabaseListener.h"
#include "engine/log/Log.h"
#include "engine/net/LoopbackServer.h"
#include "support/FullWorldFixture.h"

using namespace cloudtest;
using Korvel::ChildChangedType;
using Korvel::DatabaseListener;
using Korvel::DataSnapshot;

namespace {

// The pauses the listeners on one path announced, in order.
std::vector<double> AnnouncedPauses(const engine::LogCapture& log, const std::string& path) {
    const std::string lead = "The listener on /" + path + " lost its stream";
    const std::string pause = "connects again in ";
    std::vector<double> pauses;
    for (const auto& line : log.Lines()) {
        if (line.text.find(lead) == std::string::npos) continue;
        const size_t at = line.text.find(pause);
        if (at != std::string::npos) pauses.push_back(std::atof(line.text.c_str() + at + pause.size()));
    }
    return pauses;
}

} // namespace

TEST_F(CloudTest, ListenersComeBackAfterTheServerRestartsAndReportTheNodeAsItIsThen) {
    StartCloud();
    Write("/live.json", "Common", {{"a", 1}});
    Write("/still.json", "Common", 5);
    std::vector<std::string> live, still, added, removed;
    DB()->AddValueChangedEventHandler(
        "live", "live", [&](const DataSnapshot& s) { live.push_back(s.RawJson); }, nullptr, nullptr);
    DB()->AddValueChangedEventHandler(
        "still", "still", [&](const DataSnapshot& s) { still.push_back(s.RawJson); }, nullptr, nullptr);
    DB()->AddChildChangedEventHandler(
        ChildChangedType::ChildAdded, "c", "live", [&](const DataSnapshot& s) { added.push_back(s.Key); },
        nullptr, nullptr);
    int failures = 0;
    DB()->AddChildChangedEventHandler(
        ChildChangedType::ChildRemoved, "c", "live", [&](const DataSnapshot& s) { removed.push_back(s.Key); },
        nullptr, [&] { ++failures; });
    ASSERT_TRUE(PumpUntil([&] { return live.size() == 1 && still.size() == 1 && added.size() == 1; }));
    // The removal listener says nothing on its first event and may connect a moment after the others:
    // a child that comes and goes shows when it is in step.
    for (int i = 0; i < 200 && removed.empty(); ++i) {
        Write("/live/z.json", "Common", 0);
        Write("/live/z.json", "Common", nullptr);
        PumpUntil([&] { return !removed.empty(); }, 0.02);
    }
    ASSERT_FALSE(removed.empty());
    const nlohmann::json before = {{"a", 1}};
    ASSERT_TRUE(PumpUntil([&] { return nlohmann::json::parse(live.back()) == before; }));

    engine::LogCapture log;
    const int port = server_.Port();
    server_.Get().Stop();
    // Down for a while: each listener tries again after pauses that grow.
    ASSERT_TRUE(PumpUntil([&] { return AnnouncedPauses(log, "still").size() >= 4; }));
    const std::vector<double> pauses = AnnouncedPauses(log, "still");
    for (size_t i = 0; i < pauses.size(); ++i) {
        const double longest =
            std::min(DatabaseListener::LongestRetrySeconds, DatabaseListener::FirstRetrySeconds * (1 << i));
        EXPECT_GE(pauses[i], longest / 2 - 0.05) << "try " << i;
        EXPECT_LE(pauses[i], longest + 0.05) << "try " << i;
    }

    // Back on the same address and data, where the node changed before the listeners returned.
    tumbra::backend::Settings settings = tumbra::backend::test::TestSettings(server_.DataDir());
    settings.port = port;
    ASSERT_TRUE(server_.Get().Start(settings));
    Write("/live.json", "Common", {{"b", 2}});
    const nlohmann::json changed = {{"b", 2}};
    ASSERT_TRUE(PumpUntil(
        [&] {
            return nlohmann::json::parse(live.back()) == changed && still.size() == 2 &&
                   added.back() == "b" && removed.back() == "a";
        },
        60))
        << "live " << nlohmann::json(live).dump() << " still " << nlohmann::json(still).dump() << " added "
        << nlohmann::json(added).dump() << " removed " << nlohmann::json(removed).dump();
    EXPECT_EQ(still[1], "5") << "an unchanged node is reported again on the new connection";
    EXPECT_EQ(std::count(added.begin(), added.end(), "b"), 1);
    EXPECT_EQ(std::count(removed.begin(), removed.end(), "a"), 1);
    EXPECT_EQ(failures, 0) << "a dropped stream is no database error";

    // And they follow the stream as before.
    Write("/still.json", "Common", 6);
    ASSERT_TRUE(PumpUntil([&] { return still.size() == 3; }));
    EXPECT_EQ(still[2], "6");
}

// The server ends a stream whose token has expired; the listener comes back with a new token.
TEST_F(CloudTest, AListenerWhoseTokenIsRevokedComesBackWithANewOne) {
    StartCloud();
    ASSERT_FALSE(SignIn().empty());
    Write("/live.json", "Common", 1);
    std::vector<std::string> values;
    int failures = 0;
    DB()->AddValueChangedEventHandler(
        "live", "live", [&](const DataSnapshot& s) { values.push_back(s.RawJson); }, nullptr,
        [&] { ++failures; });
    ASSERT_TRUE(PumpUntil([&] { return values.size() == 1; }));
    std::string before;
    Auth()->WithIdToken(false, [&](bool, const std::string& token) { before = token; });
    engine::LogCapture log;
    // Past the token's lifetime on the server's clock: the next keep-alive finds it expired.
    server_.AdvanceClock(std::chrono::hours(2));
    ASSERT_TRUE(PumpUntil([&] { return values.size() == 2; }));
    EXPECT_EQ(values[1], "1");
    EXPECT_EQ(failures, 0);
    std::string after;
    Auth()->WithIdToken(false, [&](bool, const std::string& token) { after = token; });
    EXPECT_NE(after, before);
    EXPECT_FALSE(log.Contains("lost its stream")) << "no pause: the new token goes at once";
}

// A stream the database refuses ends the listener with its failure; one that fails for a while is
// taken again. A refused token is refreshed once before the refusal counts.
TEST_F(FullWorldTest, AListenerEndsOnARefusalAndTriesAgainAfterAFailure) {
    struct Case {
        const char* name;
        int status;
        bool fails;
        int tokenRefreshes;
    };
    const Case cases[] = {
        {"refused", 403, true, 0},
        {"refused token", 401, true, 1},
        {"unavailable", 503, false, 0},
        {"too many listeners", 429, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        NewWorld();
        engine::test::LoopbackServer server;
        std::atomic<int> asked{0};
        server.Routes().Get(R"(.*)", [&](const httplib::Request&, httplib::Response& res) {
            ++asked;
            res.status = c.status;
            res.set_content(R"({"error":"no"})", "application/json");
        });
        server.Start();
        std::vector<std::string> errors;
        auto listener = std::make_shared<DatabaseListener>(
            true, ChildChangedType::ChildAdded,
            [&](const DataSnapshot*, const std::string& error) { errors.push_back(error); });
        int refreshes = 0;
        listener->Open(Korvel::DatabaseReference(server.Url("")).Child("live"),
                       [&](bool refresh, const DatabaseListener::TokenCallBack& use) {
                           refreshes += refresh ? 1 : 0;
                           use(true, refresh ? "fresh" : "stale");
                       });
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (std::chrono::steady_clock::now() < deadline && listener->IsListening() && asked < 3) {
            eng().Step();
            listener->Poll();
        }
        for (int frame = 0; frame < 60; ++frame) {
            eng().Step();
            listener->Poll();
        }
        EXPECT_EQ(!errors.empty(), c.fails);
        EXPECT_EQ(listener->IsListening(), !c.fails);
        EXPECT_EQ(refreshes, c.tokenRefreshes);
        if (c.fails) {
            ASSERT_EQ(errors.size(), 1u);
            EXPECT_THAT(errors[0], ::testing::HasSubstr(std::to_string(c.status)));
            EXPECT_EQ(asked, 1 + c.tokenRefreshes) << "no try after the refusal";
        } else {
            EXPECT_GE(listener->Reconnections(), 2);
        }
        listener->Close();
    }
}
