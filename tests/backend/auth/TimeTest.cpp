/*
 * Checks that the time route answers with the server's clock, by taking the local clock before and
 * after the request and requiring the served value to lie between the two.
 */
#include "LoopbackServer.h"

#include "backend/time/TimeService.h"

#include <gtest/gtest.h>

namespace tumbra::backend::testing {
namespace {

std::int64_t NowMillis() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

TEST(TimeRoute, AnswersTheServerClockInUnixMilliseconds) {
    LoopbackServer server([](Router& s) { RegisterTimeRoutes(s); });
    const std::int64_t before = NowMillis();
    auto client = server.Client();
    const auto answer = client.Get("/time");
    const std::int64_t after = NowMillis();
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->status, 200);
    EXPECT_EQ(answer->get_header_value("Content-Type").rfind("text/plain", 0), 0u);
    ASSERT_FALSE(answer->body.empty());
    // Digits only, checked before stoll, which would throw on other text or silently ignore
    // anything after the number.
    ASSERT_EQ(answer->body.find_first_not_of("0123456789"), std::string::npos) << answer->body;
    const std::int64_t served = std::stoll(answer->body);
    EXPECT_GE(served, before);
    EXPECT_LE(served, after);
}

} // namespace
} // namespace tumbra::backend::testing
