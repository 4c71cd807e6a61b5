// A person's session in a real window replays headless to what that session itself reported: the
// window under an X server of the test's own, the title's play button pressed with the mouse, then
// clicks and the space bar at a person's irregular pace, all sent through the server as real input
// events while the game runs on the real clock. Whatever the taps made of the run, its record must
// give it again.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "ProgramRun.h"

extern char** environ;

namespace fs = std::filesystem;
using nlohmann::json;

namespace {

// Where the title's play button is in the 540x960 window; the consent form's "don't allow" sits
// there too, so the same press answers it on a first start.
constexpr int kPlayX = 270, kPlayY = 775;

bool Installed(const std::string& program) {
    return std::system(("command -v " + program + " >/dev/null 2>&1").c_str()) == 0;
}

// A process of the test's own, ended and reaped when it goes out of scope if it still runs.
class Child {
public:
    // `args[0]` is looked up on PATH; the environment is exactly `env`; standard output and error go
    // to `log`; `fd3`, when given, is the child's descriptor 3.
    Child(const std::vector<std::string>& args, const std::vector<std::string>& env, const fs::path& log,
          int fd3 = -1) {
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 1, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        posix_spawn_file_actions_adddup2(&actions, 1, 2);
        if (fd3 >= 0) posix_spawn_file_actions_adddup2(&actions, fd3, 3);
        std::vector<char*> argv, envp;
        for (const auto& a : args)
            argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        for (const auto& e : env)
            envp.push_back(const_cast<char*>(e.c_str()));
        envp.push_back(nullptr);
        if (posix_spawnp(&pid_, args[0].c_str(), &actions, nullptr, argv.data(), envp.data()) != 0) pid_ = -1;
        posix_spawn_file_actions_destroy(&actions);
    }
    Child(const Child&) = delete;
    Child& operator=(const Child&) = delete;
    ~Child() {
        if (!Running()) return;
        kill(pid_, SIGTERM);
        Wait();
    }

    bool Started() const { return pid_ > 0; }
    bool Running() {
        if (pid_ <= 0 || code_ >= 0) return false;
        int status = 0;
        if (waitpid(pid_, &status, WNOHANG) == 0) return true;
        code_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        return false;
    }
    // The exit code, or 128 + the signal that ended it.
    int Wait() {
        if (pid_ > 0 && code_ < 0) {
            int status = 0;
            waitpid(pid_, &status, 0);
            code_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        }
        return code_;
    }

private:
    pid_t pid_ = -1;
    int code_ = -1;
};

// This process's environment with `set` (NAME=value each) in place of what it had under those names,
// and without the names in `drop`.
std::vector<std::string> Environment(const std::vector<std::string>& set,
                                     const std::vector<std::string>& drop) {
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e) {
        const std::string entry = *e, name = entry.substr(0, entry.find('='));
        bool replaced = false;
        for (const auto& s : set)
            replaced = replaced || s.substr(0, s.find('=')) == name;
        for (const auto& d : drop)
            replaced = replaced || d == name;
        if (!replaced) env.push_back(entry);
    }
    env.insert(env.end(), set.begin(), set.end());
    return env;
}

// The number of the display the server took, which it writes on descriptor 3 once it accepts
// clients; empty when it wrote nothing in `seconds`.
std::string ReadDisplayNumber(int fd, int seconds) {
    std::string number;
    pollfd p{fd, POLLIN, 0};
    char c = 0;
    while (poll(&p, 1, seconds * 1000) > 0 && read(fd, &c, 1) == 1 && c != '\n')
        number += c;
    return number;
}

// What a shell command printed, and whether it succeeded.
bool Capture(const std::string& command, std::string& out) {
    out.clear();
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return false;
    char buffer[256];
    while (fgets(buffer, sizeof buffer, pipe))
        out += buffer;
    return pclose(pipe) == 0;
}

// The figures of a run that a replay gives again, from either kind of report.
json RunFigures(const json& report) {
    json runs = json::array();
    for (const auto& run : report.value("run_list", json::array()))
        runs.push_back({{"score", run.value("score", -1)},
                        {"coins", run.value("coins", -1)},
                        {"rounds", run.value("rounds", -1)},
                        {"continues", run.value("continues", -1)}});
    return {{"runs", runs},
            {"deaths", report.value("deaths", -1)},
            {"coins", report.value("coins", -1)},
            {"items", report.value("items", json::object())}};
}

