// The tumbra-server program itself: start-up on a free port, clean shutdown on SIGTERM, and no
// acknowledged write lost when it is killed with SIGKILL under a write load.
#include <algorithm>
#include <atomic>
#include <csignal>
#include <fstream>
#include <mutex>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

#include <gtest/gtest.h>

#include "TestServer.h"

// POSIX has the program declare this variable itself. Both spawn calls pass it on, so a child runs
// with the environment of the test.
extern char** environ;

namespace tumbra::backend::test {
namespace {

using nlohmann::json;
using namespace std::chrono_literals;

// The program on a free port, its standard output read until it names its port.
class ServerProcess {
public:
    ServerProcess(const std::filesystem::path& dataDir, const std::filesystem::path& settings) {
        // fds[0] is the end the test reads and fds[1] the end the server writes.
        int fds[2];
        if (pipe(fds) != 0) throw std::runtime_error("pipe");
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
        posix_spawn_file_actions_addclose(&actions, fds[0]);
        // Standard error goes to a file beside the data folder, so only the parent folder has to
        // exist beforehand. O_APPEND lets a second server on the same folder add to the log
        // instead of overwriting it.
        posix_spawn_file_actions_addopen(&actions, STDERR_FILENO,
                                         (dataDir.parent_path() / "server.log").c_str(),
                                         O_WRONLY | O_CREAT | O_APPEND, 0600);
        std::vector<std::string> args = {TUMBRA_SERVER_EXE, "--port",         "0",
                                         "--data-dir",      dataDir.string(), "--settings",
                                         settings.string()};
        std::vector<char*> argv;
        // The pointers lead into the strings of args, which must stay unchanged until posix_spawn
        // returns.
        for (std::string& arg : args)
            argv.push_back(arg.data());
        // posix_spawn finds the end of the argument list by this null pointer.
        argv.push_back(nullptr);
        int rc = posix_spawn(&pid_, TUMBRA_SERVER_EXE, &actions, nullptr, argv.data(), environ);
        posix_spawn_file_actions_destroy(&actions);
        // The child holds its own copy of the write end. While this one stayed open, read() could
        // never report end of file, and a server that died early would go unnoticed until the
        // deadline.
        close(fds[1]);
        out_ = fds[0];
        if (rc != 0) throw std::runtime_error("cannot start " + std::string(TUMBRA_SERVER_EXE));
        ReadPort();
    }
    ~ServerProcess() {
        // pid_ is positive only while a child has yet to be reaped. SIGKILL cannot be caught, so
        // the wait ends without the server's cooperation, and no process outlives the test's
        // scope.
        if (pid_ > 0) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
        close(out_);
    }

    int Port() const { return port_; }
    std::string Output() const { return output_; }

    // Sends `signal` and returns the exit status, or -1 when it did not end within 20 s.
    int Signal(int signal) {
        // The result is the raw status from waitpid, to be decoded with WIFEXITED and WEXITSTATUS.
        // The limit comes from 200 rounds of 100 ms.
        kill(pid_, signal);
        for (int i = 0; i < 200; ++i) {
            int status = 0;
            if (waitpid(pid_, &status, WNOHANG) == pid_) {
                // Once reaped, the process id may be given to another process, so it is forgotten
                // here and the destructor neither signals nor waits for it. After a timeout it is
                // kept, and the destructor kills the server.
                pid_ = -1;
                return status;
            }
            std::this_thread::sleep_for(100ms);
        }
        return -1;
    }

private:
    void ReadPort() {
        const std::string marker = "listening on http://127.0.0.1:";
        auto deadline = std::chrono::steady_clock::now() + 30s;
        while (std::chrono::steady_clock::now() < deadline) {
            pollfd fd{out_, POLLIN, 0};
            // The short wait brings the loop back to the deadline check even when the server
            // prints nothing.
            if (poll(&fd, 1, 100) <= 0) continue;
            char buffer[256];
            ssize_t n = read(out_, buffer, sizeof buffer);
            // End of file means the server closed its output, usually by exiting, so waiting
            // longer is pointless.
            if (n <= 0) break;
            output_.append(buffer, static_cast<size_t>(n));
            size_t at = output_.find(marker);
            // A read may end in the middle of the number. If "...:41" arrives first and "234\n"
            // later, parsing at once would give port 41; waiting for the newline gives 41234.
            if (at != std::string::npos && output_.find('\n', at) != std::string::npos) {
                port_ = std::stoi(output_.substr(at + marker.size()));
                return;
            }
        }
        throw std::runtime_error("the server printed no port: " + output_);
    }

