// The installed tree: both programs run from another working directory on the installed data,
// with the desktop entry and icons where the desktop looks for them.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

#include "ProgramRun.h"

namespace fs = std::filesystem;

namespace {

// Each test installs into a prefix of its own, since CTest runs the tests side by side.
class Installed : public testing::Test {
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

    // From a folder that is neither the source nor the build tree, without a display, with the
    // user's folders in the scratch folder; `env` is put before the command (VAR=value).
    Outcome Run(const std::string& env, const std::vector<std::string>& command) const {
        return RunProgram("cd " + Quote((root_ / "elsewhere").string()) +
                              " && env -u DISPLAY -u WAYLAND_DISPLAY -u TUMBRA_CONTENT_DIR XDG_DATA_HOME=" +
                              Quote((root_ / "home").string()) +
                              " XDG_CONFIG_HOME=" + Quote((root_ / "config").string()) + " " + env,
                          command, root_);
    }

private:
    fs::path root_;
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
