// Bad command lines end before the first frame with one line and exit code 2; good ones run.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "ProgramRun.h"

namespace fs = std::filesystem;

namespace {

struct Case {
    const char* name;
    // "{tmp}" stands for the case's own scratch folder, which holds a file "plain.txt", a folder
    // "folder", a locked folder "locked" and a script "bad.json" that is not JSON.
    std::vector<std::string> args;
    int exitCode;
    const char* says; // in the first line of standard error; for a run that succeeds, anywhere in its output
    bool oneLine = true; // standard error holds that line only
};

// Test names show the case's name, not its bytes.
void PrintTo(const Case& c, std::ostream* os) {
    *os << c.name;
}

// Without a display, as on a build machine; the user folders point into the scratch folder.
Outcome Start(const std::vector<std::string>& args, const fs::path& tmp) {
    std::vector<std::string> command = {TUMBRA_EXE};
    command.insert(command.end(), args.begin(), args.end());
    return RunProgram("env -u DISPLAY -u WAYLAND_DISPLAY XDG_DATA_HOME=" + Quote((tmp / "home").string()),
                      command, tmp);
}

std::string FirstLine(const std::string& s) {
    return s.substr(0, s.find('\n'));
}

class CommandLine : public testing::TestWithParam<Case> {};

TEST_P(CommandLine, EndsAsDocumented) {
    const Case& c = GetParam();
    fs::path tmp = fs::path(TUMBRA_TEST_BINARY_DIR) / "apps_tumbra" / c.name;
    fs::remove_all(tmp);
    fs::create_directories(tmp / "folder");
    fs::create_directories(tmp / "locked");
    std::ofstream(tmp / "plain.txt") << "not a folder\n";
    std::ofstream(tmp / "bad.json") << "{\"taps\": [1,\n";
    fs::permissions(tmp / "locked", fs::perms::owner_read | fs::perms::owner_exec);
    bool lockedMeansLocked = geteuid() != 0;

    std::vector<std::string> args;
    for (std::string a : c.args) {
        if (auto at = a.find("{tmp}"); at != std::string::npos) a.replace(at, 5, tmp.string());
        if (a.find("/locked") != std::string::npos && !lockedMeansLocked)
            GTEST_SKIP() << "root writes into any folder";
        args.push_back(a);
    }
    Outcome r = Start(args, tmp);
    fs::permissions(tmp / "locked", fs::perms::owner_all);

    EXPECT_EQ(r.code, c.exitCode) << r.err;
    if (c.exitCode == 0) {
        EXPECT_NE(r.out.find(c.says), std::string::npos) << r.out;
    } else {
        EXPECT_NE(FirstLine(r.err).find(c.says), std::string::npos) << "first line: " << FirstLine(r.err);
    }
    if (c.exitCode != 0 && c.oneLine) {
        EXPECT_EQ(r.err, FirstLine(r.err) + "\n");
    }
    // Refused input never gets as far as the first frame, so no screenshot folder appears either.
    if (c.exitCode == 2) {
        EXPECT_FALSE(fs::exists(tmp / "shots"));
    }
}

const Case kCases[] = {
    {"ScriptFolder", {"--headless", "--script", "{tmp}/folder"}, 2, "is not a file"},
    {"ScriptMissing", {"--headless", "--script", "{tmp}/none.json"}, 2, "does not exist"},
    {"ScriptNotJson", {"--headless", "--script", "{tmp}/bad.json"}, 2, "is not valid JSON", false},
    {"SecondsNegative", {"--headless", "--seconds", "-1"}, 2, "--seconds takes a number of seconds above 0"},
    {"SecondsNotANumber", {"--headless", "--seconds", "nan"}, 2, "not 'nan'"},
    {"SecondsEndless", {"--headless", "--seconds", "inf"}, 2, "not 'inf'"},
    {"SecondsTrailingText", {"--headless", "--seconds", "3s"}, 2, "not '3s'"},
    {"SecondsPastADay", {"--headless", "--seconds", "1e9"}, 2, "at most 86400"},
    {"ShotsEveryZero", {"--headless", "--screenshot-every", "0"}, 2, "--screenshot-every takes a number"},
    {"ShotsIntoAFile",
     {"--headless", "--screenshot-every", "1", "--screenshot-dir", "{tmp}/plain.txt"},
     2,
     "is a file, not a folder"},
    {"ShotsBelowAFile",
     {"--headless", "--screenshot-every", "1", "--screenshot-dir", "{tmp}/plain.txt/shots"},
     2,
     "cannot be made"},
    {"ShotsIntoALockedFolder",
     {"--headless", "--screenshot-every", "1", "--screenshot-dir", "{tmp}/locked"},
     2,
     "cannot be written to"},
    {"ShotsFolderWithoutEvery",
     {"--headless", "--screenshot-dir", "{tmp}/shots"},
     2,
     "needs --screenshot-every"},
    {"SeedNegative", {"--headless", "--seed", "-3"}, 2, "--seed takes a whole number"},
    {"DataDirIsAFile", {"--headless", "--data-dir", "{tmp}/plain.txt"}, 2, "is a file"},
    {"UnknownFlag", {"--headles"}, 2, "--headles"},
    {"Help",
     {"--help"},
     0,
     "Exit codes: 0 success, 2 bad input (one line says what; a run record that is damaged"},
    {"NoDisplay", {"--seconds", "1"}, 1, "no display: run with --headless"},
    {"HeadlessRun", {"--headless", "--seconds", "0.2"}, 0, ""},
    {"ContinuesWithoutAutoplay", {"--headless", "--continues", "2"}, 2, "--continues needs --autoplay"},
    {"ContinuesNegative",
     {"--headless", "--autoplay", "--continues", "-1"},
     2,
     "--continues takes a whole number"},
    {"ContinuesTooMany", {"--headless", "--autoplay", "--continues", "5000"}, 2, "from 0 to 1000"},
    {"PersonaWithoutAutoplay", {"--headless", "--persona", "novice"}, 2, "--persona needs --autoplay"},
    {"PersonaUnknown",
     {"--headless", "--autoplay", "--persona", "expert"},
     2,
     "--persona: persona 'expert' is neither skilled, novice, casual nor a JSON file"},
    {"PersonaFileNotJson",
     {"--headless", "--autoplay", "--persona", "{tmp}/plain.txt"},
     2,
     "not a JSON object"},
    {"ReportIntoAFolder", {"--headless", "--report", "{tmp}"}, 2, "is a folder, not a file"},
    {"ReportInAMissingFolder", {"--headless", "--report", "{tmp}/none/report.json"}, 2, "does not exist"},
    {"BackendNotHttp",
     {"--headless", "--backend", "ftp://host"},
     2,
     "--backend needs an http:// or https:// URL"},
    {"BackendWithoutHost", {"--headless", "--backend", "http://"}, 2, "--backend: Malformed URL 'http://':"},
    {"BackendTwoPorts",
     {"--headless", "--backend", "http://127.0.0.1:1:2"},
     2,
     "--backend: Malformed URL 'http://127.0.0.1:1:2':"},
    {"BackendBadPort", {"--headless", "--backend", "http://host:99999"}, 2, "'http://host:99999'"},
};

INSTANTIATE_TEST_SUITE_P(Tumbra, CommandLine, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<Case>& info) {
                             return std::string(info.param.name);
                         });

