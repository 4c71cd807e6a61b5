/*
 * Pins the results of the general Helper functions with tables of inputs and expected values:
 * enumeration lookups, score and time texts, nickname rules, shuffles, field copies, cancellation,
 * a 64-bit tween, distances, paths and encodings. Many rows are edge cases such as empty text,
 * broken UTF-8 or numbers past the last unit, so a change in a helper shows up as a changed row.
 * Stats and Summary exist for the copy test, and list their fields through VisitFields so that the
 * helpers can walk them.
 */
#include <array>
#include <chrono>
#include <cmath>
#include <limits>
#include <map>
#include <vector>

#include "core/EventType.h"
#include "engine/scene/Engine.h"
#include "engine/scene/GameObject.h"
#include "engine/task/Cancellation.h"
#include "engine/tween/Tween.h"
#include "tests/core/SpineFixture.h"
#include "util/Helper.h"
#include "util/HelperDeepCopy.h"

using Korvel::Helper;
using namespace Korvel::Tumbra;
using namespace std::chrono_literals;

namespace {

class HelperTest : public SpineTest {};

TEST_F(HelperTest, EnumerationLookupsFollowTheDeclarations) {
    EXPECT_EQ(Helper::EnumToInt(EventType::EndTutorial), 13);
    EXPECT_EQ(Helper::EnumToInt(DirectionType::Right), 4);
    EXPECT_EQ(Helper::EnumToString(EventType::UseItemSKill), "UseItemSKill");
    EXPECT_EQ(Helper::EnumToString(Korvel::Utils::LogCategory::CHECK), "CHECK");
    // A value that no enumerator declares comes back as its number in text form.
    EXPECT_EQ(Helper::EnumToString(static_cast<ItemType>(42)), "42");
    EXPECT_EQ(Helper::StringToEnum<MapType>("ThornAndBridge"), MapType::ThornAndBridge);
    EXPECT_EQ(Helper::GetEnumLength<EventType>(), 14);
    EXPECT_EQ(Helper::GetEnumLength<MapType>(), 12);
    EXPECT_EQ(Helper::GetEnumLength<Korvel::Utils::LogCategory>(), 24);
    // This lookup trims surrounding spaces and also takes a number as text, so "3" finds the
    // enumerator with the value 3.
    EXPECT_EQ(Helper::GetEnumType<GroundType>(" Left "), GroundType::Left);
    EXPECT_EQ(Helper::GetEnumType<GroundType>("3"), GroundType::Right);
    engine::LogCapture log;
    EXPECT_EQ(Helper::StringToEnum<MapType>("thorn"), MapType::None); // names are exact
    EXPECT_EQ(Helper::GetEnumType<TagType>("Wall"), TagType::None);
    // Each of the two failed lookups falls back to None and logs one line. The capture starts
    // after the successful lookups, so it would also show an extra message from the failing ones.
    EXPECT_EQ(log.Lines().size(), 2u);

    // The caches hold every declared value, in both directions.
    const auto& ints = Korvel::EnumInt<EventType>::Instance().enumKey;
    const auto& names = Korvel::EnumString<EventType>::StringKeyDict();
    ASSERT_EQ(ints.size(), 14u);
    for (const auto& entry : Korvel::EnumEntries<EventType>()) {
        // at throws for a missing key, so a value absent from either cache fails the test.
        EXPECT_EQ(ints.at(entry.value), static_cast<int>(entry.value));
        EXPECT_EQ(names.at(std::string(entry.name)), entry.value);
    }
}

// The unit is chosen before rounding: 999999 is 999.999K and becomes 1000.0K, not 1M. A decimal is
// shown unless the scaled number is whole, so 1500 gives 1.5K and 2000 gives 2K. Amounts smaller
// than 1 on either side of zero read as 0, and infinity loses its sign.
TEST_F(HelperTest, ScoreSymbol) {
    const std::pair<double, const char*> cases[] = {
        {0, "0"},
        {0.99, "0"},
        {-0.99, "0"},
        {1, "1"},
        {12.5, "12.5"},
        {999, "999"},
        {1000, "1K"},
        {1500, "1.5K"},
        {2000, "2K"},
        // Whole after the shift even where the binary product is not (1.1 * 100 = 110.00000000000001).
        {110000, "110K"},
        {4.6e14, "460T"},
        {123456, "123.5K"},
        {-1500, "-1.5K"},
        {999999, "1000.0K"},
        {1234567, "1.2M"},
        {1250000, "1.3M"}, // half away from zero
        {1150000, "1.2M"},
        {45600000000.0, "45.6B"},
        {3e12, "3T"},
        {999e12, "999T"},
        {1e15, "1000T"}, // past the last unit the number stays in that unit
        {std::numeric_limits<double>::infinity(), "Infinity"},
        {-std::numeric_limits<double>::infinity(), "Infinity"},
        {std::nan(""), "0"},
    };
    for (const auto& [number, expected] : cases)
        EXPECT_EQ(Helper::GetScoreSymbol(number), expected) << number;
}

// Leading units that are zero are dropped, while zeros after the first shown unit stay, as in
// "123d 00h 00m 00s". Fractions of a second are cut, not rounded: 59999 ms is 59s. The form
// without seconds falls back to "04s" when nothing larger is left, so it is not empty.
TEST_F(HelperTest, TimeSpanTexts) {
    struct Case {
        std::chrono::milliseconds span;
        const char *text, *colon, *colonNoSeconds;
    };
    const Case cases[] = {
        {1h * 24 + 2h + 3min + 4s, "01d 02h 03m 04s", "01d 02:03:04", "01d 02:03"},
        {2h + 3min + 4s, "02h 03m 04s", "02:03:04", "02:03"},
        {3min + 4s, "03m 04s", "03:04", "03"},
        {4s, "04s", "04", "04s"},
        {0s, "00s", "00", "00s"},
        {1h * 24 * 123, "123d 00h 00m 00s", "123d 00:00:00", "123d 00:00"},
        {59999ms, "59s", "59", "59s"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Helper::GetStringFromTimeSpan(c.span), c.text);
        EXPECT_EQ(Helper::GetColonFromTimeSpan(c.span), c.colon);
        EXPECT_EQ(Helper::GetColonFromTimeSpanIgnoreSecond(c.span), c.colonNoSeconds);
    }
}

TEST_F(HelperTest, NicknameChecks) {
    struct Case {
        const char* name;
        // In each row a name is usable exactly when neither flag is set. The flags are
        // independent: "dash-name" fails for a character, "FuCkEr" for a word, and the backslash
        // for both. An empty name passes, so a caller that needs one must check for that itself.
        bool special, illegal, usable;
    };
    const Case cases[] = {
        {"", false, false, true},
        {"Runner_01", false, false, true},
        {"달리기왕", false, false, true},
        {"Läufer", false, false, true},
        {"two words", true, false, false},
        {"dash-name", true, false, false},
        {"smile🙂", true, false, false},
        {"FuCkEr", false, true, false},
        {"xxSCHEISSExx", false, true, false},
        {"미친놈", false, true, false},
        {"좆", false, true, false},
        {"ⒻⓊⒸⓀ", true, true, false},
        {"back\\slash", true, true, false},
        {"\xff\xfe", true, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Helper::IsSpecialChar(c.name), c.special);
        EXPECT_EQ(Helper::IsIllegalChar(c.name), c.illegal);
        EXPECT_EQ(Helper::IsCanUseNickName(c.name), c.usable);
    }
    EXPECT_TRUE(Helper::IsEnglishOrNumberChar(""));
    EXPECT_TRUE(Helper::IsEnglishOrNumberChar("abcXYZ09"));
    EXPECT_FALSE(Helper::IsEnglishOrNumberChar("abc_1"));
    EXPECT_FALSE(Helper::IsEnglishOrNumberChar("é"));
    // Keeps ASCII letters and digits and nothing else. The underscore goes too, although the
    // special-character check accepts it in "Runner_01".
    EXPECT_EQ(Helper::RefineName("a_b c!한9Z-é"), "abc9Z");
    EXPECT_EQ(Helper::RefineName(""), "");
    // Gives the first digit, not the whole number: "user17" yields 1. A minus sign is ignored, and
    // a text without digits yields 0.
    EXPECT_EQ(Helper::GetFirstIntigerInString("user17"), 1);
    EXPECT_EQ(Helper::GetFirstIntigerInString("a-3b"), 3);
    EXPECT_EQ(Helper::GetFirstIntigerInString("none"), 0);
}

TEST_F(HelperTest, ShufflesPermuteInPlaceInTheSeededOrder) {
    std::vector<int> empty;
    // Comparing addresses shows that the returned reference is the caller's own list and not a
    // shuffled copy; an empty list is returned the same way.
    EXPECT_EQ(&Helper::ShuffleList(empty), &empty);
    std::vector<int> one{7};
    Helper::ShuffleList(one);
    EXPECT_EQ(one, std::vector<int>{7});

    // A run replayed with its seed must lay the same course out: the order of a seed is fixed.
    struct Case {
        uint32_t seed;
        // These orders pin the generator and the shuffle together: drawing one number more, or
        // walking the list the other way, would change the layout that a seed stands for.
        std::vector<int> order;
    };
    const Case cases[] = {
        {3, {2, 3, 1, 5, 7, 4, 6, 0}},
        {11, {0, 6, 2, 3, 1, 7, 4, 5}},
    };
    for (const auto& c : cases) {
        std::vector<int> list{0, 1, 2, 3, 4, 5, 6, 7};
        Korvel::Random::Seed(c.seed);
        EXPECT_EQ(&Helper::ShuffleList(list), &list);
        EXPECT_EQ(list, c.order) << "seed " << c.seed;
        std::array<int, 8> array{0, 1, 2, 3, 4, 5, 6, 7};
        // The first shuffle used up random numbers, so the seed is set again; the array must then
        // land in the same order as the list.
        Korvel::Random::Seed(c.seed);
        Helper::ShuffleArray(array);
        EXPECT_TRUE(std::equal(array.begin(), array.end(), c.order.begin())) << "seed " << c.seed;
    }
}

struct Stats {
    int32_t score = 0;
    float speed = 0;
    std::string name;
    std::vector<ItemData> items;
    // Self is a template parameter, so one listing serves both const and mutable objects. The
    // names given to visit are what Copy pairs fields by.
    template <class Self, class V> static void VisitFields(Self& self, V&& visit) {
        visit("score", self.score);
        visit("speed", self.speed);
        visit("name", self.name);
        visit("items", self.items);
    }
};
// The fields stand in another order than in Stats, so copying by position would put values in the
// wrong places.
struct Summary {
    std::string name;
    double speed = -1; // same name, another type: left alone
    int32_t score = 0;
    template <class Self, class V> static void VisitFields(Self& self, V&& visit) {
        visit("name", self.name);
        visit("speed", self.speed);
        visit("score", self.score);
    }
};

TEST_F(HelperTest, DeepCopyAndCopy) {
    Stats original{12, 6.5f, "runner", {{ItemType::Bridge, 8}, {ItemType::FeverTime, 7}}};
    Stats copy = Helper::DeepCopy(original);
    // Changed after the copy was made: if the two shared their items, the copy would now show 1
    // instead of 8.
    original.items[0].itemDuration = 1;
    original.name = "changed";
    EXPECT_EQ(copy.score, 12);
    EXPECT_FLOAT_EQ(copy.speed, 6.5f);
    EXPECT_EQ(copy.name, "runner");
    ASSERT_EQ(copy.items.size(), 2u);
    EXPECT_EQ(copy.items[0].itemType, ItemType::Bridge);
    EXPECT_FLOAT_EQ(copy.items[0].itemDuration, 8);

    Summary summary;
    Helper::Copy(copy, summary);
    EXPECT_EQ(summary.name, "runner");
    EXPECT_EQ(summary.score, 12);
    EXPECT_EQ(summary.speed, -1);
}

TEST_F(HelperTest, CancellationHelpers) {
    std::unique_ptr<engine::CancellationTokenSource> cts;
    Helper::CancelAsyncSafe(cts); // empty holder: nothing
    EXPECT_EQ(cts, nullptr);

    Helper::CreateCancellationTokenSourceSafe(cts);
    ASSERT_NE(cts, nullptr);
    // Taken from the first source before it is replaced; the token has to report the cancel even
    // after the holder has moved on to another source.
    engine::CancellationToken token = cts->Token();
    // Kept for comparison only and not dereferenced, since the replaced source may be gone by
    // then.
    engine::CancellationTokenSource* first = cts.get();
    Helper::CreateCancellationTokenSourceSafe(cts);
    EXPECT_NE(cts.get(), first);
    EXPECT_TRUE(token.IsCancellationRequested()); // the replaced source was cancelled
    EXPECT_FALSE(cts->IsCancellationRequested());

    Helper::CancelAsyncSafe(cts);
    ASSERT_NE(cts, nullptr); // the holder keeps the disposed source
    EXPECT_TRUE(cts->IsCancellationRequested());
    EXPECT_TRUE(cts->IsDisposed());
    EXPECT_NO_THROW(Helper::CancelAsyncSafe(cts)); // already cancelled: only disposed again

    // A source disposed elsewhere without a cancel is not cancelled (that would throw).
    auto other = std::make_unique<engine::CancellationTokenSource>();
    other->Dispose();
    EXPECT_NO_THROW(Helper::CancelAsyncSafe(other));
    EXPECT_NO_THROW(Helper::CreateCancellationTokenSourceSafe(other));
    // A disposed source in the holder is no obstacle: creating puts a fresh, usable one in its
    // place.
    EXPECT_FALSE(other->IsDisposed());
}

TEST_F(HelperTest, VirtualLongTweenReportsEveryUpdate) {
    std::vector<int64_t> seen;
    // The target is beyond the 32-bit range, so a tween that passed its values through an int
    // would end wrong. The callback holds seen by reference, and the tween has finished before
    // seen goes out of scope.
    engine::Tween t = Helper::DOVirtualLong(0, 10'000'000'000LL, 1.0f, [&](int64_t v) { seen.push_back(v); });
    // A little more than the tween's one second, so that its last update, with the exact end
    // value, has been reported.
    engine::Engine::Instance().StepSeconds(1.1);
    EXPECT_FALSE(t.IsActive());
    ASSERT_GE(seen.size(), 30u);
    EXPECT_EQ(seen.back(), 10'000'000'000LL);
    EXPECT_TRUE(std::is_sorted(seen.begin(), seen.end()));
}

TEST_F(HelperTest, GeometryHierarchyVersionAndEncodings) {
    // The points are 5 apart and the comparison is strict: 5 is over 4.9 but not over 5.0. The
    // form with four points compares two distances, here 5 with about 1.41, and equal ones again
    // count as not over.
    EXPECT_TRUE(Helper::IsOverDistance({0, 0}, {3, 4}, 4.9f));
    EXPECT_FALSE(Helper::IsOverDistance({0, 0}, {3, 4}, 5.0f));
    EXPECT_TRUE(Helper::IsOverDistance({0, 0}, {3, 4}, {1, 1}, {2, 2}));
    EXPECT_FALSE(Helper::IsOverDistance({0, 0}, {1, 0}, {0, 0}, {0, 1}));

    auto& root = engine::GameObject::Create("Root");
    auto& panel = engine::GameObject::Create("Panel", &root.transform());
    auto& button = engine::GameObject::Create("Button", &panel.transform());
    EXPECT_EQ(Helper::GetHierarchyPath(button.transform()), "Root/Panel/Button");
    EXPECT_EQ(Helper::GetHierarchyPath(root.transform()), "Root");

    // The login compares this text with the published minimum part by part, each a 32-bit number.
    const std::string version = Helper::GetVerString();
    ASSERT_FALSE(version.empty());
    size_t start = 0;
    for (size_t dot; start <= version.size(); start = dot + 1) {
        // Without a further dot, find gives npos and the clamp turns it into the text's length, so
        // the last part is checked too. For "1.2" start goes 0, 2, 4 and the loop ends; a trailing
        // dot leaves an empty part, which fails.
        dot = std::min(version.find('.', start), version.size());
        const std::string part = version.substr(start, dot - start);
        EXPECT_FALSE(part.empty()) << version;
        EXPECT_TRUE(std::all_of(part.begin(), part.end(), [](char ch) { return ch >= '0' && ch <= '9'; }))
            << version;
        // Nine digits reach at most 999999999, which fits a signed 32-bit number; ten could pass
        // 2147483647.
        EXPECT_LE(part.size(), 9u) << version;
    }

    using Korvel::TextEncoding;
    EXPECT_EQ(Helper::ConvertToByteArray("A한", TextEncoding::UTF8),
              (std::vector<uint8_t>{0x41, 0xED, 0x95, 0x9C}));
    // The syllable is U+D55C. ASCII cannot hold it and puts a question mark, while the Unicode
    // form below writes its low byte first, 5C before D5.
    EXPECT_EQ(Helper::ConvertToByteArray("A한", TextEncoding::ASCII), (std::vector<uint8_t>{0x41, '?'}));
    EXPECT_EQ(Helper::ConvertToByteArray("A한", TextEncoding::Unicode),
              (std::vector<uint8_t>{0x41, 0, 0x5C, 0xD5}));
    // U+1F642 does not fit 16 bits, so it becomes the surrogate pair D83D DE42, written high byte
    // first.
    EXPECT_EQ(Helper::ConvertToByteArray("🙂", TextEncoding::BigEndianUnicode),
              (std::vector<uint8_t>{0xD8, 0x3D, 0xDE, 0x42}));
    EXPECT_EQ(Helper::ConvertToString({0x41, 0xED, 0x95, 0x9C}), "A한");
    // A byte that is not valid UTF-8 turns into U+FFFD, the replacement character, and the text
    // before it is kept.
    EXPECT_EQ(Helper::ConvertToString({0x41, 0xFF}), "A\xEF\xBF\xBD");
}

} // namespace