TEST(WindowReplay, APersonsWindowSessionReplaysToItsOwnReport) {
    for (const char* program : {"Xvfb", "xdotool"})
        if (!Installed(program))
            GTEST_SKIP() << program
                         << " is not installed (scripts/setup test installs it); the window is not tested";
    const fs::path tmp = fs::path(TUMBRA_TEST_BINARY_DIR) / "apps_tumbra" / "WindowReplay";
    fs::remove_all(tmp);
    fs::create_directories(tmp / "data");

    // The server picks a free display number itself, so parallel tests and other servers never clash.
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    Child server({"Xvfb", "-displayfd", "3", "-screen", "0", "540x960x24", "-nolisten", "tcp"},
                 Environment({}, {}), tmp / "xvfb.log", ready[1]);
    close(ready[1]);
    ASSERT_TRUE(server.Started());
    const std::string number = ReadDisplayNumber(ready[0], 20);
    close(ready[0]);
    ASSERT_FALSE(number.empty()) << "Xvfb did not start: " << Slurp(tmp / "xvfb.log");
    const std::string display = ":" + number;
    const std::string x = "DISPLAY=" + display + " xdotool ";

    // The window's system libraries (SDL's D-Bus connection among them) keep a little memory to the
    // end, which the sanitizer's leak check would turn into exit code 1; the game's own code is
    // leak-checked by the headless tests.
    const char* asan = std::getenv("ASAN_OPTIONS");
    const std::string asanOptions =
        std::string(asan && *asan ? std::string(asan) + ":" : "") + "detect_leaks=0";
    const fs::path record = tmp / "runs.txt", liveReport = tmp / "live.json";
    Child game({TUMBRA_EXE, "--seconds", "14", "--record", record.string(), "--report", liveReport.string(),
                "--data-dir", (tmp / "data").string()},
               Environment({"DISPLAY=" + display, "XDG_DATA_HOME=" + (tmp / "home").string(),
                            "XDG_CONFIG_HOME=" + (tmp / "config").string(), "ASAN_OPTIONS=" + asanOptions},
                           {"WAYLAND_DISPLAY"}),
               tmp / "game.log");
    ASSERT_TRUE(game.Started());

    // The window, once it shows; the deadline only guards against a game that never opens one.
    std::string window;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (window.empty() && game.Running() && std::chrono::steady_clock::now() < deadline) {
        if (!Capture(x + "search --onlyvisible --name '^Tumbra$' 2>/dev/null", window)) window.clear();
        window = window.substr(0, window.find('\n'));
        if (window.empty()) std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    ASSERT_FALSE(window.empty()) << "no Tumbra window appeared: " << Slurp(tmp / "game.log");
    // Key presses go to the window with the focus; there is no window manager to give it.
    (void)std::system((x + "windowfocus " + window + " 2>/dev/null").c_str());

    // A person's pace: a press every 0.15 to 0.5 s, a finger held down a moment; mostly on the play
    // button's spot (which starts the run from the title and jumps on the course), sometimes on the
    // course above it, sometimes the space bar. The taps that land before the title opens do nothing.
    std::mt19937 pace(20240611);
    std::uniform_int_distribution<int> gap(150, 500), hold(40, 110), kind(0, 9), jitter(-20, 20);
    std::uniform_int_distribution<int> courseX(120, 420), courseY(380, 540);
    int presses = 0;
    while (game.Running()) {
        std::this_thread::sleep_for(std::chrono::milliseconds(gap(pace)));
        const int k = kind(pace);
        const std::string held = " sleep " + std::to_string(hold(pace) / 1000.0) + " ";
        std::string command;
        if (k < 6)
            command = "mousemove --window " + window + " " + std::to_string(kPlayX + jitter(pace)) + " " +
                      std::to_string(kPlayY + jitter(pace) / 2) + " mousedown 1" + held + "mouseup 1";
        else if (k < 8)
            command = "mousemove --window " + window + " " + std::to_string(courseX(pace)) + " " +
                      std::to_string(courseY(pace)) + " mousedown 1" + held + "mouseup 1";
        else
            command = "keydown space" + held + "keyup space";
        // The window goes when the session ends, so the last presses may find none.
        (void)std::system((x + command + " >/dev/null 2>&1").c_str());
        ++presses;
    }
    ASSERT_EQ(game.Wait(), 0) << Slurp(tmp / "game.log");

    const json live = json::parse(std::ifstream(liveReport), nullptr, false);
    ASSERT_TRUE(live.is_object()) << "the window session wrote no report";
    ASSERT_GE(live.value("runs", 0), 1) << "the session ended before a run began (" << presses
                                        << " presses; title after " << live["startup_ms"] << " ms)";

    // The record replays headless, without the display, in a world that never saw the window.
    const fs::path replayReport = tmp / "replay.json";
    const Outcome replay =
        RunProgram("env -u DISPLAY -u WAYLAND_DISPLAY XDG_DATA_HOME=" + Quote((tmp / "home").string()) +
                       " XDG_CONFIG_HOME=" + Quote((tmp / "config").string()),
                   {TUMBRA_EXE, "--replay", record.string(), "--report", replayReport.string()}, tmp);
    ASSERT_EQ(replay.code, 0) << replay.err << "\n" << Slurp(record);
    EXPECT_NE(replay.out.find(": each gave its recorded result\n"), std::string::npos) << replay.out;
    const json replayed = json::parse(std::ifstream(replayReport), nullptr, false);
    ASSERT_TRUE(replayed.is_object());
    EXPECT_EQ(RunFigures(replayed), RunFigures(live)) << "live session: " << live.dump() << "\n"
                                                      << Slurp(record);
}

} // namespace
