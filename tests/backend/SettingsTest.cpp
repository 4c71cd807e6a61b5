#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <fstream>

#include "TestServer.h"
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

// The operator's file overrides only what it holds: a file with just the operator token keeps the
// shipped key, limits and instances; objects merge by key, null removes, paths stay with their file.
TEST(SettingsTest, FilesLayerKeyByKeyOverTheShippedOne) {
    test::TempDir dir;
    std::filesystem::create_directories(dir.Path() / "private");
    const std::filesystem::path shipped = dir.Path() / "settings.json";
    const std::filesystem::path privateFile = dir.Path() / "private" / "settings.json";
    std::ofstream(shipped) << R"({"apiKey": "shipped-key", "threads": 8, "maxStreams": 4, "defaultNs": "A",
        "instances": {"A": {"rules": "rules/a.json"}, "B": {"rules": "rules/b.json"}}})";

    std::ofstream(privateFile) << R"({"operatorToken": "a-private-operator-token"})";
    Settings layered = Settings::LoadLayers({shipped, privateFile});
    EXPECT_EQ(layered.operatorToken, "a-private-operator-token");
    EXPECT_EQ(layered.apiKey, "shipped-key");
    EXPECT_EQ(layered.threads, 8);
    ASSERT_EQ(layered.instances.size(), 2u);
    EXPECT_EQ(layered.instances[0].rulesFile, dir.Path() / "rules" / "a.json");

    std::ofstream(privateFile) << R"({"instances": {"A": {"ns": "a-ns", "rules": "mine.json"}, "B": null},
        "dataDir": "data", "defaultNs": "a-ns"})";
    layered = Settings::LoadLayers({shipped, privateFile});
    ASSERT_EQ(layered.instances.size(), 1u);
    EXPECT_EQ(layered.instances[0].ns, "a-ns");
    EXPECT_EQ(layered.instances[0].rulesFile, dir.Path() / "private" / "mine.json");
    EXPECT_EQ(layered.dataDir, dir.Path() / "private" / "data");
    EXPECT_EQ(layered.threads, 8);
}

TEST(SettingsTest, UnknownKeyIsRefusedWithItsNameAndFile) {
    test::TempDir dir;
    const std::filesystem::path file = dir.Path() / "typo.json";
    std::ofstream(file) << R"({"apiKey": "key", "maxBodyByte": 10})";
    try {
        Settings::LoadLayers({file});
        ADD_FAILURE() << "the misspelt key was taken";
    } catch (const SettingsError& error) {
        EXPECT_NE(std::string(error.what()).find("typo.json: unknown setting \"maxBodyByte\""),
                  std::string::npos)
            << error.what();
    }
}

// The standalone program ships with its limits on; the game's own server, which serves one player,
// runs without them. A misspelt or negative limit is refused rather than read as "off".
TEST(SettingsTest, LimitsAreOnForTheProgramOffForTheGameAndCheckedWhenRead) {
    Settings shipped = Settings::LoadFile(DefaultSettingsFile());
    EXPECT_TRUE(shipped.rateLimits.signInPerAddress.On());
    EXPECT_TRUE(shipped.rateLimits.writesPerAccount.On());
    EXPECT_GT(shipped.quotas.userBytes, 0u);
    Settings embedded = Settings::Embedded("/tmp/tumbra-embedded");
    EXPECT_FALSE(embedded.rateLimits.signInPerAddress.On());
    EXPECT_FALSE(embedded.rateLimits.writesPerAddress.On());
    EXPECT_EQ(embedded.rateLimits.passwordChecks, 0);
    EXPECT_FALSE(embedded.quotas.On());

    const char* refused[] = {
        R"({"rateLimits": {"signInPerAdress": {"perMinute": 1, "burst": 1}}})",
        R"({"rateLimits": {"signInPerAddress": {"perMinute": 1, "brust": 1}}})",
        R"({"rateLimits": {"signInPerAddress": {"perMinute": -1, "burst": 1}}})",
        R"({"rateLimits": {"signInPerAddress": 5}})",
        R"({"rateLimits": {"passwordChecks": -1}})",
        R"({"quotas": {"userBytes": -1}})",
        R"({"quotas": {"userByte": 1}})",
    };
    for (const char* text : refused) {
        nlohmann::json document = nlohmann::json::parse(text);
        document["apiKey"] = "key";
        EXPECT_THROW(Settings::FromJson(document, "/tmp"), SettingsError) << text;
    }
    Settings read =
        Settings::FromJson(nlohmann::json::parse(R"({"apiKey": "key", "quotas": {"writeBytes": 10},
        "rateLimits": {"writesPerAccount": {"perMinute": 60, "burst": 3}}})"),
                           "/tmp");
    EXPECT_EQ(read.quotas.writeBytes, 10u);
    EXPECT_EQ(read.rateLimits.writesPerAccount.burst, 3);
    EXPECT_EQ(Settings::FromJson(read.ToJson(true), "/tmp").ToJson(true), read.ToJson(true))
        << "written as read";
}

} // namespace
} // namespace tumbra::backend