// The player's settings file is input too: a broken one is named, not skipped.
TEST(CommandLineSettings, ABrokenPlayerSettingsFileStopsTheStart) {
    fs::path tmp = fs::path(TUMBRA_TEST_BINARY_DIR) / "apps_tumbra" / "BrokenSettings";
    fs::remove_all(tmp);
    fs::create_directories(tmp / "config" / "tumbra");
    const fs::path file = tmp / "config" / "tumbra" / "settings.json";
    for (const char* text : {"{\"backend\": ", "[1, 2]"}) {
        std::ofstream(file) << text;
        Outcome r = RunProgram("env XDG_CONFIG_HOME=" + Quote((tmp / "config").string()) +
                                   " XDG_DATA_HOME=" + Quote((tmp / "home").string()),
                               {TUMBRA_EXE, "--headless", "--seconds", "0.2"}, tmp);
        EXPECT_EQ(r.code, 2) << text << ": " << r.err;
        EXPECT_EQ(r.err.rfind("tumbra: " + file.string(), 0), 0u) << text << ": " << r.err;
        EXPECT_EQ(r.err.find('\n'), r.err.size() - 1) << text << ": one line: " << r.err;
    }
}

// A setting the file names is refused as its TUMBRA_ variable would be: an unknown one or one of the
// wrong type stops the start with one line naming the file and the setting.
TEST(CommandLineSettings, APlayerSettingThatIsUnknownOrOfTheWrongTypeStopsTheStart) {
    fs::path tmp = fs::path(TUMBRA_TEST_BINARY_DIR) / "apps_tumbra" / "WrongSetting";
    fs::remove_all(tmp);
    fs::create_directories(tmp / "config" / "tumbra");
    const fs::path file = tmp / "config" / "tumbra" / "settings.json";
    const struct {
        const char* text;
        int exitCode;
        std::string says;
    } cases[] = {
        {R"({"requestTimeoutSecond": 3})", 2, file.string() + ": unknown setting \"requestTimeoutSecond\""},
        {R"({"requestTimeoutSeconds": "soon"})", 2, file.string() + ": requestTimeoutSeconds takes a number"},
        {R"({"useTestUserDb": 1})", 2, file.string() + ": useTestUserDb takes true or false"},
        {R"({"apiKey": 5})", 2, file.string() + ": apiKey takes a text"},
        {R"({"backend": "http://"})", 2, "the setting \"backend\": Malformed URL 'http://': "},
        {R"({"requestTimeoutSeconds": 2.5, "useTestUserDb": true, "apiKey": "k", "testAccountEmail": null})",
         0, ""},
    };
    for (const auto& c : cases) {
        std::ofstream(file) << c.text;
        Outcome r = RunProgram("env XDG_CONFIG_HOME=" + Quote((tmp / "config").string()) +
                                   " XDG_DATA_HOME=" + Quote((tmp / "home").string()),
                               {TUMBRA_EXE, "--headless", "--seconds", "0.2"}, tmp);
        EXPECT_EQ(r.code, c.exitCode) << c.text << ": " << r.err;
        if (c.exitCode) {
            EXPECT_EQ(r.err.rfind("tumbra: " + c.says, 0), 0u) << c.text << ": " << r.err;
            EXPECT_EQ(r.err.find('\n'), r.err.size() - 1) << c.text << ": one line: " << r.err;
        }
    }
}

// So is the environment: a TUMBRA_ variable of the wrong type is named, not ignored.
TEST(CommandLineSettings, AVariableOfTheWrongTypeStopsTheStart) {
    fs::path tmp = fs::path(TUMBRA_TEST_BINARY_DIR) / "apps_tumbra" / "WrongVariable";
    fs::remove_all(tmp);
    fs::create_directories(tmp);
    const struct {
        const char* variable;
        int exitCode;
        const char* says;
    } cases[] = {
        {"TUMBRA_REQUEST_TIMEOUT_SECONDS=soon", 2,
         "tumbra: TUMBRA_REQUEST_TIMEOUT_SECONDS=soon: requestTimeoutSeconds takes a number\n"},
        {"TUMBRA_USE_TEST_USER_DB=1", 2,
         "tumbra: TUMBRA_USE_TEST_USER_DB=1: useTestUserDb takes true or false\n"},
        {"TUMBRA_REQUEST_TIMEOUT_SECONDS=2.5", 0, ""},
    };
    for (const auto& c : cases) {
        Outcome r =
            RunProgram(std::string("env ") + c.variable + " XDG_DATA_HOME=" + Quote((tmp / "home").string()),
                       {TUMBRA_EXE, "--headless", "--seconds", "0.2"}, tmp);
        EXPECT_EQ(r.code, c.exitCode) << c.variable << ": " << r.err;
        if (c.exitCode) {
            EXPECT_EQ(r.err, c.says) << c.variable;
        }
    }
}

// The terminal shows what a person needs (warnings and errors) and --verbose the rest, as plain text;
// the log file keeps every line. A run with a game over, a continue and a restart writes trace lines,
// which are no errors.
TEST(CommandLineTerminal, ShowsWarningsAndErrorsUnlessVerboseAndTheFileKeepsEveryLine) {
    fs::path tmp = fs::path(TUMBRA_TEST_BINARY_DIR) / "apps_tumbra" / "Terminal";
    fs::remove_all(tmp);
    fs::create_directories(tmp);
    // Stray taps at the top of the screen, at uneven pauses, spoil the bot's timing: the run soon ends.
    const double pauses[] = {0.3, 0.8, 0.45, 0.65, 0.25, 0.55};
    nlohmann::json taps = nlohmann::json::array();
    double at = 3.5; // a few seconds into the run: the title is up about a second after the start
    for (int i = 0; at < 30; ++i, at += pauses[i % std::size(pauses)])
        taps.push_back({{"time", at}, {"x", 270}, {"y", 100}});
    std::ofstream(tmp / "taps.json") << nlohmann::json{{"taps", taps}}.dump();
    const fs::path logFile = tmp / "home" / "tumbra" / "logs" / "tumbra.log";
    // The novice persona: the stray taps alone leave the first-run course too gentle to end a run soon.
    const std::vector<std::string> run = {"--headless",  "--autoplay",
                                          "--persona",   "novice",
                                          "--continues", "1",
                                          "--seconds",   "30",
                                          "--seed",      "1",
                                          "--script",    (tmp / "taps.json").string(),
                                          "--report",    (tmp / "report.json").string()};
    auto lines = [](const std::string& text) {
        std::vector<std::string> out;
        std::istringstream in(text);
        for (std::string line; std::getline(in, line);)
            out.push_back(line);
        return out;
    };

    Outcome quiet = Start(run, tmp);
    ASSERT_EQ(quiet.code, 0) << quiet.err;
    EXPECT_EQ(quiet.out, "") << "nor a line for each request the game's own back end answers";
    for (const std::string& line : lines(quiet.err))
        EXPECT_TRUE(line.find("] [warning] ") != std::string::npos ||
                    line.find("] [error] ") != std::string::npos)
            << line;

    // The same player again: past the first start's tutorial the run reaches a continue.
    std::vector<std::string> withVerbose = run;
    withVerbose.push_back("--verbose");
    Outcome verbose = Start(withVerbose, tmp);
    ASSERT_EQ(verbose.code, 0) << verbose.err;
    const nlohmann::json report = nlohmann::json::parse(std::ifstream(tmp / "report.json"), nullptr, false);
    ASSERT_TRUE(report.is_object());
    ASSERT_GE(report.value("continues", 0), 1) << report.dump();
    EXPECT_EQ(report["log_errors"], nlohmann::json::array()) << "trace lines are no errors";
    EXPECT_NE(verbose.err.find("] [info] ResetMap\n"), std::string::npos) << verbose.err;
    EXPECT_NE(verbose.err.find("] [info] *[COMMON]* "), std::string::npos) << "the tag without its colour";
    EXPECT_EQ(verbose.err.find("<color"), std::string::npos);
    EXPECT_EQ(verbose.err.find("</color>"), std::string::npos);
    EXPECT_NE(verbose.err.find("callback : lambda in Korvel::UIManager_Login::StartUp\n"), std::string::npos)
        << "a callback named as its source names it";
    EXPECT_EQ(verbose.err.find("{lambda"), std::string::npos);

    const std::string file = Slurp(logFile);
    for (const char* trace : {"[info] OnContinueGame", "[info] OnRestartGAme", "[info] ResetMap"})
        EXPECT_NE(file.find(trace), std::string::npos) << trace << " is in the file, as information";
    EXPECT_NE(file.find("[info] <color=#AAAADD> *[COMMON]* </color>"), std::string::npos)
        << "the file as written";
}

TEST(CommandLineShots, AScreenshotRunSavesItsPictures) {
    fs::path tmp = fs::path(TUMBRA_TEST_BINARY_DIR) / "apps_tumbra" / "ShotFiles";
    fs::remove_all(tmp);
    fs::create_directories(tmp);
    // A folder that does not exist yet is made.
    Outcome r = Start({"--headless", "--seconds", "0.25", "--screenshot-every", "0.1", "--screenshot-dir",
                       (tmp / "new" / "shots").string()},
                      tmp);
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_TRUE(fs::exists(tmp / "new" / "shots" / "shot_0002.png"));
}

TEST(CommandLineReport, AnAutoplayRunWritesItsReport) {
    fs::path tmp = fs::path(TUMBRA_TEST_BINARY_DIR) / "apps_tumbra" / "ReportFile";
    fs::remove_all(tmp);
    fs::create_directories(tmp);
    Outcome r = Start({"--headless", "--autoplay", "--continues", "1", "--seconds", "8", "--seed", "4",
                       "--report", (tmp / "report.json").string()},
                      tmp);
    ASSERT_EQ(r.code, 0) << r.err;
    std::ifstream in(tmp / "report.json");
    nlohmann::json report = nlohmann::json::parse(in, nullptr, false);
    ASSERT_FALSE(report.is_discarded());
    for (const char* field : {"frames", "sim_seconds", "wall_seconds", "runs", "rounds", "max_round", "score",
                              "best_score", "deaths", "continues", "coins", "items", "ai_spawned",
                              "ai_max_alive", "ai_jumps", "events", "frame_ms", "log_errors"})
        EXPECT_TRUE(report.contains(field)) << field;
    EXPECT_EQ(report["frames"], 480);
    EXPECT_EQ(report["events"]["StartGame"], 1) << "the bot pressed play";
    // Through the boot and the login on the game's own back end to the title.
    EXPECT_FALSE(report.value("uid", "").empty());
    EXPECT_EQ(report.value("backend", "").rfind("http://127.0.0.1:", 0), 0u) << report["backend"];
    EXPECT_GT(report.value("startup_ms", 0.0), 0.0);
    EXPECT_EQ(report["log_errors"], nlohmann::json::array()) << report["log_errors"].dump();
}

} // namespace

