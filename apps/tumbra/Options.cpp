/*
 * Turns the command line into either a checked Options or an exit code with the text to print, and
 * holds the start-up checks of the content folder, the settings files and the display.
 * ParseOptions lets CLI11 collect the flags, most numbers still as text, and then runs the small
 * readers and checkers one after another. Those return the error message, so an empty optional
 * means success, and the first message ends the checking. Some checks touch the disk: they make
 * folders and write and remove a probe file. The backend URL check is shared between the flag and
 * the settings file, so both follow the same rule.
 */
#include "Options.h"

#include <CLI/CLI.hpp>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <limits>
#include <optional>
#include <system_error>
#include <vector>

#include "common/DataFolder.h"
#include "engine/app/Application.h"
#include "engine/net/HttpUrl.h"
#include "engine/resources/Resources.h"
#include "util/DeploySettings.h"

#ifdef __EMSCRIPTEN__
#include "WebPage.h"
#endif

namespace tumbra {

namespace {

namespace fs = std::filesystem;

// A headless run with no end would never stop; a day of game clock is longer than any real use.
constexpr double kMaxSeconds = 24 * 60 * 60;

// The whole text as a finite number, or nothing ("12abc", "nan" and "inf" are not numbers here).
std::optional<double> Number(const std::string& text) {
    // Needed because strtod on an empty text returns 0 with end at the start, which is also the
    // text's end, so "" would pass as zero.
    if (text.empty()) return std::nullopt;
    char* end = nullptr;
    // strtod sets errno on a range error but does not clear it on success, so a value left by an
    // earlier call would look like a failure.
    errno = 0;
    double v = std::strtod(text.c_str(), &end);
    // The end test demands that the whole text was used; leading blanks and forms such as "1e3" or
    // "0x10" (16) still pass, since strtod reads them.
    if (errno != 0 || end != text.c_str() + text.size() || !std::isfinite(v)) return std::nullopt;
    return v;
}

// A duration in seconds: above zero and at most a day.
std::optional<std::string> ReadSeconds(const std::string& flag, const std::string& text, double& out) {
    std::optional<double> v = Number(text);
    // The empty case is tested first, as *v may not be read without a value. 86400 is still
    // accepted and 86400.5 is not; out is left as it was on failure.
    if (!v || *v <= 0 || *v > kMaxSeconds)
        return flag + " takes a number of seconds above 0 and at most " + std::to_string(int(kMaxSeconds)) +
               ", not '" + text + "'";
    out = *v;
    return std::nullopt;
}

// The digits test comes first because strtoull would accept "-1" and wrap it to a huge number.
// With a 32-bit unsigned, 4294967295 is the last seed taken and 4294967296 is refused by the
// comparison; a number beyond unsigned long long is caught by errno.
std::optional<std::string> ReadSeed(const std::string& text, unsigned& out) {
    bool digits = !text.empty() && text.find_first_not_of("0123456789") == std::string::npos;
    errno = 0;
    unsigned long long v = digits ? std::strtoull(text.c_str(), nullptr, 10) : 0;
    if (!digits || errno != 0 || v > std::numeric_limits<unsigned>::max())
        return "--seed takes a whole number from 0 to " +
               std::to_string(std::numeric_limits<unsigned>::max()) + ", not '" + text + "'";
    out = static_cast<unsigned>(v);
    return std::nullopt;
}

// The folder exists (made if missing) and takes a new file; the check writes and removes one.
std::optional<std::string> CheckWritableFolder(const std::string& flag, const std::string& dir) {
    if (dir.empty()) return flag + " needs a folder";
    std::error_code ec;
    fs::path path(dir);
    if (fs::exists(path, ec) && !fs::is_directory(path, ec))
        return flag + " " + dir + " is a file, not a folder";
    // Makes missing parents too, and a folder that is already there is not an error.
    fs::create_directories(path, ec);
    if (ec) return flag + " " + dir + " cannot be made: " + ec.message();
    // Opening a real file also finds what permission bits do not show, such as a read-only mount.
    // The temporary stream closes at the end of its statement, before the probe is removed.
    fs::path probe = path / ".tumbra-write-check";
    bool writable = static_cast<bool>(std::ofstream(probe));
    fs::remove(probe, ec);
    if (!writable) return flag + " " + dir + " cannot be written to";
    return std::nullopt;
}

// The continues the bot may take: a whole number from 0 to a thousand (far more than a game offers).
std::optional<std::string> ReadContinues(const std::string& text, int& out) {
    // Four characters at most keep the value within 9999, so stoi below cannot throw. Leading
    // zeros count towards the length: "0005" is 5, but "00005" is refused.
    bool digits =
        !text.empty() && text.size() <= 4 && text.find_first_not_of("0123456789") == std::string::npos;
    const int v = digits ? std::stoi(text) : -1;
    if (!digits || v > 1000) return "--continues takes a whole number from 0 to 1000, not '" + text + "'";
    out = v;
    return std::nullopt;
}

// The folder of a file the run writes exists and takes a new file; the file itself is written later.
std::optional<std::string> CheckOutputFile(const std::string& flag, const std::string& file) {
    if (file.empty()) return flag + " needs a file name";
    std::error_code ec;
    fs::path path(file);
    if (fs::is_directory(path, ec)) return flag + " " + file + " is a folder, not a file";
    fs::path folder = path.parent_path();
    // A bare name such as "report.json" has no parent path, which means the current folder. Unlike
    // a screenshot folder, a missing one is not made here.
    if (folder.empty()) folder = ".";
    if (!fs::is_directory(folder, ec))
        return flag + " " + file + ": the folder " + folder.string() + " does not exist";
    // The probe stands in for the output file itself: opening that one would empty an existing
    // report or record even when a later check refuses the start.
    fs::path probe = folder / ".tumbra-write-check";
    bool writable = static_cast<bool>(std::ofstream(probe));
    fs::remove(probe, ec);
    if (!writable) return flag + " " + file + ": the folder " + folder.string() + " cannot be written to";
    return std::nullopt;
}

// The kind is checked before the opening, since on Linux a folder can be opened as a stream and
// fails only when read.
std::optional<std::string> CheckInputFile(const std::string& flag, const std::string& file) {
    std::error_code ec;
    if (!fs::exists(file, ec)) return flag + " " + file + " does not exist";
    if (!fs::is_regular_file(file, ec)) return flag + " " + file + " is not a file";
    if (!std::ifstream(file)) return flag + " " + file + " cannot be read";
    return std::nullopt;
}

// Frames a second of drawing: from 1 to 1000.
std::optional<std::string> ReadDrawFps(const std::string& text, double& out) {
    std::optional<double> v = Number(text);
    if (!v || *v < 1 || *v > 1000) return "--draw-fps takes a number from 1 to 1000, not '" + text + "'";
    out = *v;
    return std::nullopt;
}

// Two flags that write (or read) files must not name the same one: the report would overwrite a record.
std::optional<std::string> CheckDistinctFiles(const Options& o) {
    const std::pair<const char*, const std::string*> files[] = {
        {"--report", &o.reportFile}, {"--record", &o.recordFile}, {"--replay", &o.replayFile}};
    std::error_code ec;
    // Starting j after i compares each pair once: report with record, report with replay, record
    // with replay.
    for (size_t i = 0; i < std::size(files); ++i)
        for (size_t j = i + 1; j < std::size(files); ++j) {
            const std::string &a = *files[i].second, &b = *files[j].second;
            // An empty name is a flag that was not given, and two of those are no clash.
            if (a.empty() || b.empty()) continue;
            // Compares where the paths lead, not how they are spelled: with a folder shots
            // present, "shots/a.json" and "shots/../shots/a.json" are the same file. The weak form
            // is used because an output file need not exist yet.
            const bool same = fs::weakly_canonical(a, ec) == fs::weakly_canonical(b, ec);
            if (same)
                return std::string(files[i].first) + " and " + files[j].first + " name the same file " + a;
        }
    return std::nullopt;
}

// A replay plays its record alone: flags that would drive or shape another session do not mix in.
std::optional<std::string> CheckReplayAlone(const CLI::App& app) {
    // The count tells whether a flag was typed, even with its default value, which the parsed
    // options could not show. The first match in this order is named. --screenshot-dir needs no
    // entry, as ParseOptions refuses it without --screenshot-every.
    for (const char* flag : {"--autoplay", "--persona", "--script", "--continues", "--backend", "--seconds",
                             "--record", "--screenshot-every", "--seed"})
        if (app.count(flag) > 0)
            return std::string("--replay plays its record alone and does not take ") + flag +
                   " (it takes --report and --draw-fps)";
    return std::nullopt;
}

// The whole value is quoted: a URL the client cannot use ends the start here, not as a failure of the
// back end once everything else has started.
std::optional<std::string> CheckBackend(const std::string& where, const std::string& url) {
    // rfind with position 0 looks only at the start of the text, so this is a prefix test; it is
    // case-sensitive.
    if (url.rfind("http://", 0) != 0 && url.rfind("https://", 0) != 0)
        return where + " needs an http:// or https:// URL, got \"" + url + "\"";
    if (common::Status usable = engine::CheckHttpUrl(url); !usable)
        return where + ": " + usable.Error().message;
    return std::nullopt;
}

} // namespace

std::variant<Options, OptionsExit> ParseOptions(int argc, const char* const* argv) {
    CLI::App app{"Tumbra - a one-touch arcade runner"};
    app.set_version_flag("--version", "tumbra " + engine::Application::Version(),
                         "Print the version and exit");
    app.footer("Data: ../share/tumbra beside the program when installed, else the source tree's data/; "
               "TUMBRA_CONTENT_DIR names another folder. Settings: data/deploy/settings.json, then "
               "$XDG_CONFIG_HOME/tumbra/settings.json, then TUMBRA_* variables.\n"
               "Exit codes: 0 success, 2 bad input (one line says what; a run record that is damaged or of "
               "another build or content too), 1 a failure while running (a replay that gives another "
               "result than its record too).");
    Options o;
    // Taken as text, so that the readers above can word the range errors and an empty string can
    // stand for a flag that was not given.
    std::string seconds, seed, every, continues;
    app.add_flag("--headless", o.headless, "Run without a window (simulated clock)");
    app.add_option(
           "--seconds", seconds,
           "Stop after this many seconds of game clock (above 0, at most a day; headless default: 10)")
        ->type_name("S");
    app.add_option("--seed", seed, "Random seed for a deterministic run (a whole number)")->type_name("N");
    app.add_option("--data-dir", o.dataDir, "User data folder (preferences, logs)")->type_name("DIR");
    app.add_option("--screenshot-every", every, "Save a numbered PNG of the screen every S seconds")
        ->type_name("S");
    app.add_option("--screenshot-dir", o.screenshotDir,
                   "Folder for the screenshots (default: shots; needs --screenshot-every)")
        ->type_name("DIR");
    app.add_option("--script", o.script,
                   "Tap script (JSON: {\"taps\": [1.5, {\"time\": 3, \"x\": 270, \"y\": 480}]})")
        ->type_name("FILE");
    app.add_flag("--autoplay", o.autoplay,
                 "A bot plays: it presses play, jumps at hazards and answers the popups");
    std::string persona;
    app.add_option("--persona", persona,
                   "How the autoplay bot plays: skilled (the default), novice, casual, or a JSON file "
                   "(reactionMean, reactionSpread, missRate, continues)")
        ->type_name("NAME|FILE");
    app.add_option("--continues", continues,
                   "Continues the autoplay bot takes at most (0 to 1000; default 0)")
        ->type_name("N");
    app.add_option("--report", o.reportFile, "Write a JSON report of the session to FILE at the end")
        ->type_name("FILE");
    app.add_option("--backend", o.backend,
                   "A shared tumbra-server (http://host:port) instead of the game's own")
        ->type_name("URL");
    app.add_option("--record", o.recordFile,
                   "Write a record of each run to FILE, one a line, that --replay plays again")
        ->type_name("FILE");
    app.add_option("--replay", o.replayFile,
                   "Replay the runs of a record file headless, check each against its record and exit")
        ->type_name("FILE");
    std::string drawFps;
    app.add_option("--draw-fps", drawFps,
                   "Frames a second a headless run draws (1 to 1000; default 60); the game's ticks do not "
                   "depend on it")
        ->type_name("N");
    app.add_flag("--offscreen-fallback", o.offscreenFallback,
                 "When no window can open, run headless instead of stopping");
    app.add_flag("--verbose", o.verbose,
                 "Show every log line in the terminal, not only warnings and errors (the log file in "
                 "the user data folder's logs/ always has them all)");
#ifdef __EMSCRIPTEN__
    app.add_flag("--fast", o.fast,
                 "Step the game's ticks as fast as the page can instead of one a display frame");
#endif
    try {
        // Help and version arrive as exceptions derived from ParseError, so their handlers must
        // come before the general one, or --help would end as bad input.
        app.parse(argc, argv);
    } catch (const CLI::CallForHelp&) {
        return OptionsExit{kExitOk, app.help()};
    } catch (const CLI::CallForVersion& version) {
        return OptionsExit{kExitOk, version.what()};
    } catch (const CLI::ParseError& e) {
        return OptionsExit{kExitBadInput, std::string(e.what()) + " (see --help)"};
    }

    std::optional<std::string> error;
    // A replay takes its own few flags; anything else is named before its own checks could mislead.
    if (app.count("--replay") > 0) error = CheckReplayAlone(app);
    // Each step from here runs only while error is empty, so the user sees the first problem and
    // later steps with effects on the disk are skipped.
    if (!error && !seconds.empty()) error = ReadSeconds("--seconds", seconds, o.seconds);
    if (!error && !seed.empty()) error = ReadSeed(seed, o.seed);
    if (!error && !every.empty()) error = ReadSeconds("--screenshot-every", every, o.screenshotEvery);
    if (!error && app.count("--screenshot-dir") > 0 && every.empty())
        error = "--screenshot-dir needs --screenshot-every S (how often to save a screenshot)";
    // Runs only when screenshots are asked for; otherwise the default folder "shots" would be made
    // at every start.
    if (!error && !every.empty()) error = CheckWritableFolder("--screenshot-dir", o.screenshotDir);
    if (!error && !o.script.empty()) error = CheckInputFile("--script", o.script);
    if (!error && !continues.empty()) error = ReadContinues(continues, o.continues);
    // Asks the count because 0 is both the default and a valid value to type.
    if (!error && app.count("--continues") > 0 && !o.autoplay)
        error = "--continues needs --autoplay (the bot takes them)";
    if (!error && app.count("--persona") > 0 && !o.autoplay)
        error = "--persona needs --autoplay (it says how the bot plays)";
    if (!error && app.count("--persona") > 0) {
        if (auto resolved = Korvel::Tumbra::BotPersona::Resolve(persona); !resolved) {
            error = "--persona: " + resolved.Error().message;
        } else {
            // --continues was read further up, so its value must survive here: a persona with 3
            // continues gives 3 alone, but 1 together with "--continues 1".
            o.persona = *resolved;
            // A persona's own continues count unless the command line says otherwise.
            if (continues.empty()) o.continues = o.persona.continues;
        }
    }
    // These three go by the count, not by the text, so an empty name given on the command line is
    // refused instead of being taken for a missing flag.
    if (!error && app.count("--report") > 0) error = CheckOutputFile("--report", o.reportFile);
    if (!error && app.count("--record") > 0) error = CheckOutputFile("--record", o.recordFile);
    if (!error && app.count("--replay") > 0) error = CheckInputFile("--replay", o.replayFile);
    if (!error && !drawFps.empty()) error = ReadDrawFps(drawFps, o.drawFps);
    // A replay passes without --headless because it runs headless anyway; --offscreen-fallback
    // does not count, as it may still open a window.
    if (!error && !drawFps.empty() && !o.headless && o.replayFile.empty())
        error = "--draw-fps sets how often a headless run draws; a window draws as its display does";
    if (!error) error = CheckDistinctFiles(o);
    // Seed 0 can be typed and is also the default, so whether it was given is kept apart.
    o.seedGiven = !seed.empty();
    if (!error && app.count("--data-dir") > 0) error = CheckWritableFolder("--data-dir", o.dataDir);
    if (!error && app.count("--backend") > 0) error = CheckBackend("--backend", o.backend);
    if (error) return OptionsExit{kExitBadInput, *error};
#ifdef __EMSCRIPTEN__
    SetPageOptions(o);
#endif
    return o;
}

common::Status UseInstalledContent() {
    // Every data folder of the game holds its deployment settings.
    common::Result<fs::path> folder = common::FindDataFolder(fs::path("deploy") / "settings.json");
    // The content root is changed only once a folder was found; the search's own message goes to
    // the caller as it is.
    if (!folder) return folder.Error();
    engine::Resources::SetDefaultContentRoot(*folder);
    return {};
}

common::Status CheckSettingsFiles() {
    std::vector<std::string> problems;
    const Korvel::DeploySettings settings = Korvel::DeploySettings::Load(&problems);
    // One problem is enough to stop the start, and reporting only the first keeps the message to
    // one line.
    if (!problems.empty()) return common::Fail(problems.front());
    // An empty backend is valid and skips the check: ChooseBackend then starts the embedded
    // server.
    if (const std::string backend = settings.GetString("backend"); !backend.empty())
        if (std::optional<std::string> error = CheckBackend("the setting \"backend\"", backend))
            return common::Fail(*error);
    return {};
}

bool DisplayAvailable() {
#ifdef __EMSCRIPTEN__
    return true; // the page's canvas
#endif
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY"}) {
        // A variable that is set but empty counts as absent, and the null test must come before
        // reading the first character. Only the environment is looked at; no connection is tried.
        const char* value = std::getenv(name);
        if (value && *value) return true;
    }
    return false;
}

} // namespace tumbra