    pid_t pid_ = -1;
    int out_ = -1;
    int port_ = 0;
    std::string output_;
};

struct CommandResult {
    // Stays -1 when the program could not be started or was ended by a signal, so it cannot be
    // mistaken for a real exit code.
    int exitCode = -1;
    std::string output; // standard output and error together
};

// Runs tumbra-server with `args` to the end.
CommandResult RunServerCommand(std::vector<std::string> args) {
    int fds[2];
    if (pipe(fds) != 0) throw std::runtime_error("pipe");
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
    // Both streams share one pipe, so a test can count every line a command prints.
    posix_spawn_file_actions_adddup2(&actions, fds[1], STDERR_FILENO);
    posix_spawn_file_actions_addclose(&actions, fds[0]);
    args.insert(args.begin(), TUMBRA_SERVER_EXE);
    std::vector<char*> argv;
    for (std::string& arg : args)
        argv.push_back(arg.data());
    argv.push_back(nullptr);
    pid_t pid = -1;
    int rc = posix_spawn(&pid, TUMBRA_SERVER_EXE, &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(fds[1]);
    CommandResult result;
    char buffer[4096];
    // Reads to end of file before waiting for the exit. In the other order, a command that filled
    // the pipe would block on its write while the test blocked on waitpid.
    for (ssize_t n; rc == 0 && (n = read(fds[0], buffer, sizeof buffer)) > 0;)
        result.output.append(buffer, static_cast<size_t>(n));
    close(fds[0]);
    int status = 0;
    if (rc == 0 && waitpid(pid, &status, 0) == pid && WIFEXITED(status))
        result.exitCode = WEXITSTATUS(status);
    return result;
}

class ProcessTest : public ::testing::Test {
protected:
    void SetUp() override {
        settingsFile = dir.Path() / "settings.json";
        json settings = TestSettings(dir.Path()).ToJson(true);
        // The data folder is left out of the file because the tests that serve or administer data
        // name it with --data-dir.
        settings.erase("dataDir");
        // The temporary stream is closed at the end of this statement, so the file is complete
        // before any program reads it.
        std::ofstream(settingsFile) << settings.dump(2);
    }

    Reply Send(int port, const std::string& method, const std::string& target, const std::string& body = {}) {
        // Each call makes its own client, which lets several writer threads call Send at once.
        httplib::Client client("127.0.0.1", port);
        client.set_connection_timeout(2, 0);
        client.set_read_timeout(5, 0);
        auto result = method == "GET"   ? client.Get(target)
                      : method == "PUT" ? client.Put(target, body, "application/json")
                                        : client.Patch(target, body, "application/json");
        // With no answer at all, as when the server is killed, the caller gets a default Reply;
        // the kill test recognises it by status 0.
        if (!result) return {};
        return {result->status, result->body};
    }

    TempDir dir;
    std::filesystem::path settingsFile;
};

TEST_F(ProcessTest, StartsOnAFreePortAndStopsCleanlyOnSigterm) {
    // Request lines are written at debug level.
    json settings = TestSettings(dir.Path()).ToJson(true);
    settings.erase("dataDir");
    settings["logLevel"] = "debug";
    // Replaces the file SetUp wrote, and must come before the server starts and reads it.
    std::ofstream(settingsFile) << settings.dump(2);
    ServerProcess server(dir.Path() / "data", settingsFile);
    EXPECT_EQ(Send(server.Port(), "GET", "/aosVer.json?ns=Common").status, 200);
    EXPECT_EQ(Send(server.Port(), "PUT", Target("/aosVer.json", "Common", kOperatorToken), "\"1.0\"").status,
              200);
    // Signal returns after the process has ended, so the log read below has everything the server
    // wrote. On a timeout the -1 fails WIFEXITED.
    int status = server.Signal(SIGTERM);
    ASSERT_TRUE(WIFEXITED(status)) << status;
    EXPECT_EQ(WEXITSTATUS(status), 0);

    std::ifstream log(dir.Path() / "server.log");
    std::string text((std::istreambuf_iterator<char>(log)), std::istreambuf_iterator<char>());
    EXPECT_NE(text.find("PUT /aosVer.json ns=Common 200"), std::string::npos) << text;
    // The PUT above was made with this token, so a log line that repeated the full request target
    // would be caught here.
    EXPECT_EQ(text.find(kOperatorToken), std::string::npos) << "the log holds no token";
}

TEST_F(ProcessTest, AdminCommandsWorkOnTheDataFolderAndRespectARunningServer) {
    std::string data = (dir.Path() / "data").string();
    auto admin = [&](std::vector<std::string> args) {
        args.insert(args.begin(), {"admin", "--settings", settingsFile.string(), "--data-dir", data});
        return RunServerCommand(args);
    };
    // The folder exists but is empty, which sets this case apart from a missing folder: the
    // command must report that there is no database in it.
    std::filesystem::create_directories(data);
    CommandResult notServed = admin({"get", "Common", "aosVer"});
    EXPECT_EQ(notServed.exitCode, 2);
    EXPECT_NE(notServed.output.find("holds no tumbra-server database"), std::string::npos)
        << notServed.output;
    CommandResult set = admin({"set", "Common", "aosVer", "\"2.0.0\""});
    EXPECT_EQ(set.exitCode, 0) << set.output;
    EXPECT_EQ(admin({"set", "Ranking", "ranking/u1", "\"5,1\""}).exitCode, 0);
    // The exact text also shows that instances are kept apart: the value just set in Ranking does
    // not appear under the root of Common.
    EXPECT_EQ(admin({"get", "Common", "/"}).output, "{\n  \"aosVer\": \"2.0.0\"\n}\n");

    CommandResult unknown = admin({"get", "Nowhere", "x"});
    EXPECT_EQ(unknown.exitCode, 2);
    EXPECT_NE(unknown.output.find("unknown instance"), std::string::npos) << unknown.output;
    // The value is not valid JSON, while the next command has a valid value and a key with a dot
    // in it.
    EXPECT_EQ(admin({"set", "Common", "x", "{oops"}).exitCode, 2);
    CommandResult badKey = admin({"set", "Common", "a.b", "1"});
    EXPECT_EQ(badKey.exitCode, 2) << badKey.output;

    {
        // The inner block bounds the server's life. Its destructor kills and reaps the process, so
        // the delete after the block runs with no server on the folder.
        ServerProcess server(dir.Path() / "data", settingsFile);
        EXPECT_EQ(Send(server.Port(), "GET", "/aosVer.json?ns=Common").Json(), "2.0.0");
        CommandResult refused = admin({"delete", "Common", "aosVer"});
        // Code 1 separates a refusal because of a running server from bad input, which gives 2.
        // The same delete succeeds once the server is gone.
        EXPECT_EQ(refused.exitCode, 1);
        EXPECT_NE(refused.output.find("already serving"), std::string::npos) << refused.output;
        EXPECT_EQ(admin({"get", "Ranking", "ranking/u1"}).output, "\"5,1\"\n")
            << "reads work beside a server";
    }
    EXPECT_EQ(admin({"delete", "Common", "aosVer"}).exitCode, 0);
    // A deleted value reads as null; it is not an error.
    EXPECT_EQ(admin({"get", "Common", "aosVer"}).output, "null\n");
    EXPECT_EQ(admin({"export-analytics"}).exitCode, 0);
}

TEST_F(ProcessTest, PrintSettingsShowsThePrivateFileLayeredOverTheShippedOne) {
    const std::filesystem::path privateFile = dir.Path() / "private.json";
    // The private file holds the token alone, so the API key and the instances checked below must
    // come from the layer beneath it.
    std::ofstream(privateFile) << json{{"operatorToken", kOperatorToken}}.dump();
    CommandResult printed = RunServerCommand({"--settings", privateFile.string(), "--print-settings"});
    EXPECT_EQ(printed.exitCode, 0) << printed.output;
    // With exceptions switched off, unparsable output gives a discarded value, and the next
    // assertion can then show the text that was printed.
    json settings = json::parse(printed.output, nullptr, false);
    ASSERT_TRUE(settings.is_object()) << printed.output;
    EXPECT_EQ(settings["apiKey"], TestSettings(dir.Path()).apiKey);
    // The token is set but printed masked, and the search that follows makes sure it appears
    // nowhere else in the output.
    EXPECT_EQ(settings["operatorToken"], "********");
    EXPECT_EQ(printed.output.find(kOperatorToken), std::string::npos);
    EXPECT_EQ(settings["instances"].size(), 14u);
}

// Bad input ends the program before it serves, with one line that names the fault and exit code 2;
// --help documents the codes.
TEST_F(ProcessTest, BadInputIsRefusedWithOneLineAndExitCodeTwo) {
    // Never created here. Two admin cases point at it, and the check after the loop makes sure
    // neither of them made it.
    const std::filesystem::path missingDir = dir.Path() / "no-such-folder";
    auto write = [&](const char* name, const std::string& text) {
        std::filesystem::path file = dir.Path() / name;
        std::ofstream(file) << text;
        return file.string();
    };
    // The expression stops after its operator, so the rules file is valid JSON but its rule cannot
    // be parsed.
    const std::string brokenRules = write("broken.rules.json", R"({"rules": {".read": "auth.uid ==="}})");
    const struct {
        const char* name;
        std::vector<std::string> args;
        const char* says; // in the one line printed
    } cases[] = {
        {"missing settings file", {"--settings", (dir.Path() / "missing.json").string()}, "missing.json"},
        {"unknown key",
         {"--settings", write("typo.json", R"({"operatorTokn": "x"})"), "--print-settings"},
         "unknown setting \"operatorTokn\""},
        {"unknown instance key",
         {"--settings", write("typo2.json", R"({"instances": {"Common": {"rule": "x"}}})"),
          "--print-settings"},
         "unknown setting \"rule\""},
        {"api key removed",
         {"--settings", write("nokey.json", R"({"apiKey": null})"), "--print-settings"},
         "apiKey must not be empty"},
        {"broken rules file",
         {"--settings",
          write("rules.json", json{{"instances", {{"Common", {{"rules", brokenRules}}}}}}.dump()),
          "--print-settings"},
         "broken.rules.json"},
        {"port out of range", {"--port", "70000"}, "--port"},
        {"unknown flag", {"--prot", "1"}, "--prot"},
        {"admin on a missing data folder",
         {"admin", "--data-dir", missingDir.string(), "get", "Common", "/"},
         "no data folder at"},
        {"export from a missing data folder",
         {"admin", "--data-dir", missingDir.string(), "export-analytics"},
         "no data folder at"},
    };
    for (const auto& c : cases) {
        CommandResult result = RunServerCommand(c.args);
        EXPECT_EQ(result.exitCode, 2) << c.name << ": " << result.output;
        EXPECT_NE(result.output.find(c.says), std::string::npos) << c.name << ": " << result.output;
        // Output and error are counted together, so a stray log line or a usage text beside the
        // message would fail the case.
        EXPECT_EQ(std::count(result.output.begin(), result.output.end(), '\n'), 1)
            << c.name << ": " << result.output;
    }
    EXPECT_FALSE(std::filesystem::exists(missingDir)) << "a refused command creates nothing";

    CommandResult help = RunServerCommand({"--help"});
    EXPECT_EQ(help.exitCode, 0);
    EXPECT_NE(help.output.find("Exit codes: 0 success, 2 bad input"), std::string::npos) << help.output;
}

TEST_F(ProcessTest, SigkillDuringWritesLosesNoAcknowledgedWrite) {
    constexpr int kWriters = 6;
    constexpr int kMaxWritesEach = 20000; // a bound; the kill comes long before
    // Each writer appends only to its own list and the outer vector never changes size, so no lock
    // is needed. The lists are read after the threads are joined.
    std::vector<std::vector<int>> acknowledged(kWriters);
    {
        ServerProcess server(dir.Path() / "data", settingsFile);
        std::atomic<bool> killed{false};
        std::atomic<int> unanswered{0};
        std::vector<std::thread> writers;
        for (int w = 0; w < kWriters; ++w) {
            // w is captured by value because the loop goes on changing it while the thread runs;
            // the rest is shared by reference and outlives the threads.
            writers.emplace_back([&, w] {
                for (int n = 0; n < kMaxWritesEach && !killed; ++n) {
                    // Half plain writes, half multi-path updates that must land whole or not at all.
                    std::string path =
                        std::string("w").append(std::to_string(w)).append("/n").append(std::to_string(n));
                    // Writer 2 with n = 4 puts 4 at log/w2/n4. With n = 5 it patches log/w2/n5 and
                    // mirror/w2/n5 in one request.
                    Reply reply =
                        n % 2 == 0 ? Send(server.Port(), "PUT",
                                          Target("/log/" + path + ".json", "Common", kOperatorToken),
                                          std::to_string(n))
                                   : Send(server.Port(), "PATCH", Target("/.json", "Common", kOperatorToken),
                                          json({{"log/" + path, n}, {"mirror/" + path, n}}).dump());
                    // Only a 200 counts as a promise to keep the write. A write without an answer
                    // may or may not have been stored, so it is counted but not looked for later.
                    if (reply.status == 200)
                        acknowledged[w].push_back(n);
                    else if (reply.status == 0)
                        ++unanswered;
                }
            });
        }
        std::this_thread::sleep_for(400ms);
        // The flag is set after the kill, not before. Otherwise the writers could stop by
        // themselves and no request would meet the dead server.
        server.Signal(SIGKILL);
        killed = true;
        // The threads use the server object and the lists, so they must end before the block does.
        for (std::thread& writer : writers)
            writer.join();
        EXPECT_GT(unanswered.load(), 0) << "the kill should come in the middle of the load";
    }
    size_t total = 0;
    for (const auto& list : acknowledged)
        total += list.size();
    // Without this, a run with hardly any acknowledged writes would pass while proving nothing.
    ASSERT_GT(total, 20u) << "the load should have had time to write";

    // Opens the same data folder that the killed server left behind, without any repair step in
    // between.
    ServerProcess restarted(dir.Path() / "data", settingsFile);
    json stored = Send(restarted.Port(), "GET", Target("/.json", "Common", kOperatorToken)).Json();
    for (int w = 0; w < kWriters; ++w) {
        std::string writer = "w" + std::to_string(w);
        for (int n : acknowledged[w]) {
            std::string key = "n" + std::to_string(n);
            // Indexing a mutable json object adds null for a missing key, and contains() on null
            // is false, so a lost writer fails here instead of throwing.
            ASSERT_TRUE(stored["log"][writer].contains(key))
                << writer << "/" << key << " was acknowledged but lost";
            EXPECT_EQ(stored["log"][writer][key], n);
        }
        // A writer with nothing stored has no updates to check for halves.
        if (!stored.contains("log") || !stored["log"].contains(writer)) continue;
        // Goes through what was stored, not what was acknowledged: an update whose answer was lost
        // may be present, but then both of its paths must be.
        for (auto& [key, value] : stored["log"][writer].items()) {
            // Each value equals its n, so an odd value came from a PATCH and needs its twin under
            // mirror.
            if (value.get<int>() % 2 == 1) {
                EXPECT_TRUE(stored["mirror"][writer].contains(key)) << "half an update survived";
            }
        }
    }
}

} // namespace
} // namespace tumbra::backend::test
