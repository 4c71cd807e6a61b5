// The installed tree: both programs run from another working directory on the installed data,
// with the desktop entry and icons where the desktop looks for them.
#include <gtest/gtest.h>
#include <httplib.h>
#include <nlohmann/json.hpp>

#include <chrono>
#include <csignal>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <regex>
#include <string>
#include <thread>

#include "ProgramRun.h"

namespace fs = std::filesystem;

namespace {

// Each test installs into a prefix of its own, since CTest runs the tests side by side.
class Installed : public testing::Test {
public:
    // From a folder that is neither the source nor the build tree, without a display, with the
    // user's folders in the scratch folder; `env` is put before the command (VAR=value).
    Outcome Run(const std::string& env, const std::vector<std::string>& command) const {
        return RunProgram("cd " + Quote((root_ / "elsewhere").string()) +
                              " && env -u DISPLAY -u WAYLAND_DISPLAY -u TUMBRA_CONTENT_DIR XDG_DATA_HOME=" +
                              Quote((root_ / "home").string()) +
                              " XDG_CONFIG_HOME=" + Quote((root_ / "config").string()) + " " + env,
                          command, root_);
    }

protected:
    fs::path Root() const { return root_; }
    fs::path Prefix() const { return root_ / "prefix"; }

    void SetUp() override {
        root_ = fs::path(TUMBRA_TEST_BINARY_DIR) / "apps_tumbra" / "Installed" /
                testing::UnitTest::GetInstance()->current_test_info()->name();
        fs::remove_all(root_);
        fs::create_directories(root_ / "elsewhere");
        Outcome installed =
            Run("", {TUMBRA_CMAKE, "--install", TUMBRA_TEST_BINARY_DIR, "--prefix", Prefix().string()});
        ASSERT_EQ(installed.code, 0) << installed.out << installed.err;
    }
    // The install again, of the web site in `site`.
    Outcome InstallSite(const fs::path& site) const {
        return Run("TUMBRA_WEB_SITE=" + Quote(site.string()),
                   {TUMBRA_CMAKE, "--install", TUMBRA_TEST_BINARY_DIR, "--prefix", Prefix().string()});
    }

private:
    fs::path root_;
};

// A program started in the background from the scratch folder, its output in a file; ended with
// SIGTERM when the test is done with it.
class Background {
public:
    Background(const Installed& tree, const fs::path& output, const std::vector<std::string>& command);
    ~Background() {
        if (pid_ > 0) kill(pid_, SIGTERM);
    }
    // The first match of `pattern`'s group 1 in what it has printed, waiting up to 30 s for it.
    std::string Await(const std::regex& pattern) const {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        std::smatch found;
        do {
            const std::string text = Slurp(output_);
            if (std::regex_search(text, found, pattern)) return found[1];
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        } while (std::chrono::steady_clock::now() < deadline);
        return {};
    }

private:
    fs::path output_;
    pid_t pid_ = -1;
};

// Width and height from a PNG's header, or zeros when the file is not a PNG.
std::pair<uint32_t, uint32_t> PngSize(const fs::path& file) {
    std::string bytes = Slurp(file);
    if (bytes.size() < 24 || bytes.compare(0, 8, "\x89PNG\r\n\x1a\n") != 0) return {0, 0};
    auto word = [&](size_t at) {
        uint32_t v = 0;
        for (size_t i = 0; i < 4; ++i)
            v = v << 8 | static_cast<unsigned char>(bytes[at + i]);
        return v;
    };
    return {word(16), word(20)};
}

Background::Background(const Installed& tree, const fs::path& output, const std::vector<std::string>& command)
    : output_(output) {
    std::vector<std::string> words{"sh", "-c", "\"$@\" > \"$0\" 2>&1 & echo $!", output.string()};
    words.insert(words.end(), command.begin(), command.end());
    Outcome started = tree.Run("", words);
    if (started.code == 0) pid_ = static_cast<pid_t>(std::stol("0" + started.out));
}

TEST_F(Installed, PlacesTheProgramsDataEntryAndIcons) {
    for (const char* file :
         {"bin/tumbra", "bin/tumbra-server", "share/tumbra/deploy/settings.json",
          "share/tumbra/backend/settings.json", "share/tumbra/backend/rules/users.rules.json",
          "share/applications/org.tumbra.Tumbra.desktop"})
        EXPECT_TRUE(fs::is_regular_file(Prefix() / file)) << file;
    for (uint32_t size : {48u, 128u, 256u}) {
        const std::string folder = std::to_string(size) + "x" + std::to_string(size);
        auto [w, h] = PngSize(Prefix() / "share/icons/hicolor" / folder / "apps/org.tumbra.Tumbra.png");
        EXPECT_EQ(w, size) << folder;
        EXPECT_EQ(h, size) << folder;
    }
    Outcome valid =
        Run("", {"sh", "-c",
                 "command -v desktop-file-validate >/dev/null || { echo 'desktop-file-validate is "
                 "missing: scripts/setup test installs it'; exit 127; }; desktop-file-validate \"$0\"",
                 (Prefix() / "share/applications/org.tumbra.Tumbra.desktop").string()});
    EXPECT_EQ(valid.code, 0) << valid.out << valid.err;
}

TEST_F(Installed, BothProgramsPrintTheVersion) {
    Outcome game = Run("", {(Prefix() / "bin/tumbra").string(), "--version"});
    EXPECT_EQ(game.code, 0) << game.err;
    EXPECT_EQ(game.out, "tumbra " TUMBRA_VERSION "\n");
    Outcome server = Run("", {(Prefix() / "bin/tumbra-server").string(), "--version"});
    EXPECT_EQ(server.code, 0) << server.err;
    EXPECT_EQ(server.out, "tumbra-server " TUMBRA_VERSION "\n");
}

TEST_F(Installed, TheGameRunsOnTheInstalledData) {
    Outcome r = Run("", {(Prefix() / "bin/tumbra").string(), "--headless", "--seconds", "2"});
    ASSERT_EQ(r.code, 0) << r.err;
    // The installed copy, not the source tree, is what it reads: a fault put there stops the start.
    const fs::path config = Prefix() / "share/tumbra/Data/Korvel.Tumbra.GameConfigData.json";
    ASSERT_TRUE(fs::is_regular_file(config));
    std::ofstream(config) << "{";
    r = Run("", {(Prefix() / "bin/tumbra").string(), "--headless", "--seconds", "2"});
    EXPECT_EQ(r.code, 2) << r.err;
    EXPECT_NE(r.err.find(config.string()), std::string::npos) << r.err;
}

TEST_F(Installed, TheServerReadsTheInstalledRules) {
    Outcome r = Run("", {(Prefix() / "bin/tumbra-server").string(), "--print-settings"});
    ASSERT_EQ(r.code, 0) << r.err;
    nlohmann::json settings = nlohmann::json::parse(r.out, nullptr, false);
    ASSERT_FALSE(settings.is_discarded()) << r.out;
    EXPECT_EQ(settings["instances"]["Ranking"]["rules"],
              (Prefix() / "share/tumbra/backend/rules/ranking.rules.json").string());
}

// A built web site goes into share/tumbra/web, and the installed server, told nothing, serves it.
TEST_F(Installed, TheServerServesTheInstalledWebGame) {
    const fs::path site = Root() / "site";
    fs::create_directories(site);
    const std::string page = "<!doctype html><title>the installed page</title>";
    const std::string code("\0asm\1\0\0\0", 8);
    std::ofstream(site / "index.html") << page;
    std::ofstream(site / "tumbra.0123456789ab.wasm", std::ios::binary) << code;
    // An older install's file that the site no longer has.
    fs::create_directories(Prefix() / "share/tumbra/web");
    std::ofstream(Prefix() / "share/tumbra/web/tumbra.ba9876543210.wasm") << "old";
    Outcome installed = InstallSite(site);
    ASSERT_EQ(installed.code, 0) << installed.out << installed.err;
    EXPECT_EQ(Slurp(Prefix() / "share/tumbra/web/index.html"), page);
    EXPECT_FALSE(fs::exists(Prefix() / "share/tumbra/web/tumbra.ba9876543210.wasm"));

    Background server(*this, Root() / "server.out",
                      {(Prefix() / "bin/tumbra-server").string(), "--port", "0", "--data-dir",
                       (Root() / "server-data").string()});
    const std::string port = server.Await(std::regex(R"(the game: http://127\.0\.0\.1:(\d+)/)"));
    ASSERT_FALSE(port.empty()) << Slurp(Root() / "server.out");
    httplib::Client client("127.0.0.1", std::stoi(port));
    auto got = client.Get("/");
    ASSERT_TRUE(got) << "no answer on port " << port;
    EXPECT_EQ(got->status, 200);
    EXPECT_EQ(got->body, page);
    got = client.Get("/tumbra.0123456789ab.wasm");
    ASSERT_TRUE(got);
    EXPECT_EQ(got->status, 200);
    EXPECT_EQ(got->get_header_value("Content-Type"), "application/wasm");
    EXPECT_EQ(got->body, code);
}

// Without a built site the install says so in one line and goes on; the tree has no web folder.
TEST_F(Installed, AnInstallWithoutTheWebGameSaysSoAndGoesOn) {
    fs::remove_all(Prefix() / "share/tumbra/web");
    fs::create_directories(Root() / "unbuilt");
    Outcome installed = InstallSite(Root() / "unbuilt");
    EXPECT_EQ(installed.code, 0) << installed.err;
    const std::string said = "No web game to install: " + (Root() / "unbuilt").string() + " holds none";
    const size_t at = installed.out.find(said);
    ASSERT_NE(at, std::string::npos) << installed.out;
    EXPECT_EQ(installed.out.find(said, at + 1), std::string::npos) << "said once: " << installed.out;
    EXPECT_FALSE(fs::exists(Prefix() / "share/tumbra/web"));
    EXPECT_TRUE(fs::is_regular_file(Prefix() / "bin/tumbra-server"));
}

TEST_F(Installed, ATreeThatLostItsDataNamesWhereItLookedAndStops) {
    fs::remove_all(Prefix() / "share" / "tumbra");
    const std::pair<const char*, const char*> commands[] = {{"tumbra", "--headless"},
                                                            {"tumbra-server", "--print-settings"}};
    for (auto [program, flag] : commands) {
        Outcome r = Run("", {(Prefix() / "bin" / program).string(), flag});
        EXPECT_EQ(r.code, 2) << program << ": " << r.err;
        EXPECT_NE(r.err.find((Prefix() / "share" / "tumbra").string()), std::string::npos)
            << program << ": " << r.err;
        EXPECT_EQ(r.err.find(TUMBRA_SOURCE_DATA_DIR), std::string::npos)
            << program << " looked in the checkout it was built from: " << r.err;
        EXPECT_EQ(r.err.find('\n'), r.err.size() - 1) << program << ": one line: " << r.err;
    }
}

TEST_F(Installed, AFolderWithoutDataEndsBothProgramsWithOneLine) {
    fs::create_directories(Root() / "empty");
    const std::string env = "TUMBRA_CONTENT_DIR=" + Quote((Root() / "empty").string());
    const std::pair<const char*, const char*> commands[] = {{"tumbra", "--headless"},
                                                            {"tumbra-server", "--print-settings"}};
    for (auto [program, flag] : commands) {
        Outcome r = Run(env, {(Prefix() / "bin" / program).string(), flag});
        EXPECT_EQ(r.code, 2) << program << ": " << r.err;
        EXPECT_NE(r.err.find("TUMBRA_CONTENT_DIR=" + (Root() / "empty").string() + " is not a data folder"),
                  std::string::npos)
            << program << ": " << r.err;
        EXPECT_EQ(r.err.find('\n'), r.err.size() - 1) << program << ": one line: " << r.err;
    }
}

} // namespace
