/*
 * Turns the command line into an Options value, or into an OptionsExit with the exit code and the
 * text to show. CLI11 collects the numbers, personas and compared folders as plain text, and
 * ParseOptions then checks them itself and stops at the first that does not hold. The helpers at
 * the top answer with an empty optional: from Number and Whole it means bad text, from CheckFolder
 * it means no complaint. The output folder is made last, so a command line refused earlier leaves
 * no new folder behind.
 */
#include "LabOptions.h"

#include <CLI/CLI.hpp>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <optional>

namespace tumbra_lab {

namespace {

namespace fs = std::filesystem;

// Comes to 86400, which the --seconds message spells out as a literal; change the two together.
constexpr double kMostCapSeconds = 24 * 60 * 60;
constexpr long kMostRuns = 1000000;
constexpr long kMostThreads = 1024;

// The end pointer must reach the end of the text, so "10s" is refused rather than read as 10.
// errno catches "1e999", and isfinite catches "inf" and "nan", which strtod accepts.
std::optional<double> Number(const std::string& text) {
    if (text.empty()) return std::nullopt;
    char* end = nullptr;
    errno = 0;
    const double v = std::strtod(text.c_str(), &end);
    if (errno != 0 || end != text.c_str() + text.size() || !std::isfinite(v)) return std::nullopt;
    return v;
}

// Digits only, so signs, spaces and points are refused before strtoll sees them. Nineteen digits
// can still pass the top of long long (9223372036854775807), which is why errno is checked too.
std::optional<long long> Whole(const std::string& text, long long least, long long most) {
    if (text.empty() || text.size() > 19 || text.find_first_not_of("0123456789") != std::string::npos)
        return std::nullopt;
    errno = 0;
    const long long v = std::strtoll(text.c_str(), nullptr, 10);
    if (errno != 0 || v < least || v > most) return std::nullopt;
    return v;
}

// Gives back the complaint, not the folder. The error_code overload keeps is_directory from
// throwing, so a path that cannot be examined is reported as not a folder.
std::optional<std::string> CheckFolder(const std::string& flag, const std::string& dir) {
    std::error_code ec;
    if (!fs::is_directory(dir, ec)) return flag + " " + dir + " is not a folder";
    return std::nullopt;
}

} // namespace

std::variant<Options, OptionsExit> ParseOptions(int argc, const char* const* argv) {
    CLI::App app{"tumbra-lab - thousands of bot runs of the game, measured, with a report"};
    app.footer("Writes lab.json, deaths.csv and report.html into --out (with --compare: a/ and b/ for the "
               "two contents, and the comparison beside them).\n"
               "Exit codes: 0 success, 1 the content gate failed or a run could not be played, 2 bad input.");
    Options o;
    // Kept as text so that the range messages below can quote what was typed; an empty text leaves
    // the default in Options standing.
    std::string runs, threads, seconds, seed;
    std::vector<std::string> personas, compare;
    app.add_option("--runs", runs, "Runs per persona (default 100)")->type_name("N");
    app.add_option("--threads", threads, "Worlds side by side, one a thread (default: all cores)")
        ->type_name("M");
    app.add_option("--persona", personas,
                   "skilled, novice, casual or a JSON persona file; repeat for several (default: all three)")
        ->type_name("NAME|FILE");
    app.add_option("--seconds", seconds, "Cap of game time a run (default 600)")->type_name("CAP");
    app.add_option("--seed", seed, "Seed of the first run; run i has seed FIRST + i (default 1)")
        ->type_name("FIRST");
    app.add_option("--content", o.content, "Content folder to play (default: the installed data)")
        ->type_name("DIR");
    app.add_option("--out", o.out, "Folder for lab.json, deaths.csv and report.html (default lab-out)")
        ->type_name("DIR");
    app.add_option("--compare", compare, "Run the same seeds and personas on two content folders")
        ->expected(2)
        ->type_name("DIR_A DIR_B");
    app.add_flag(
        "--check", o.check,
        "The content gate on a small budget: fails naming the stage when a stage kills the skilled "
        "persona in more than 2 % of its passes, or the first 15 s of a first run kill the novice in "
        "more than 20 % of runs");
    try {
        app.parse(argc, argv);
    } catch (const CLI::CallForHelp&) {
        // CallForHelp derives from ParseError, so its handler has to stand first or --help would
        // end as bad input.
        return OptionsExit{kExitOk, app.help()};
    } catch (const CLI::ParseError& e) {
        return OptionsExit{kExitBadInput, std::string(e.what()) + " (see --help)"};
    }
    auto bad = [](std::string text) { return OptionsExit{kExitBadInput, std::move(text)}; };
    // Counting the flag on the command line, not comparing values, refuses even "--runs 100",
    // which equals the default. --threads, --content and --out still go with --check.
    if (o.check)
        for (const char* flag : {"--runs", "--persona", "--seconds", "--seed", "--compare"})
            if (app.count(flag) > 0)
                return bad(std::string("--check plays its own budget and does not take ") + flag);
    if (!runs.empty()) {
        const auto v = Whole(runs, 1, kMostRuns);
        if (!v)
            return bad("--runs takes a whole number from 1 to " + std::to_string(kMostRuns) + ", not '" +
                       runs + "'");
        o.runs = static_cast<int>(*v);
    }
    if (!threads.empty()) {
        const auto v = Whole(threads, 1, kMostThreads);
        if (!v)
            return bad("--threads takes a whole number from 1 to " + std::to_string(kMostThreads) +
                       ", not '" + threads + "'");
        o.threads = static_cast<int>(*v);
    }
    if (!seconds.empty()) {
        const auto v = Number(seconds);
        if (!v || *v <= 0 || *v > kMostCapSeconds)
            return bad("--seconds takes a number of seconds above 0 and at most 86400, not '" + seconds +
                       "'");
        o.capSeconds = *v;
    }
    if (!seed.empty()) {
        // The shift needs a 64-bit operand: 1ll << 32 less one is 4294967295, while a 32-bit 1
        // could not be shifted that far.
        const auto v = Whole(seed, 0, (1ll << 32) - 1);
        if (!v) return bad("--seed takes a whole number from 0 to 4294967295, not '" + seed + "'");
        o.firstSeed = static_cast<uint64_t>(*v);
    }
    if (personas.empty()) personas = Korvel::Tumbra::BotPersona::BuiltInNames();
    // Duplicates are judged by the name a persona resolves to, not by the argument, so a JSON file
    // whose persona has the same name as one already taken is refused too.
    for (const std::string& name : personas) {
        auto persona = Korvel::Tumbra::BotPersona::Resolve(name);
        if (!persona) return bad("--persona: " + persona.Error().message);
        for (const auto& known : o.personas)
            if (known.name == persona->name)
                return bad("--persona: two personas are named '" + known.name + "'");
        o.personas.push_back(*persona);
    }
    if (!o.content.empty())
        if (auto e = CheckFolder("--content", o.content)) return bad(*e);
    if (compare.size() == 2) {
        // Testing the content text is enough here, as --content has already been checked as a
        // folder if it was given.
        if (!o.content.empty())
            return bad("--compare names its two content folders; --content does not go with it");
        for (const std::string& dir : compare)
            if (auto e = CheckFolder("--compare", dir)) return bad(*e);
        o.compareA = compare[0];
        o.compareB = compare[1];
    }
    std::error_code ec;
    if (o.out.empty()) return bad("--out needs a folder");
    if (fs::exists(o.out, ec) && !fs::is_directory(o.out, ec))
        return bad("--out " + o.out + " is a file, not a folder");
    // An existing folder is no error here; ec is set only when the path could not be made, and it
    // replaces whatever the exists check left in it.
    fs::create_directories(o.out, ec);
    if (ec) return bad("--out " + o.out + " cannot be made: " + ec.message());
    return o;
}

} // namespace tumbra_lab
