// Listeners are served after a write is acknowledged, on a thread of their own: a writer never
// serves them, a listener that does not read is cut off, and the events of one write share its
// data however many listeners get them.
#include <thread>

#include <gtest/gtest.h>

#include "TestServer.h"
#include "backend/db/Database.h"

namespace tumbra::backend::test {
namespace {

using nlohmann::json;

Caller Operator() {
    Caller caller;
    caller.isOperator = true;
    return caller;
}

struct Fixture {
    TempDir dir;
    std::unique_ptr<Store> store = OpenSqliteStore(dir.Path() / "db.sqlite", SyncMode::Normal).Value();
    std::unique_ptr<Database> database =
        Database::Open(*store, {{"Ranking", "Ranking", std::make_shared<rules::RuleSet>()}}, "Ranking")
            .Value();
    Instance& ranking = *database->FindByKey("Ranking");

    std::shared_ptr<Subscription> Listen(Path at, size_t maxQueuedBytes = 1u << 20) {
        auto listener = std::make_shared<Subscription>(std::move(at), Operator(), nullptr, maxQueuedBytes);
        EXPECT_TRUE(ranking.Listen(listener));
        return listener;
    }
};

// The text of an event with the path and data in the order the server writes them.
std::string EventText(const std::string& name, const std::string& path, const json& data) {
    return Subscription::Event(name, "{\"path\":\"" + path + "\",\"data\":" + data.dump() + "}");
}

std::string Joined(const Subscription::Next& next) {
    std::string text;
    for (const auto& piece : next.texts)
        text += *piece;
    return text;
}

TEST(FanOutTest, ListenersAreServedOffTheWritersThread) {
    Fixture fixture;
    auto listener = fixture.Listen({"ranking"});
    std::thread::id served;
    listener->OnReady([&] { served = std::this_thread::get_id(); });
    ASSERT_TRUE(fixture.ranking.Set({"ranking", "a"}, "1,2", Operator()));
    fixture.ranking.DrainListeners();
    EXPECT_NE(served, std::thread::id());
    EXPECT_NE(served, std::this_thread::get_id());
    EXPECT_NE(Joined(listener->Take()).find(R"(event: put
data: {"path":"/a","data":"1,2"})"),
              std::string::npos);
}

TEST(FanOutTest, OneWritesEventsShareItsDataAcrossPlacesAndEachPlaceGetsItsOwnView) {
    Fixture fixture;
    const std::string big(200, 'x');
    // Listeners at the write's place and above it, and one below a patch's base between it and a
    // write, and one below a write.
    auto root = fixture.Listen({});
    auto board = fixture.Listen({"ranking"});
    auto record = fixture.Listen({"ranking", "a"});
    auto deeper = fixture.Listen({"ranking", "a", "blob"});
    for (auto* listener : {&root, &board, &record, &deeper})
        (*listener)->Take();
    ASSERT_TRUE(fixture.ranking.Set({"ranking", "a"}, {{"blob", big}}, Operator()));
    fixture.ranking.DrainListeners();
    Subscription::Next atRoot = root->Take(), atBoard = board->Take(), atRecord = record->Take(),
                       atDeeper = deeper->Take();
    ASSERT_EQ(atRoot.texts.size(), 3u);
    ASSERT_EQ(atBoard.texts.size(), 3u);
    // The data is one text, held once for every listener above the write.
    EXPECT_EQ(atRoot.texts[1].get(), atBoard.texts[1].get());
    EXPECT_EQ(atBoard.texts[1].get(), atRecord.texts[1].get());
    const json blob = {{"blob", big}};
    EXPECT_EQ(Joined(atRoot), EventText("put", "/ranking/a", blob));
    EXPECT_EQ(Joined(atRecord), EventText("put", "/", blob));
    EXPECT_EQ(Joined(atDeeper), EventText("put", "/", big));

    // A patch at the root: a listener between its base and a write sees its node as the patch left it.
    ASSERT_TRUE(fixture.ranking.Update({}, {{"ranking/a/score", "7"}}, Operator()));
    fixture.ranking.DrainListeners();
    EXPECT_EQ(Joined(root->Take()), EventText("patch", "/", {{"ranking/a/score", "7"}}));
    EXPECT_EQ(Joined(record->Take()), EventText("put", "/", {{"blob", big}, {"score", "7"}}));
    EXPECT_TRUE(deeper->Take().texts.empty()) << "a write beside the listener's node is not its business";
}

TEST(FanOutTest, AListenerThatDoesNotReadIsCutOffAndWritersGoOn) {
    Fixture fixture;
    auto slow = fixture.Listen({"ranking"}, 65536);
    auto reading = fixture.Listen({"ranking"});
    const std::string blob(10000, 'y');
    for (int i = 0; i < 20; ++i) {
        ASSERT_TRUE(fixture.ranking.Set({"ranking", "p" + std::to_string(i)}, blob, Operator()));
        fixture.ranking.DrainListeners();
        reading->Take();
    }
    Subscription::Next last = slow->Take();
    EXPECT_EQ(Joined(last), Subscription::Event("cancel", "\"listener too slow\""));
    EXPECT_TRUE(slow->Take().closed);
    // The one that reads is served all the while.
    ASSERT_TRUE(fixture.ranking.Set({"ranking", "last"}, "1", Operator()));
    fixture.ranking.DrainListeners();
    EXPECT_NE(Joined(reading->Take()).find("/last"), std::string::npos);
}

TEST(FanOutTest, WaitingEventsDrawOnTheServersBudgetAndGiveItBackOnceWritten) {
    TempDir dir;
    MemoryBudget budget(100000, 0);
    DatabaseLimits limits;
    limits.budget = &budget;
    std::unique_ptr<Store> store = OpenSqliteStore(dir.Path() / "db.sqlite", SyncMode::Normal).Value();
    std::unique_ptr<Database> database =
        Database::Open(*store, {{"Ranking", "Ranking", std::make_shared<rules::RuleSet>()}}, "Ranking",
                       limits)
            .Value();
    Instance& ranking = *database->FindByKey("Ranking");
    auto idle = std::make_shared<Subscription>(Path{"ranking"}, Operator(), nullptr);
    ASSERT_TRUE(ranking.Listen(idle));
    const std::string blob(40000, 'b');
    // Two changes' data wait for the idle listener; a third finds no room, and the listener is
    // cut off to start again, while every write is stored.
    for (int i = 0; i < 3; ++i) {
        ASSERT_TRUE(ranking.Set({"ranking", "p" + std::to_string(i)}, blob, Operator()));
        ranking.DrainListeners();
        EXPECT_EQ(budget.Used() > 80000, i >= 1) << i;
    }
    Subscription::Next next = idle->Take();
    EXPECT_NE(Joined(next).find("listener too slow"), std::string::npos);
    next = {};
    EXPECT_EQ(budget.Used(), 0u) << "the texts went back once no listener held them";
    json stored;
    ASSERT_TRUE(ranking.Read({"ranking"}, Operator(), [&](const json* node) { stored = *node; }));
    EXPECT_EQ(stored.size(), 3u);
}

} // namespace
} // namespace tumbra::backend::test