// With a window open, a start that fails later (here the game's own back end, on a settings file
// with a wrong key) still ends with its one line and exit 1: the window closes before the world
// goes, rather than aborting on the way out.
TEST(CommandLineWindow, AFailedStartClosesItsWindowCleanly) {
    if (std::system("command -v xvfb-run >/dev/null 2>&1") != 0) GTEST_SKIP() << "xvfb-run is not installed";
    fs::path tmp = fs::path(TUMBRA_TEST_BINARY_DIR) / "apps_tumbra" / "WindowFailedStart";
    fs::remove_all(tmp);
    fs::create_directories(tmp);
    fs::copy(TUMBRA_SOURCE_DATA_DIR, tmp / "data", fs::copy_options::recursive);
    const fs::path settings = tmp / "data" / "backend" / "settings.json";
    nlohmann::json j = nlohmann::json::parse(std::ifstream(settings));
    j["noSuchSetting"] = 1;
    std::ofstream(settings) << j.dump();
    Outcome r =
        RunProgram("env TUMBRA_CONTENT_DIR=" + Quote((tmp / "data").string()) + " SDL_AUDIODRIVER=dummy" +
                       " XDG_DATA_HOME=" + Quote((tmp / "home").string()) + " xvfb-run -a",
                   {TUMBRA_EXE, "--seconds", "1"}, tmp);
    EXPECT_EQ(r.code, 1) << r.err;
    EXPECT_NE(r.err.find("unknown setting \"noSuchSetting\""), std::string::npos) << r.err;
    EXPECT_EQ(r.err.find("Aborted"), std::string::npos) << r.err;
    EXPECT_EQ(r.err.find("engine:"), std::string::npos) << r.err;
}
