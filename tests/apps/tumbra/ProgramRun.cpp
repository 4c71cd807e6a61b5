/*
 * Joins quoted words into one shell command, waits for it to end and reads its output back from
 * two scratch files that the next call overwrites.
 */
#include "ProgramRun.h"

#include <sys/wait.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

std::string Quote(const std::string& s) {
    std::string q = "'";
    // A quote closes the word, adds an escaped quote and reopens it: it's becomes 'it'\''s'.
    for (char c : s)
        q += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return q + "'";
}

std::string Slurp(const std::filesystem::path& p) {
    std::stringstream s;
    // A file that cannot be opened gives an empty string.
    s << std::ifstream(p).rdbuf();
    return s.str();
}

Outcome RunProgram(const std::string& prefix, const std::vector<std::string>& command,
                   const std::filesystem::path& scratch) {
    std::string cmd = prefix;
    for (const auto& word : command)
        cmd += " " + Quote(word);
    cmd += " >" + Quote((scratch / "out.txt").string()) + " 2>" + Quote((scratch / "err.txt").string());
    int status = std::system(cmd.c_str());
    Outcome r;
    // Ended by SIGTERM, 15, a program gives 143.
    r.code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    r.out = Slurp(scratch / "out.txt");
    r.err = Slurp(scratch / "err.txt");
    return r;
}
