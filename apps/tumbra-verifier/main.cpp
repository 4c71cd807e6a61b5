// tumbra-verifier: replays the runs that players submit to a tumbra-server and ranks the ones that
// replay to what they claim.
#include <csignal>
#include <fstream>
#include <iostream>
#include <sstream>
#include <unistd.h>

#include <CLI/CLI.hpp>

#include "Verifier.h"
#include "common/DataFolder.h"
#include "engine/log/Log.h"
#include "engine/resources/Resources.h"
#include "flow/RunRecord.h"

namespace {

constexpr int kExitSuccess = 0;
constexpr int kExitBadInput = 2;

// The one object the signal handlers touch. A handler may store to a volatile sig_atomic_t, while
// a plain int could be kept in a register and the wait loop in main would then miss the change.
volatile std::sig_atomic_t stopSignal = 0;

// Hands back the exit code so that a caller can end main with "return Refuse(...)". It writes to
// standard error, which leaves standard output to the start line and the verdicts.
int Refuse(const std::string& message) {
    std::cerr << "tumbra-verifier: " << message << "\n";
    return kExitBadInput;
}

// The token is the file's text without the blanks around it, so an editor's final newline is fine.
common::Result<std::string> ReadToken(const std::string& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) return common::Fail("the operator token file " + file + " cannot be read");
    std::ostringstream text;
    text << in.rdbuf();
    std::string token = text.str();
    // A file of blanks alone gives npos here and is refused before the subtraction below would use
    // it.
    const auto first = token.find_first_not_of(" \t\r\n");
    if (first == std::string::npos) return common::Fail("the operator token file " + file + " is empty");
    // For "  abc\n" first is 2 and the last non-blank is at 4, so the length is 4 - 2 + 1 = 3.
    token = token.substr(first, token.find_last_not_of(" \t\r\n") - first + 1);
    if (token.find_first_of(" \t\r\n") != std::string::npos)
        return common::Fail("the operator token file " + file + " holds more than one word");
    return token;
}

} // namespace

int main(int argc, char** argv) {
    CLI::App app{"tumbra-verifier: replays the runs submitted to a tumbra-server and ranks those that "
                 "replay to what they claim"};
    app.footer("Exit codes: 0 stopped by a signal, 2 bad input (flags, token file, content). A server that "
               "cannot be reached is tried again until it answers.");
    tumbra::verifier::VerifierOptions options;
    // The default goes through the same parsing as a given value; 0/1 means one verifier that
    // takes all the users.
    std::string tokenFile, shard = "0/1";
    // Both are required, but checked after the parse so that an unknown flag is named first.
    app.add_option("--server", options.server, "the tumbra-server, e.g. http://127.0.0.1:8787 (required)");
    app.add_option("--operator-token-file", tokenFile,
                   "a file holding the server's operator token (required)");
    app.add_option("--threads", options.threads, "runs replayed side by side")->check(CLI::Range(1, 256));
    app.add_option("--shard", shard, "i/n: take the users whose id hashes to i of n verifiers (default 0/1)");
    app.add_option("--instance", options.instances,
                   "ranking instances to follow (default Ranking TestRanking)");
    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        // --help ends here too, as a "failure" with code 0.
        if (e.get_exit_code() == 0) return app.exit(e);
        return Refuse(std::string(e.what()) + " (see --help)");
    }
    if (options.server.empty()) return Refuse("--server is required (see --help)");
    if (tokenFile.empty()) return Refuse("--operator-token-file is required (see --help)");
    const auto slash = shard.find('/');
    try {
        if (slash == std::string::npos) throw std::invalid_argument(shard);
        // stoi stops quietly at the first character it cannot use, so the count it read is
        // compared with the length of each half: "1/4" has its slash at 1 and reads 1 character on
        // both sides, while "1x/4" reads 1 of 2 and is refused. An empty half or a number too
        // large for int makes stoi throw, which ends in the same message. Whether i lies below n
        // is not tested here.
        size_t used = 0;
        options.shard = std::stoi(shard.substr(0, slash), &used);
        if (used != slash) throw std::invalid_argument(shard);
        options.shards = std::stoi(shard.substr(slash + 1), &used);
        if (used != shard.size() - slash - 1) throw std::invalid_argument(shard);
    } catch (const std::exception&) {
        return Refuse("--shard is i/n, e.g. 0/2, not " + shard);
    }
    auto token = ReadToken(tokenFile);
    if (!token) return Refuse(token.Error().message);
    options.operatorToken = *token;
    auto content = common::FindDataFolder(std::filesystem::path("deploy") / "settings.json");
    if (!content) return Refuse(content.Error().message);
    engine::Resources::SetDefaultContentRoot(*content);
    engine::Log::SetName("tumbra-verifier");
    engine::Log::SetConsoleLevel(engine::LogLevel::Warning);

    tumbra::verifier::Verifier verifier(options);
    // Set before Start, because the verifier's own threads call it and assigning it while they run
    // would be a data race.
    verifier.onVerdict = [](const std::string& instance, const std::string& uid,
                            const Korvel::SubmissionVerdict& verdict) {
        std::cout << instance << " " << uid << " " << (verdict.accepted ? "accepted " : "rejected ")
                  << (verdict.accepted ? std::to_string(verdict.score) + (verdict.ranked ? " ranked" : "")
                                       : verdict.reason)
                  << std::endl;
    };
    if (common::Status started = verifier.Start(); !started) return Refuse(started.Error().message);
    std::cout << "tumbra-verifier: build " << Korvel::Tumbra::BuildId() << ", content "
              << Korvel::Tumbra::ContentDigest().substr(0, 12) << ", following " << options.server
              << " as shard " << options.shard << "/" << options.shards << std::endl;
    // A server that closes a connection while a request is written must not end the verifier.
    std::signal(SIGPIPE, SIG_IGN);
    // The handlers do nothing but set the flag: joining threads or taking locks is not allowed
    // inside a handler, so Stop runs in main after the loop.
    std::signal(SIGINT, [](int) { stopSignal = 1; });
    std::signal(SIGTERM, [](int) { stopSignal = 1; });
    while (!stopSignal)
        pause();
    verifier.Stop();
    return kExitSuccess;
}
