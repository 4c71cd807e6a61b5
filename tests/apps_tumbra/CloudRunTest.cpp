// A headless autoplay game against a tumbra-server of the test's own: the game signs in, makes its
// user record, writes a ranking record at game over and sends its analytics, and the server's
// operator commands show all of it afterwards.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>

#include "backend/TestServer.h"

namespace fs = std::filesystem;
using nlohmann::json;

namespace {

std::string Quote(const std::string& s) {
    std::string q = "'";
    for (char c : s)
        q += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return q + "'";
}

// Runs the command; its standard output, and its exit code in `code`.
std::string RunCommand(const std::string& command, int& code) {
    std::string out;
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) {
        code = -1;
        return out;
    }
    char buffer[4096];
    for (size_t n; (n = fread(buffer, 1, sizeof buffer, pipe)) > 0;)
        out.append(buffer, n);
    const int status = pclose(pipe);
    code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    return out;
}

// Stray taps of a careless player at the top of the screen, at uneven pauses: they spoil the bot's
// timing, so the run ends within seconds instead of after a hundred rounds.
json StrayTaps() {
    const double pauses[] = {0.3, 0.8, 0.45, 0.65, 0.25, 0.55};
    json taps = json::array();
    double at = 6;
    for (int i = 0; at < 40; ++i) {
        taps.push_back({{"time", at}, {"x", 270}, {"y", 100}});
        at += pauses[i % std::size(pauses)];
    }
    return {{"taps", taps}};
}

TEST(CloudRun, AnAutoplayGameLeavesItsUserRankingAndAnalyticsOnTheServer) {
    const fs::path tmp = fs::path(TUMBRA_TEST_BINARY_DIR) / "apps_tumbra" / "cloud-run";
    fs::remove_all(tmp);
    fs::create_directories(tmp / "home");
    fs::create_directories(tmp / "config");
    std::ofstream(tmp / "taps.json") << StrayTaps().dump();
    tumbra::backend::test::TestServer server;

    // Without a display; the user folders in the scratch folder, the back end the test's server.
    int code = -1;
    const std::string game =
        "env -u DISPLAY -u WAYLAND_DISPLAY XDG_DATA_HOME=" + Quote((tmp / "home").string()) +
        " XDG_CONFIG_HOME=" + Quote((tmp / "config").string()) + " " + Quote(TUMBRA_EXE) +
        " --headless --autoplay --seconds 40 --seed 1 --script " + Quote((tmp / "taps.json").string()) +
        " --backend " + Quote(server.Get().BaseUrl()) + " --report " + Quote((tmp / "report.json").string()) +
        " 2>" + Quote((tmp / "err.txt").string());
    RunCommand(game, code);
    ASSERT_EQ(code, 0) << std::ifstream(tmp / "err.txt").rdbuf();
    const json report = json::parse(std::ifstream(tmp / "report.json"), nullptr, false);
    ASSERT_TRUE(report.is_object());
    ASSERT_GE(report.value("deaths", 0), 1) << "the run must reach a game over: " << report.dump(1);
    EXPECT_EQ(report["log_errors"], json::array()) << report["log_errors"].dump(1);

    const std::string admin =
        Quote(TUMBRA_SERVER_EXE) + " admin --data-dir " + Quote((server.DataDir() / "data").string()) + " ";
    const json users = json::parse(RunCommand(admin + "get TestUser users", code), nullptr, false);
    ASSERT_EQ(code, 0);
    ASSERT_TRUE(users.is_object()) << users.dump();
    ASSERT_EQ(users.size(), 1u) << "one player, one user record: " << users.dump();
    const std::string uid = users.begin().key();
    EXPECT_TRUE(users[uid]["state"]["bestScore"].is_number()) << users.dump();

    const json ranking =
        json::parse(RunCommand(admin + "get TestRanking ranking/" + uid, code), nullptr, false);
    ASSERT_EQ(code, 0);
    ASSERT_TRUE(ranking.is_string()) << "the game over's ranking record: " << ranking.dump();
    std::smatch parts;
    const std::string record = ranking.get<std::string>();
    ASSERT_TRUE(std::regex_match(record, parts, std::regex(R"(([0-9]+),([0-9]+))"))) << record;
    EXPECT_GT(std::stoi(parts[1]), 0) << "a record is written for a score above the day's best";

    std::set<std::string> events;
    std::istringstream exported(RunCommand(admin + "export-analytics", code));
    ASSERT_EQ(code, 0);
    for (std::string line; std::getline(exported, line);) {
        const json event = json::parse(line, nullptr, false);
        if (event.is_object()) events.insert(event.value("name", ""));
    }
    for (const char* name : {"start_app", "start_game", "ingame_end"})
        EXPECT_TRUE(events.contains(name)) << name;
}

} // namespace
