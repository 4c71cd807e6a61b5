// tumbra-verifier's command line as an operator meets it: each bad input is one line and exit 2.
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "backend/TestServer.h"

namespace {

// The verifier is run through the shell with its standard output thrown away, and each run is
// reduced to an exit code and the text of its error stream. The test writes token files of several
// kinds into a temporary folder, then goes through a table of argument strings, each with a
// fragment its message must contain.
struct Ran {
    int code = -1;
    std::string err;
};

// The arguments are pasted into a shell command without quoting, so paths in them must be free of
// spaces and shell characters.
Ran RunVerifier(const std::string& arguments, const std::filesystem::path& scratch) {
    const std::filesystem::path err = scratch / "err.txt";
    const std::string command =
        std::string(TUMBRA_VERIFIER_EXE) + " " + arguments + " >/dev/null 2>" + err.string();
    Ran ran;
    // The call returns when the program has ended, so its error file is complete; each run
    // overwrites the one before.
    const int status = std::system(command.c_str());
    // A death by signal is mapped above 128, as shells do (signal 11 gives 139), so a crash cannot
    // look like exit code 2.
    ran.code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    std::ifstream in(err);
    ran.err.assign(std::istreambuf_iterator<char>(in), {});
    return ran;
}

TEST(VerifierCommandLine, EachBadInputIsOneLineAndExitTwo) {
    tumbra::backend::test::TempDir dir;
    const std::filesystem::path token = dir.Path() / "token", empty = dir.Path() / "empty",
                                twoWords = dir.Path() / "two";
    std::ofstream(token) << "secret\n";
    // Blanks and a line end alone must count as an empty token.
    std::ofstream(empty) << "  \n";
    std::ofstream(twoWords) << "one two\n";
    // The expected messages concern the arguments or the token file, so nothing has to listen at
    // this address.
    const std::string server = "--server http://127.0.0.1:1 ";
    const struct {
        std::string arguments;
        const char* says;
    } cases[] = {
        {"--operator-token-file " + token.string(), "--server is required"},
        {server, "--operator-token-file is required"},
        {"--bogus", "--bogus"},
        {server + "--operator-token-file " + (dir.Path() / "missing").string(), "cannot be read"},
        {server + "--operator-token-file " + empty.string(), "is empty"},
        {server + "--operator-token-file " + twoWords.string(), "more than one word"},
        {"--server 127.0.0.1:1 --operator-token-file " + token.string(), "no http:// or https:// address"},
        {server + "--operator-token-file " + token.string() + " --shard 2/2", "shard is 0 to"},
        {server + "--operator-token-file " + token.string() + " --shard half", "--shard is i/n"},
        {server + "--operator-token-file " + token.string() + " --threads 0", "--threads"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.arguments);
        const Ran ran = RunVerifier(c.arguments, dir.Path());
        EXPECT_EQ(ran.code, 2);
        EXPECT_NE(ran.err.find(c.says), std::string::npos) << ran.err;
        EXPECT_EQ(std::count(ran.err.begin(), ran.err.end(), '\n'), 1) << ran.err;
    }
}

} // namespace
