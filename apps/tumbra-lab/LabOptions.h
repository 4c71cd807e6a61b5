#pragma once
// The lab's command line, read and checked before anything runs: bad input ends it with one line and
// exit code 2.
#include <string>
#include <variant>
#include <vector>

#include "bot/BotPersona.h"

namespace tumbra_lab {

enum ExitCode : int { kExitOk = 0, kExitFailure = 1, kExitBadInput = 2 };

struct Options {
    int runs = 100;  // runs per persona
    int threads = 0; // worlds side by side; 0: one per core
    std::vector<Korvel::Tumbra::BotPersona> personas;
    double capSeconds = 600;
    uint64_t firstSeed = 1;
    std::string content; // empty: the installed content
    std::string out = "lab-out";
    std::string compareA, compareB; // both set: --compare
    bool check = false;
};

struct OptionsExit {
    int code = kExitBadInput;
    std::string text;
};

std::variant<Options, OptionsExit> ParseOptions(int argc, const char* const* argv);

} // namespace tumbra_lab
