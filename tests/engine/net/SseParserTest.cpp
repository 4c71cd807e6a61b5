/*
 * Checks that SseParser makes the same events from a text however it is split. Each table case is
 * fed to fresh parsers, at every possible cut and byte by byte, and compared with one expected
 * list; separate tests cover the retry field and the size limit. Feed appends finished events to
 * the caller's vector, keeps the unfinished rest for the next call and reports failure through
 * what it returns.
 */
#include "engine/net/SseParser.h"

#include <gtest/gtest.h>

namespace engine {

// Stands outside the unnamed namespace because gtest finds it by argument-dependent lookup in
// SseEvent's own namespace.
void PrintTo(const SseEvent& e, std::ostream* os) {
    *os << "{" << e.event << ", " << e.data << ", " << e.id << "}";
}

namespace {

// name becomes part of the test's name, so it must be unique and made of characters that gtest
// allows there.
struct ParseCase {
    const char* name;
    std::string text;
    std::vector<SseEvent> expected;
};

// The case's name only: test listings show the parameter, and the default print of this struct
// is its raw bytes, heap addresses and all, so the listed names changed with every build.
void PrintTo(const ParseCase& c, std::ostream* os) {
    *os << c.name;
}

std::vector<SseEvent> ParseInPieces(const std::string& text, std::size_t cut) {
    SseParser parser;
    std::vector<SseEvent> out;
    EXPECT_TRUE(parser.Feed(std::string_view(text).substr(0, cut), out));
    EXPECT_TRUE(parser.Feed(std::string_view(text).substr(cut), out));
    return out;
}

class SseParserCases : public ::testing::TestWithParam<ParseCase> {};

// Network reads cut the text anywhere, a CR LF pair included; every cut must give the same events.
TEST_P(SseParserCases, SameEventsWhereverTheTextIsCut) {
    const ParseCase& c = GetParam();
    // Both ends are included: cut 0 and cut size each feed one empty piece, which must be accepted
    // and change nothing.
    for (std::size_t cut = 0; cut <= c.text.size(); ++cut)
        ASSERT_EQ(ParseInPieces(c.text, cut), c.expected) << "cut at " << cut;

    SseParser byteByByte;
    std::vector<SseEvent> out;
    for (char ch : c.text)
        ASSERT_TRUE(byteByByte.Feed(std::string_view(&ch, 1), out));
    EXPECT_EQ(out, c.expected);
}

// The cases fix the finer rules. One space after the colon is dropped, so "data:  two" keeps one.
// An empty data line counts, giving "a\n\nb". An event name without data is forgotten and does not
// pass to the next event. An id stays for later events until a bare "id" clears it: a and b carry
// 7, c none.
INSTANTIATE_TEST_SUITE_P(
    Format, SseParserCases,
    ::testing::Values(
        ParseCase{"plain", "data: hello\n\n", {{"message", "hello", ""}}},
        ParseCase{"named",
                  "event: put\ndata: {\"path\":\"/\",\"data\":1}\n\n",
                  {{"put", "{\"path\":\"/\",\"data\":1}", ""}}},
        ParseCase{"multiLine", "data: a\ndata:\ndata: b\n\n", {{"message", "a\n\nb", ""}}},
        ParseCase{
            "crlfAndCr", "event: x\r\ndata: 1\r\n\r\ndata: 2\r\r", {{"x", "1", ""}, {"message", "2", ""}}},
        ParseCase{"comments", ": ping\n\ndata:x\n: inside\n\n", {{"message", "x", ""}}},
        ParseCase{"spaces",
                  "data:nospace\n\ndata:  two\n\n",
                  {{"message", "nospace", ""}, {"message", " two", ""}}},
        ParseCase{"fieldWithoutColon", "data\n\n", {{"message", "", ""}}},
        ParseCase{"eventWithoutData", "event: lonely\n\ndata: x\n\n", {{"message", "x", ""}}},
        ParseCase{"unfinishedEvent", "data: done\n\ndata: partial\n", {{"message", "done", ""}}},
        ParseCase{"idCarriesOver",
                  "id: 7\ndata: a\n\ndata: b\n\nid\ndata: c\n\n",
                  {{"message", "a", "7"}, {"message", "b", "7"}, {"message", "c", ""}}},
        ParseCase{"byteOrderMark",
                  "\xEF\xBB\xBF"
                  "data: bom\n\n",
                  {{"message", "bom", ""}}},
        ParseCase{"unknownField", "foo: bar\nretry: 10\ndata: y\n\n", {{"message", "y", ""}}},
        ParseCase{"keepAlive", "event: keep-alive\ndata: null\n\n", {{"keep-alive", "null", ""}}}),
    [](const auto& info) { return std::string(info.param.name); });

// Needs no blank line to take effect, and the two bad values leave the earlier 3000 in place.
TEST(SseParser, ReadsRetryOnlyWhenItIsANumber) {
    SseParser parser;
    std::vector<SseEvent> out;
    EXPECT_TRUE(parser.Feed("retry: 3000\nretry: soon\nretry: -5\n", out));
    ASSERT_TRUE(parser.RetryMilliseconds().has_value());
    EXPECT_EQ(*parser.RetryMilliseconds(), 3000);
}

TEST(SseParser, RefusesALineOrEventBeyondTheLimit) {
    std::vector<SseEvent> out;
    SseParser longLine(16);
    EXPECT_TRUE(longLine.Feed("data: 0123", out));
    // 10 characters are held and 12 more come, 22 against a limit of 16. The refusal comes without
    // waiting for the line's end.
    common::Status refused = longLine.Feed("456789abcdef", out);
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.Error().message, "An event on the stream is larger than the limit");
    EXPECT_TRUE(longLine.Failed());
    // Failure is final: even well-formed text is refused from here on, and no event comes out.
    EXPECT_FALSE(longLine.Feed("\n\ndata: x\n\n", out));
    EXPECT_TRUE(out.empty());

    // Many short data lines may not add up past the limit either.
    SseParser longEvent(16);
    // Each line has 11 characters and passes alone, but the joined data is 5+1+5+1+5 = 17 with its
    // line breaks.
    EXPECT_FALSE(longEvent.Feed("data: 12345\ndata: 12345\ndata: 12345\n", out));
    EXPECT_TRUE(out.empty());
}

} // namespace
} // namespace engine
