// A board of the day keeps only today's records and at most its count: a record of another day is
// refused, one beyond the count takes the lowest one's place, and the sweep takes the records whose
// day is over off the board, in the store as in memory.
#include <gtest/gtest.h>

#include "TestServer.h"
#include "backend/db/Database.h"
#include "protocol/RankingRecord.h"

namespace tumbra::backend::test {
namespace {

using nlohmann::json;

// The tests act as the operator, so the refusals they expect are the board's own.
Caller Operator() {
    Caller caller;
    caller.isOperator = true;
    return caller;
}

// RecordAt(5, 1000) gives "5,1000": the score, a comma, then the time.
std::string RecordAt(int score, std::int64_t milliseconds) {
    return std::to_string(score) + "," + std::to_string(milliseconds);
}

// The order of the members matters: the database refers to the store and the store's file lies in
// the directory, so they are built in this order and destroyed in reverse.
struct Fixture {
    TempDir dir;
    std::filesystem::path file = dir.Path() / "db.sqlite";
    std::unique_ptr<Store> store = OpenSqliteStore(file, SyncMode::Normal).Value();
    std::unique_ptr<Database> database;
    Instance* ranking = nullptr;
    // Read once, so that all the times in a test are measured from the same moment. The server's
    // own clock will be slightly ahead of it.
    const std::int64_t now = NowMs();

