// A headless autoplay game against a tumbra-server of the test's own with a verifier beside it: the
// game signs in, makes its user record, submits its run at game over, which the verifier replays and
// ranks, and sends its analytics; the server's operator commands show all of it afterwards.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>

#include "ProgramRun.h"
#include "Verifier.h"
#include "backend/TestServer.h"

namespace fs = std::filesystem;
using nlohmann::json;

namespace {

TEST(CloudRun, AnAutoplayGameLeavesItsUserRankingAndAnalyticsOnTheServer) {
    const fs::path tmp = fs::path(TUMBRA_TEST_BINARY_DIR) / "apps_tumbra" / "cloud-run";
    fs::remove_all(tmp);
    fs::create_directories(tmp / "home");
    fs::create_directories(tmp / "config");
    tumbra::backend::test::TestServer server;
    tumbra::verifier::VerifierOptions verifying;
    verifying.server = server.Get().BaseUrl();
    verifying.operatorToken = tumbra::backend::test::kOperatorToken;
    tumbra::verifier::Verifier verifier(verifying);
    ASSERT_TRUE(verifier.Start());

    // Without a display; the user folders in the scratch folder, the back end the test's server.
    const std::string env =
        "env -u DISPLAY -u WAYLAND_DISPLAY XDG_DATA_HOME=" + Quote((tmp / "home").string()) +
        " XDG_CONFIG_HOME=" + Quote((tmp / "config").string());
    const Outcome game = RunProgram(env,
                                    // A novice's first run ends within seconds.
                                    {TUMBRA_EXE, "--headless", "--autoplay", "--persona", "novice",
                                     "--seconds", "60", "--seed", "1", "--backend", server.Get().BaseUrl(),
                                     "--report", (tmp / "report.json").string()},
                                    tmp);
    ASSERT_EQ(game.code, 0) << game.err;
    const json report = json::parse(std::ifstream(tmp / "report.json"), nullptr, false);
    ASSERT_TRUE(report.is_object());
    ASSERT_GE(report.value("deaths", 0), 1) << "the run must reach a game over: " << report.dump(1);
    EXPECT_EQ(report["log_errors"], json::array()) << report["log_errors"].dump(1);

    auto admin = [&](std::vector<std::string> words) {
        words.insert(words.begin(),
                     {TUMBRA_SERVER_EXE, "admin", "--data-dir", (server.DataDir() / "data").string()});
        return RunProgram("", words, tmp);
    };
    const Outcome users = admin({"get", "TestUser", "users"});
    ASSERT_EQ(users.code, 0) << users.err;
    const json records = json::parse(users.out, nullptr, false);
    ASSERT_TRUE(records.is_object()) << users.out;
    ASSERT_EQ(records.size(), 1u) << "one player, one user record: " << users.out;
    const std::string uid = records.begin().key();
    EXPECT_TRUE(records[uid]["state"]["bestScore"].is_number()) << users.out;

    // The session may end before the verifier has replayed its run.
    ASSERT_TRUE(verifier.WaitForVerdicts(1, std::chrono::minutes(1)));
    const Outcome ranking = admin({"get", "TestRanking", "ranking/" + uid});
    ASSERT_EQ(ranking.code, 0) << ranking.err;
    const json text = json::parse(ranking.out, nullptr, false);
    ASSERT_TRUE(text.is_string()) << "the game over's ranking record, from the verifier: " << ranking.out;
    std::smatch parts;
    const std::string record = text.get<std::string>();
    ASSERT_TRUE(std::regex_match(record, parts, std::regex(R"(([0-9]+),([0-9]+))"))) << record;
    EXPECT_GT(std::stoi(parts[1]), 0) << "a record is written for a score above the day's best";

    const Outcome analytics = admin({"export-analytics"});
    ASSERT_EQ(analytics.code, 0) << analytics.err;
    std::set<std::string> events;
    std::istringstream exported(analytics.out);
    for (std::string line; std::getline(exported, line);) {
        const json event = json::parse(line, nullptr, false);
        if (event.is_object()) events.insert(event.value("name", ""));
    }
    for (const char* name : {"start_app", "start_game", "ingame_end"})
        EXPECT_TRUE(events.contains(name)) << name;
}

} // namespace
