// A damaged store file of the game's own back end never stops the game: the file is kept aside with
// a line that names it, a fresh store takes its place, and what the device kept reaches the fresh
// store as it does after play offline.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "ProgramRun.h"
#include "cloud/RankingManager.h"
#include "protocol/RankingRecord.h"
#include "support/RecordedRun.h"

namespace fs = std::filesystem;
using nlohmann::json;

namespace {

enum class Damage { Garbage, Emptied, PagesOverwritten };

struct Case {
    const char* name;
    const char* file;
    Damage damage;
    bool sameUser; // the sign-ins survive, so the player keeps their id
};

void PrintTo(const Case& c, std::ostream* os) {
    *os << c.name;
}

void Spoil(const fs::path& file, Damage damage) {
    if (damage == Damage::Emptied) {
        fs::resize_file(file, 0);
        return;
    }
    // Past the first page for overwritten pages: the file still begins as a database.
    std::fstream bytes(file, std::ios::in | std::ios::out | std::ios::binary);
    const std::uintmax_t from = damage == Damage::Garbage ? 0 : 4096;
    ASSERT_GT(fs::file_size(file), from) << file;
    bytes.seekp(static_cast<std::streamoff>(from));
    for (std::uintmax_t at = from; at < fs::file_size(file); ++at)
        bytes.put(static_cast<char>(0xA5 ^ (at * 31)));
}

class DamagedStore : public testing::TestWithParam<Case> {};

TEST_P(DamagedStore, IsKeptAsideAndTheGamePlaysOnAFreshOne) {
    const Case& c = GetParam();
    const fs::path tmp = fs::path(TUMBRA_TEST_BINARY_DIR) / "apps_tumbra" / "DamagedStore" / c.name;
    fs::remove_all(tmp);
    const fs::path user = tmp / "home" / "tumbra";
    fs::create_directories(user);
    const fs::path prefs = user / "prefs.json";
    // Consent was given on an earlier start, so no form holds the login.
    std::ofstream(prefs) << json{{"consentDecision", 1}}.dump();
    auto play = [&](const char* report, const char* seconds = "5") {
        return RunProgram(
            "env -u DISPLAY -u WAYLAND_DISPLAY XDG_DATA_HOME=" + Quote((tmp / "home").string()) +
                " XDG_CONFIG_HOME=" + Quote((tmp / "config").string()),
            {TUMBRA_EXE, "--headless", "--seconds", seconds, "--report", (tmp / report).string()}, tmp);
    };
    auto uidOf = [&](const char* report) {
        return json::parse(std::ifstream(tmp / report), nullptr, false).value("uid", "");
    };
    const Outcome first = play("first.json");
    ASSERT_EQ(first.code, 0) << first.err;
    const std::string uid = uidOf("first.json");
    ASSERT_FALSE(uid.empty()) << "signed in on the first start";

    // The device kept a best score and a run of the last day, both sent long ago.
    const fs::path file = user / "backend" / c.file;
    Spoil(file, c.damage);
    // A run the device could not submit: the game's own verifier replays it on the fresh store.
    const auto run = testsupport::PlayRecordedRun(7);
    ASSERT_TRUE(run);
    json kept = json::parse(std::ifstream(prefs));
    kept["deviceBestScore"] = 42;
    kept[Korvel::RankingManager::KeyKeptRuns] =
        json::array({testsupport::SubmissionOf(run->ToLine()).ToJson()}).dump();
    std::ofstream(prefs) << kept.dump();

    const Outcome second = play("second.json", "15");
    ASSERT_EQ(second.code, 0) << second.err;
    fs::path aside;
    for (const auto& entry : fs::directory_iterator(file.parent_path()))
        if (entry.path().filename().string().rfind(std::string(c.file) + ".damaged-", 0) == 0)
            aside = entry.path();
    ASSERT_FALSE(aside.empty()) << "kept aside";
    int named = 0;
    std::istringstream lines(second.err);
    for (std::string line; std::getline(lines, line);)
        named += line.find("[warning] " + file.string()) != std::string::npos &&
                 line.find(aside.string()) != std::string::npos;
    EXPECT_EQ(named, 1) << "one warning names the file and where it went: " << second.err;

    const std::string now = uidOf("second.json");
    ASSERT_FALSE(now.empty()) << "signed in on the fresh store";
    EXPECT_EQ(now == uid, c.sameUser);
    auto admin = [&](const std::string& instance, const std::string& path) {
        const Outcome read = RunProgram(
            "",
            {TUMBRA_SERVER_EXE, "admin", "--data-dir", (user / "backend").string(), "get", instance, path},
            tmp);
        EXPECT_EQ(read.code, 0) << read.err;
        return json::parse(read.out, nullptr, false);
    };
    EXPECT_EQ(admin("TestUser", "users/" + now + "/state/bestScore"), 42);
    EXPECT_EQ(admin("TestRanking", "ranking/" + now),
              tumbra::protocol::FormatRankingRecord({run->result.score, run->playedAtMs}));
}

const Case kCases[] = {
    {"DatabaseOverwritten", "database.sqlite", Damage::Garbage, true},
    {"DatabaseEmptied", "database.sqlite", Damage::Emptied, true},
    {"DatabasePagesOverwritten", "database.sqlite", Damage::PagesOverwritten, true},
    {"AccountsOverwritten", "auth.sqlite", Damage::Garbage, false},
    {"AnalyticsOverwritten", "analytics.sqlite", Damage::Garbage, true},
};

INSTANTIATE_TEST_SUITE_P(EmbeddedBackend, DamagedStore, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<Case>& info) {
                             return std::string(info.param.name);
                         });

} // namespace
