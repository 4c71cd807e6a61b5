// The protocol pieces both sides share, alone: push keys and the ranking record text.
#include <algorithm>
#include <set>

#include <gtest/gtest.h>

#include "protocol/PushId.h"
#include "protocol/RankingRecord.h"

namespace tumbra::protocol {
namespace {

TEST(PushIdTest, KeysSortInCreationOrderWithinAndAcrossMilliseconds) {
    PushIdGenerator generator;
    std::vector<std::string> keys;
    // The integer division gives 500 keys to each of four successive milliseconds, so the order
    // within one has to come from the generator and not from the clock.
    for (int i = 0; i < 2000; ++i)
        keys.push_back(generator.Next(1'700'000'000'000 + i / 500));
    // This key must still sort last, although its time is far before that of the others.
    keys.push_back(generator.Next(1'600'000'000'000)); // the clock stepped back
    EXPECT_TRUE(std::is_sorted(keys.begin(), keys.end()));
    // is_sorted accepts equal neighbours, so uniqueness needs a check of its own.
    EXPECT_EQ(std::set<std::string>(keys.begin(), keys.end()).size(), keys.size());
    for (const std::string& key : keys)
        EXPECT_EQ(key.size(), 20u);
    EXPECT_LT(PushIdGenerator().Next(1'700'000'000'000), PushIdGenerator().Next(1'700'000'000'001));
    // Two generators started in the same millisecond do not make the same key.
    EXPECT_NE(PushIdGenerator().Next(1'700'000'000'000), PushIdGenerator().Next(1'700'000'000'000));
}

TEST(RankingRecordTest, FormatsAndParsesTheRecordText) {
    EXPECT_EQ(FormatRankingRecord({57, 1717243200000}), "57,1717243200000");
    EXPECT_EQ(FormatRankingRecord({-3, 0}), "-3,0");
    EXPECT_EQ(ParseRankingRecord("57,1717243200000"), (RankingRecord{57, 1717243200000}));
    EXPECT_EQ(ParseRankingRecord("-3,5"), (RankingRecord{-3, 5}));
    // Signs other than a minus, spaces, empty parts and a second comma are all refused. 2147483648
    // is one more than a 32-bit score can hold.
    for (const char* bad :
         {"15", "1,2,3", "x,1717243200000", "1,", ",1", " 1,2", "1,2 ", "+1,2", "2147483648,1", ""}) {
        EXPECT_FALSE(ParseRankingRecord(bad).has_value()) << bad;
    }
}

TEST(RankingRecordTest, PartsAreSplitAtTheOneCommaAndReadEachOnItsOwn) {
    struct Case {
        const char* text;
        bool splits;
        std::optional<std::int32_t> score;
        std::optional<std::int64_t> milliseconds;
    };
    // An empty optional marks a part that splits off but cannot be read: "x,5" loses its score and
    // keeps its time. 9223372036854775808 is one past the largest 64-bit value.
    for (const Case& c : {Case{"57,1717243200000", true, 57, 1717243200000}, Case{"x,5", true, {}, 5},
                          Case{"5,soon", true, 5, {}}, Case{"-1,-2", true, -1, -2},
                          Case{"2147483648,9223372036854775808", true, {}, {}}, Case{"15", false, {}, {}},
                          Case{"1,2,3", false, {}, {}}}) {
        auto parts = SplitRankingRecord(c.text);
        ASSERT_EQ(parts.has_value(), c.splits) << c.text;
        // Without a split there are no parts to read, and the assertion above has confirmed that
        // this case expects none.
        if (!parts) continue;
        EXPECT_EQ(ParseRankingScore(parts->score), c.score) << c.text;
        EXPECT_EQ(ParseRankingMilliseconds(parts->milliseconds), c.milliseconds) << c.text;
    }
}

} // namespace
} // namespace tumbra::protocol
