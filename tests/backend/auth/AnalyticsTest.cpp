// Analytics batches: what is taken, what is refused, and what the export prints.
#include "LoopbackServer.h"

#include "backend/analytics/AnalyticsBatch.h"
#include "backend/analytics/AnalyticsService.h"

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

#include <sstream>

namespace tumbra::backend::testing {
namespace {

using nlohmann::json;

// A service on a fresh folder behind a loopback server. The member order matters: the service
// opens its store in dir_, and server_, declared last, is destroyed first, while the service its
// routes call still exists.
class Analytics : public ::testing::Test {
protected:
    httplib::Result PostBatch(const std::string& body) {
        auto client = server_.Client();
        return client.Post("/analytics/v1/batch", body, "application/json");
    }

    std::vector<json> Export() {
        std::ostringstream out;
        common::Status exported = AnalyticsService::Export(dir_.Path(), out);
        // EXPECT and not ASSERT, because ASSERT returns without a value and so can't be used in a
        // method that returns one.
        EXPECT_TRUE(exported) << exported.Error().message;
        std::vector<json> lines;
        std::istringstream in(out.str());
        // The export is one JSON object a line; json::parse throws on a line that isn't JSON,
        // which fails the test.
        for (std::string line; std::getline(in, line);)
            lines.push_back(json::parse(line));
        return lines;
    }

    TempDir dir_;
    std::unique_ptr<AnalyticsService> service_ = AnalyticsService::Open(dir_.Path()).Value();
    LoopbackServer server_{[this](Router& s) { service_->RegisterRoutes(s); }};
};

TEST_F(Analytics, StoredBatchIsExportedInOrderWithTypedParameters) {
    // nlohmann makes a brace list an object when each entry is a pair led by a string, and an
    // array otherwise, so "events" becomes an array of two objects. Each parameter is an object
    // whose one key names its type.
    const json batch = {
        {"appInstanceId", "device-1"},
        {"events",
         {{{"name", "start_app"}, {"timeMillis", 1717243200000}},
          {{"name", "ingame_end"},
           {"timeMillis", 1717243260000},
           {"params",
            {{"uid", {{"string", "abc"}}}, {"score", {{"long", 42}}}, {"ratio", {{"double", 0.5}}}}}}}}};
    const auto answer = PostBatch(batch.dump());
    ASSERT_TRUE(answer);
    ASSERT_EQ(answer->status, 200) << answer->body;
    EXPECT_EQ(json::parse(answer->body)["accepted"], 2);

    const auto lines = Export();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0]["name"], "start_app");
    EXPECT_EQ(lines[0]["appInstanceId"], "device-1");
    EXPECT_EQ(lines[0]["timeMillis"], 1717243200000);
    // This event was sent without params, and the export still prints the key, with an empty
    // object.
    EXPECT_EQ(lines[0]["params"], json::object());
    EXPECT_EQ(lines[1]["name"], "ingame_end");
    EXPECT_EQ(lines[1]["params"]["uid"], json({{"string", "abc"}}));
    EXPECT_EQ(lines[1]["params"]["score"], json({{"long", 42}}));
    EXPECT_EQ(lines[1]["params"]["ratio"], json({{"double", 0.5}}));
}

