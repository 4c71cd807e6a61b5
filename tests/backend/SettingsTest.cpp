#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "backend/Settings.h"

namespace tumbra::backend {
namespace {

// A negative body limit must be refused, not read as the largest size (which would drop the limit).
TEST(SettingsTest, BodyLimitThatIsNotAWholeSizeIsRefused) {
    for (const char* value : {"-1", "-65536", "\"1024\""}) {
        nlohmann::json document = {{"apiKey", "key"}, {"maxBodyBytes", nlohmann::json::parse(value)}};
        EXPECT_THROW(Settings::FromJson(document, "/tmp"), SettingsError) << value;
    }
    Settings settings = Settings::FromJson({{"apiKey", "key"}, {"maxBodyBytes", 4096}}, "/tmp");
    EXPECT_EQ(settings.maxBodyBytes, 4096u);
}

// An unknown level name would silence the logger; it is refused with the names that work.
TEST(SettingsTest, UnknownLogLevelIsRefused) {
    EXPECT_THROW(Settings::FromJson({{"apiKey", "key"}, {"logLevel", "verbose"}}, "/tmp"), SettingsError);
    EXPECT_EQ(Settings::FromJson({{"apiKey", "key"}, {"logLevel", "warn"}}, "/tmp").logLevel, "warn");
}

} // namespace
} // namespace tumbra::backend
