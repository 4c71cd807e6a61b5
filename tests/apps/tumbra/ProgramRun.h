#pragma once
// Runs a program through the shell as a user would, with what it printed kept apart.
#include <filesystem>
#include <string>
#include <vector>

struct Outcome {
    int code = -1; // the exit code, or 128 + the signal that ended it
    std::string out, err;
};

// `s` as one word of a shell command line.
std::string Quote(const std::string& s);
std::string Slurp(const std::filesystem::path& p);

// `prefix` (a cd, an env ...) then each word of `command` quoted; the output goes through files in
// `scratch`.
Outcome RunProgram(const std::string& prefix, const std::vector<std::string>& command,
                   const std::filesystem::path& scratch);