TEST_F(Analytics, BadBatchesAreRefusedWholeAndStoreNothing) {
    // Valid by itself, so a case that contains it is refused for its other part alone.
    const std::string good = R"({"name":"start_app","timeMillis":1})";
    // Each body comes with the text its error must begin with, empty where no field is to blame. A
    // bad parameter name is reported at `params`, a bad value at the parameter itself. "9lives" is
    // the second event, hence events[1]; 18446744073709551615 is 2^64 - 1, too large for a signed
    // 64-bit number; and the string of 101 characters is refused, while the 90 that Batch sends
    // are taken.
    const std::pair<std::string, std::string> cases[] = {
        {"not json", ""},
        {"[]", ""},
        {R"({"events":[)" + good + "]}", "appInstanceId"},
        {R"({"appInstanceId":"","events":[)" + good + "]}", "appInstanceId"},
        {R"({"appInstanceId":"a\u0001b","events":[)" + good + "]}", "appInstanceId"},
        {R"({"appInstanceId":"d","events":[]})", "events"},
        {R"({"appInstanceId":"d","events":{}})", "events"},
        {R"({"appInstanceId":"d","events":[)" + good + R"(,{"name":"9lives","timeMillis":1}]})",
         "events[1].name"},
        {R"({"appInstanceId":"d","events":[{"timeMillis":1}]})", "events[0].name"},
        {R"({"appInstanceId":"d","events":[{"name":"a","timeMillis":-1}]})", "events[0].timeMillis"},
        {R"({"appInstanceId":"d","events":[{"name":"a","timeMillis":1.5}]})", "events[0].timeMillis"},
        {R"({"appInstanceId":"d","events":[{"name":"a","timeMillis":1,"params":[]}]})", "events[0].params"},
        {R"({"appInstanceId":"d","events":[{"name":"a","timeMillis":1,"params":{"bad-name":{"long":1}}}]})",
         "events[0].params"},
        {R"({"appInstanceId":"d","events":[{"name":"a","timeMillis":1,"params":{"p":{"long":1.5}}}]})",
         "events[0].params.p"},
        {R"({"appInstanceId":"d","events":[{"name":"a","timeMillis":1,"params":{"p":{"long":18446744073709551615}}}]})",
         "events[0].params.p"},
        {R"({"appInstanceId":"d","events":[{"name":"a","timeMillis":1,"params":{"p":{"string":1}}}]})",
         "events[0].params.p"},
        {R"({"appInstanceId":"d","events":[{"name":"a","timeMillis":1,"params":{"p":{"long":1,"double":1}}}]})",
         "events[0].params.p"},
        {R"({"appInstanceId":"d","events":[{"name":"a","timeMillis":1,"params":{"p":{"bool":true}}}]})",
         "events[0].params.p"},
        {R"({"appInstanceId":"d","events":[{"name":"a","timeMillis":1,"params":{"p":{"string":")" +
             std::string(101, 'x') + R"("}}}]})",
         "events[0].params.p"},
    };
    for (const auto& [body, field] : cases) {
        const auto answer = PostBatch(body);
        ASSERT_TRUE(answer);
        EXPECT_EQ(answer->status, 400) << body;
        const json error = json::parse(answer->body, nullptr, false);
        ASSERT_TRUE(error.is_object() && error["error"].is_string()) << answer->body;
        // rfind from position 0 can match only at the start, so this is a "begins with" test; an
        // empty field accepts any message.
        EXPECT_EQ(error["error"].get<std::string>().rfind(field, 0), 0u) << body << " -> " << answer->body;
    }

    json tooMany = {{"appInstanceId", "d"}, {"events", json::array()}};
    // The `<=` makes one event more than the maximum, each of them valid, so only the count can be
    // the reason for the 400.
    for (std::size_t i = 0; i <= kMaxAnalyticsEvents; ++i)
        tooMany["events"].push_back(json::parse(good));
    EXPECT_EQ(PostBatch(tooMany.dump())->status, 400);
    // Two megabytes of blanks aren't valid JSON either, so a 413 instead of a 400 shows that the
    // size is judged before the text is parsed.
    EXPECT_EQ(PostBatch(std::string(2 * 1024 * 1024, ' '))->status, 413);

    // The batch with "9lives" began with a valid event, so an empty export also shows that no part
    // of a refused batch is kept.
    EXPECT_TRUE(Export().empty());
}

TEST(AnalyticsNames, FollowTheHostedRules) {
    // Lengths 40 and 41 sit on either side of the limit. The names with "firebase_" and "ga_" are
    // well formed otherwise and fail for how they begin, and the last is "café" in UTF-8, refused
    // because é is no ASCII letter.
    const std::pair<std::string, bool> cases[] = {
        {"start_app", true},
        {"a", true},
        {std::string(40, 'a'), true},
        {"Event2", true},
        {"", false},
        {"1st", false},
        {"_hidden", false},
        {std::string(41, 'a'), false},
        {"with-dash", false},
        {"sp ace", false},
        {"firebase_x", false},
        {"ga_session", false},
        {"caf\xc3\xa9", false},
    };
    for (const auto& [name, valid] : cases)
        EXPECT_EQ(IsValidAnalyticsName(name), valid) << name;
}

TEST(AnalyticsExport, MissingStoreIsAnErrorNotAnEmptyExport) {
    TempDir dir;
    std::ostringstream out;
    // If this succeeded with no output, a mistyped folder would look just like a store without
    // events.
    common::Status exported = AnalyticsService::Export(dir.Path() / "nowhere", out);
    ASSERT_FALSE(exported);
    EXPECT_EQ(exported.Error().code, 404);
    EXPECT_TRUE(out.str().empty());
}