    explicit Fixture(std::size_t maxRecords = 100) {
        DatabaseLimits limits;
        // Only the node "ranking" is made a board, so paths beside it take any value. The default
        // of 100 keeps the count out of tests that are not about it.
        limits.boards["Ranking"] = {{"ranking"}, maxRecords};
        database = Database::Open(*store, {{"Ranking", "Ranking", nullptr}}, "Ranking", limits).Value();
        ranking = database->FindByKey("Ranking");
    }
    // Gives null when the node is absent. The node is copied inside the callback, so the result
    // does not depend on the database afterwards.
    json Board() {
        json board;
        EXPECT_TRUE(
            ranking->Read({"ranking"}, Operator(), [&](const json* node) { board = node ? *node : json(); }));
        return board;
    }
    // The board as the store holds it, once opened afresh.
    json Stored() {
        // Call this last in a test: it closes the database, then the store it refers to, and
        // leaves `ranking` dangling. What it returns can therefore come only from the file.
        database.reset();
        store.reset();
        return OpenSqliteStore(file, SyncMode::Normal)
            .Value()
            ->Load("Ranking")
            .Value()
            .value("ranking", json());
    }
    // Gives 0 for a record written, otherwise the error's code.
    int Put(const std::string& key, const json& value) {
        common::Result<json> written = ranking->Set({"ranking", key}, value, Operator());
        return written ? 0 : written.Error().code;
    }
};

TEST(BoardTest, OnlyRecordsOfTheLastDayGoOnTheBoard) {
    Fixture fixture;
    const std::int64_t now = fixture.now, day = protocol::kRankingDayMs;
    struct Case {
        Path path;
        json value;
        int code; // 0: written
    };
    // A minute of slack on each side of the day's edges: the server reads its own clock.
    const std::vector<Case> cases = {
        {{"ranking", "fresh"}, RecordAt(5, now), 0},
        {{"ranking", "nearlyADay"}, RecordAt(5, now - day + 60'000), 0},
        {{"ranking", "soon"}, RecordAt(5, now + day - 60'000), 0},
        {{"ranking", "old"}, RecordAt(5, now - day - 60'000), 400},
        {{"ranking", "later"}, RecordAt(5, now + day + 60'000), 400},
        {{"ranking", "noTime"}, "5", 400},
        {{"ranking", "badTime"}, "5,x", 400},
        {{"ranking", "number"}, 5, 400},
        {{"ranking", "deeper", "x"}, RecordAt(5, now), 400},
        {{"ranking"}, {{"a", RecordAt(1, now)}, {"b", RecordAt(2, now - day - 60'000)}}, 400},
        {{}, {{"ranking", {{"a", RecordAt(1, now)}, {"b", "1"}}}}, 400},
        {{"elsewhere", "x"}, "5", 0},
        {{"ranking", "fresh"}, nullptr, 0},
    };
    // The cases run in order on one board. Three records are accepted, and the last case writes
    // null, which takes "fresh" off again, so two remain. A write of the whole board or of the
    // root is refused for a single bad record in it.
    for (const Case& c : cases) {
        common::Result<json> written = fixture.ranking->Set(c.path, c.value, Operator());
        EXPECT_EQ(written ? 0 : written.Error().code, c.code) << protocol::JoinPath(c.path) << " " << c.value;
    }
    // "q" is two days old, so "p", good in itself, is not written either.
    common::Result<json> patched = fixture.ranking->Update(
        {}, {{"ranking/p", RecordAt(1, now)}, {"ranking/q", RecordAt(1, now - 2 * day)}}, Operator());
    ASSERT_FALSE(patched);
    EXPECT_EQ(patched.Error().code, 400);
    const json expected = {{"nearlyADay", RecordAt(5, now - day + 60'000)},
                           {"soon", RecordAt(5, now + day - 60'000)}};
    EXPECT_EQ(fixture.Board(), expected) << "a refused write leaves nothing, a patch's other records neither";
    EXPECT_EQ(fixture.Stored(), expected);
}

TEST(BoardTest, AFullBoardGivesTheLowestRecordsPlaceToANewOneAboveThem) {
    Fixture fixture(3);
    const std::int64_t now = fixture.now;
    ASSERT_EQ(fixture.Put("a", RecordAt(10, now)), 0);
    // One second older than "c" at the same score, so when "d" arrives with 6 it is "b" that goes.
    ASSERT_EQ(fixture.Put("b", RecordAt(5, now - 1000)), 0);
    ASSERT_EQ(fixture.Put("c", RecordAt(5, now)), 0);
    EXPECT_EQ(fixture.Put("d", RecordAt(6, now)), 0);
    EXPECT_EQ(fixture.Board(),
              json({{"a", RecordAt(10, now)}, {"c", RecordAt(5, now)}, {"d", RecordAt(6, now)}}))
        << "of two lowest scores, the older goes";
    // Level with "c" on score but 1 millisecond older, so it ranks lowest and has nobody's place
    // to take.
    EXPECT_EQ(fixture.Put("e", RecordAt(5, now - 1)), 507) << "a new record below all of a full board";
    EXPECT_EQ(fixture.Put("c", RecordAt(1, now)), 0) << "a record replaced takes no more room";
    // The board holds 10, 1 and 6; adding 20 and 30 makes five, so "c" with 1 and "d" with 6 both
    // go.
    common::Result<json> two = fixture.ranking->Update(
        {"ranking"}, {{"f", RecordAt(20, now)}, {"g", RecordAt(30, now)}}, Operator());
    ASSERT_TRUE(two) << two.Error().message;
    // Replacing the whole board with four records is refused outright when three fit; the lowest
    // is not dropped to make it fit, and the old board stays.
    common::Result<json> whole = fixture.ranking->Set(
        {"ranking"},
        {{"p", RecordAt(1, now)}, {"q", RecordAt(2, now)}, {"r", RecordAt(3, now)}, {"s", RecordAt(4, now)}},
        Operator());
    ASSERT_FALSE(whole);
    EXPECT_EQ(whole.Error().code, 507);
    const json expected = {{"a", RecordAt(10, now)}, {"f", RecordAt(20, now)}, {"g", RecordAt(30, now)}};
    EXPECT_EQ(fixture.Board(), expected);
    EXPECT_EQ(fixture.Stored(), expected) << "the lowest left the store in the same transaction";
}

TEST(BoardTest, TheSweepTakesOffTheRecordsWhoseDayIsOver) {
    Fixture fixture;
    const std::int64_t now = fixture.now, day = protocol::kRankingDayMs;
    // This record has one minute left of its day, while "ahead" lies almost a day in the future.
    ASSERT_EQ(fixture.Put("ending", RecordAt(9, now - day + 60'000)), 0);
    ASSERT_EQ(fixture.Put("fresh", RecordAt(1, now)), 0);
    ASSERT_EQ(fixture.Put("ahead", RecordAt(1, now + day - 60'000)), 0);
    ASSERT_TRUE(fixture.ranking->SweepBoard(now));
    EXPECT_EQ(fixture.Board().size(), 3u) << "all three are of today yet";
    // The sweep takes the time as an argument, so the test need not wait. Two minutes on, "ending"
    // is a day and one minute old and goes; the other two are still within a day of that time.
    ASSERT_TRUE(fixture.ranking->SweepBoard(now + 120'000));
    const json expected = {{"fresh", RecordAt(1, now)}, {"ahead", RecordAt(1, now + day - 60'000)}};
    EXPECT_EQ(fixture.Board(), expected);
    EXPECT_EQ(fixture.Stored(), expected);
}

} // namespace
} // namespace tumbra::backend::test
