// Analytics events reach the back end's ingest in batches, and only once the cloud has started.
#include <chrono>
#include <sstream>
#include <thread>

#include "backend/TestServer.h"
#include "backend/analytics/AnalyticsService.h"
#include "engine/scene/GameObject.h"
#include "services/GlobalAnalyticsManager.h"
#include "services/KeyAnalytics.h"
#include "support/FullWorldFixture.h"

using Korvel::EventParam;
namespace Event = Key::Analytics::Event;

namespace {
// Exports the stored events as text and parses one JSON object per line, in the order of the
// export. No stored events give an empty list; a line that is not JSON makes parse throw.
std::vector<nlohmann::json> Stored(const std::filesystem::path& dataDir) {
    std::ostringstream out;
    EXPECT_TRUE(tumbra::backend::AnalyticsService::Export(dataDir, out));
    std::vector<nlohmann::json> events;
    std::istringstream lines(out.str());
    for (std::string line; std::getline(lines, line);)
        events.push_back(nlohmann::json::parse(line));
    return events;
}
} // namespace

TEST_F(FullWorldTest, EventsBeforeTheCloudStartsAreDroppedAndLaterOnesArriveInABatch) {
    tumbra::backend::test::TestServer server;
    auto& analytics = engine::GameObject::Create("Analytics").AddComponent<Korvel::GlobalAnalyticsManager>();
    // Points the manager at the test server before the first step, so the batch goes there.
    analytics.ingestUrl = server.Get().BaseUrl() + "/analytics/v1/batch";
    eng().Step();

    analytics.SendEvent(Event::StartApp);
    EXPECT_EQ(analytics.QueuedEvents(), 0u) << "lost, not kept for later";

    // From here on events are queued; the one sent before this call is not made up for, so the
    // queue holds three below, not four.
    analytics.CompleteFirebaseInit();
    analytics.SendEvent(Event::StartApp);
    // Null parameters arrive as an empty object, not as a missing field.
    analytics.SendEventParam(Event::StartGame, nullptr);
    // In the batch each value is wrapped by its type: the integer 57 becomes {"long": 57}, and the
    // missing uid becomes an empty string.
    analytics.SendEventParam(Event::InGameEnd, std::vector<EventParam>{{"uid", std::nullopt},
                                                                       {"utc", "6/1/2024 12:00:00 PM"},
                                                                       {"score", int64_t{57}},
                                                                       {"bestScore", int64_t{60}}});
    EXPECT_EQ(analytics.QueuedEvents(), 3u);
    // The batch leaves after its wait, in one request.
    eng().StepSeconds(analytics.flushSeconds + 0.1);
    // The queue is empty once the batch has left, which does not yet mean that the server has
    // stored it; the loop below waits for that.
    EXPECT_EQ(analytics.QueuedEvents(), 0u);
    // Measured on the real clock, because the server does not follow the simulated one. Ten
    // seconds is the limit; the loop ends as soon as three events are stored.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    std::vector<nlohmann::json> events;
    while ((events = Stored(server.DataDir() / "data")).size() < 3 &&
           std::chrono::steady_clock::now() < deadline) {
        // The engine keeps stepping during the wait, so its side of the request can go on.
        eng().Step();
        std::this_thread::yield();
    }
    // ASSERT, because the lines below index up to events[2].
    ASSERT_EQ(events.size(), 3u);
    EXPECT_EQ(events[0]["name"], "start_app");
    EXPECT_EQ(events[1]["name"], "start_game");
    EXPECT_EQ(events[1]["params"], nlohmann::json::object());
    EXPECT_EQ(events[2]["name"], "ingame_end");
    EXPECT_EQ(events[2]["params"]["score"], nlohmann::json({{"long", 57}}));
    EXPECT_EQ(events[2]["params"]["uid"], nlohmann::json({{"string", ""}}));
    // First and last event carry the same instance id.
    EXPECT_EQ(events[0]["appInstanceId"], events[2]["appInstanceId"]);
}

TEST_F(FullWorldTest, AnalyticsTextFormCarriesEachRecordByItsTypeThenTheCommonSet) {
    // The manager is built directly, outside a scene, so the test fills the common set itself
    // before asking for the text.
    Korvel::GlobalAnalyticsManager analytics;
    analytics.UpdateCommonEventParamArray();
    const auto text = nlohmann::json::parse(analytics.GetEventString(
        {{"score", int64_t{3}}, {"ratio", 0.5}, {"name", "kim"}, {"none", std::nullopt}}));
    // The JSON library compares numbers by value, so this holds for 3 as well as for 3.0.
    EXPECT_EQ(text["score"], 3.0);
    EXPECT_EQ(text["ratio"], 0.5);
    EXPECT_EQ(text["name"], "kim");
    // In this text form a missing value is null, whereas the batch above sends an empty string.
    EXPECT_TRUE(text["none"].is_null());
    EXPECT_TRUE(text.contains("version"));
    EXPECT_TRUE(text.contains("platform"));
}