// A batch of `events` events of one app instance, each with a text parameter of 90 characters.
std::string Batch(const std::string& appInstanceId, int events, int first = 0) {
    // Made an array explicitly, so that zero events would give [] and not null. `first` continues
    // the numbering from one batch to the next: 200 events from 400 carry n = 400 to 599, with
    // times that rise in step.
    json list = json::array();
    for (int i = 0; i < events; ++i)
        list.push_back(
            {{"name", "ingame_end"},
             {"timeMillis", 1717243200000 + first + i},
             {"params", {{"n", {{"long", first + i}}}, {"pad", {{"string", std::string(90, 'p')}}}}}});
    return json{{"appInstanceId", appInstanceId}, {"events", list}}.dump();
}

TEST(AnalyticsLimits, BatchesAreHeldToTheirAddressesAndInstancesRate) {
    struct Case {
        const char* what;
        AnalyticsLimits limits;
        std::vector<std::pair<std::string, int>> batches; // app instance, the status it gets
    };
    AnalyticsLimits byAddress, byInstance;
    // All requests come from the loopback address, so under {1, 2} three different app instances
    // share one allowance: a and b pass and c gets 429. Under {1, 1} by instance, the second batch
    // of a is refused, while b still has its own allowance.
    byAddress.batchesPerAddress = {1, 2};
    byInstance.batchesPerInstance = {1, 1};
    const Case cases[] = {
        {"by address", byAddress, {{"a", 200}, {"b", 200}, {"c", 429}}},
        {"by app instance", byInstance, {{"a", 200}, {"a", 429}, {"b", 200}}},
    };
    for (const Case& c : cases) {
        // A folder, service and server for each case, so batches counted in one case don't use up
        // the allowance of the next.
        TempDir dir;
        auto service = AnalyticsService::Open(dir.Path(), c.limits).Value();
        LoopbackServer server([&](Router& router) { service->RegisterRoutes(router); });
        for (const auto& [instance, status] : c.batches) {
            auto answer = server.Client().Post("/analytics/v1/batch", Batch(instance, 1), "application/json");
            ASSERT_TRUE(answer) << c.what;
            EXPECT_EQ(answer->status, status) << c.what << " " << instance;
        }
    }
}

TEST(AnalyticsLimits, AFullStoreLetsItsOldestEventsGoFirstAndStaysNearItsSize) {
    TempDir dir;
    AnalyticsLimits limits;
    // 131,072 bytes. The padding alone comes to 30 * 200 * 90 = 540,000 bytes, so the store has to
    // drop events well before the last batch.
    limits.maxStoreBytes = 128 * 1024;
    auto service = AnalyticsService::Open(dir.Path(), limits).Value();
    LoopbackServer server([&](Router& router) { service->RegisterRoutes(router); });
    // About 30 kB a batch, a megabyte in all.
    for (int batch = 0; batch < 30; ++batch) {
        auto answer = server.Client().Post("/analytics/v1/batch", Batch("device", 200, batch * 200),
                                           "application/json");
        ASSERT_TRUE(answer);
        // A full store makes room and still answers 200; it doesn't turn new batches away.
        ASSERT_EQ(answer->status, 200) << answer->body;
    }
    std::ostringstream out;
    ASSERT_TRUE(AnalyticsService::Export(dir.Path(), out));
    std::vector<std::int64_t> kept;
    std::istringstream in(out.str());
    for (std::string line; std::getline(in, line);)
        kept.push_back(json::parse(line)["params"]["n"]["long"].get<std::int64_t>());
    ASSERT_FALSE(kept.empty());
    // The 6,000 events are numbered from 0, so the last one is 5,999.
    EXPECT_EQ(kept.back(), 30 * 200 - 1) << "the newest event is kept";
    EXPECT_GT(kept.front(), 0) << "the oldest went first";
    // Together with the checks on both ends, this proves that only a run at the old end was
    // dropped: a single event missing from the middle would make a step of 2.
    for (size_t i = 1; i < kept.size(); ++i)
        ASSERT_EQ(kept[i], kept[i - 1] + 1) << "what is kept is the newest run, without gaps";
    // The limit is approximate, so the file may pass it, but has to stay under twice its value,
    // 262,144 bytes.
    EXPECT_LT(std::filesystem::file_size(dir.Path() / "analytics.sqlite"), 2u * limits.maxStoreBytes);
}

} // namespace
} // namespace tumbra::backend::testing
