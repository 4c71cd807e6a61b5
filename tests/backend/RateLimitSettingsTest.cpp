// The rate limits as the settings file names them: each key is read into its own limit, printed
// back as it was read, and any other key is refused.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "backend/Settings.h"

namespace tumbra::backend {
namespace {

using nlohmann::json;

TEST(RateLimitSettingsTest, EachKeyIsReadIntoItsOwnLimitAndPrintedAsRead) {
    // All the numbers differ, so two keys swapped in reading or printing would show up.
    const json limits = {
        {"signInPerAddress", {{"perMinute", 1}, {"burst", 2}}},
        {"signInPerAccount", {{"perMinute", 3}, {"burst", 4}}},
        {"signUpPerAddress", {{"perMinute", 5}, {"burst", 6}}},
        {"writesPerAddress", {{"perMinute", 7}, {"burst", 8}}},
        {"writesPerAccount", {{"perMinute", 9}, {"burst", 10}}},
        {"analyticsPerAddress", {{"perMinute", 11}, {"burst", 12}}},
        {"analyticsPerInstance", {{"perMinute", 13}, {"burst", 14}}},
        {"passwordChecks", 15},
        {"passwordChecksFirst", 16},
    };
    const Settings read = Settings::FromJson({{"apiKey", "key"}, {"rateLimits", limits}}, "/tmp");
    const RateLimitSettings& rate = read.rateLimits;
    // Pairs each limit with its expected rate. The burst is always one higher, so signUpPerAddress
    // is checked for 5 and 6.
    const std::pair<const RateLimit*, std::int64_t> buckets[] = {
        {&rate.signInPerAddress, 1},      {&rate.signInPerAccount, 3}, {&rate.signUpPerAddress, 5},
        {&rate.writesPerAddress, 7},      {&rate.writesPerAccount, 9}, {&rate.analyticsPerAddress, 11},
        {&rate.analyticsPerInstance, 13},
    };
    for (const auto& [bucket, perMinute] : buckets) {
        EXPECT_EQ(bucket->perMinute, perMinute);
        EXPECT_EQ(bucket->burst, perMinute + 1);
    }
    EXPECT_EQ(rate.passwordChecks, 15);
    EXPECT_EQ(rate.passwordChecksFirst, 16);
    // Compares the whole section, so a key that is missing, added or renamed on output fails as
    // well.
    EXPECT_EQ(read.ToJson()["rateLimits"], limits);

    // One name is a real key with a letter missing, the other resembles none of them.
    for (const char* unknown : {"signInPerAdress", "quotas"}) {
        json misspelt = limits;
        // Added beside the valid keys with a well-formed value, so the name is the only thing to
        // object to.
        misspelt[unknown] = {{"perMinute", 1}, {"burst", 1}};
        try {
            Settings::FromJson({{"apiKey", "key"}, {"rateLimits", misspelt}}, "/tmp");
            // Reached only when FromJson did not throw.
            ADD_FAILURE() << unknown << " was taken";
        } catch (const SettingsError& error) {
            // The full message is compared, so it must name both the section and the offending
            // key.
            EXPECT_EQ(std::string(error.what()),
                      std::string("rateLimits: unknown setting \"") + unknown + "\"");
        }
    }
}

} // namespace
} // namespace tumbra::backend
