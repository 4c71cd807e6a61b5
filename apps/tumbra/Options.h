#pragma once
// The game's command line: flags read and checked before anything starts, so bad input ends the
// program with one line instead of a crash or a run that quietly does something else.
#include <string>
#include <variant>

#include "bot/BotPersona.h"
#include "common/Result.h"

namespace tumbra {

// How the program ends: 0 success, 2 bad input (the command line, a script), 1 a failure at run time.
enum ExitCode : int { kExitOk = 0, kExitFailure = 1, kExitBadInput = 2 };

struct Options {
    bool headless = false;
    bool offscreenFallback = false;
    double seconds = -1; // below zero: until the window closes (headless: 10)
    unsigned seed = 0;
    double screenshotEvery = 0; // zero: no screenshots
    std::string screenshotDir = "shots";
    std::string script;
    std::string dataDir;
    bool autoplay = false;
    int continues = 0;                  // continues the autoplay bot may take
    Korvel::Tumbra::BotPersona persona; // how the autoplay bot plays (--persona)
    std::string reportFile;             // empty: no report
    std::string backend;                // empty: the game's own back end, in-process
    bool seedGiven = false;
    std::string recordFile; // empty: the runs are kept only among the last ones of the data folder
    std::string replayFile; // a record file to replay headless instead of playing
    double drawFps = 60;    // frames a second a headless run draws (its ticks do not depend on it)
    bool verbose = false;   // the terminal shows every line of the log, not only warnings and errors
    bool fast = false;      // the web page: ticks as fast as the page can, not one display frame at a time
};

// The program stops at once: code kExitOk with the help or version text for standard output, or
// kExitBadInput with one line for standard error.
struct OptionsExit {
    int code = kExitBadInput;
    std::string text;
};

// Reads and checks the flags. A missing screenshot folder is made here, so a folder that cannot be
// written is reported before the first frame.
std::variant<Options, OptionsExit> ParseOptions(int argc, const char* const* argv);

// Finds the installation's data folder (installed, the source tree, or $TUMBRA_CONTENT_DIR) and reads
// the game's content from it; the error is one line that names the places looked in.
common::Status UseInstalledContent();

// The deployment settings files (the shipped one and the player's) are JSON objects; a broken one
// stops the start rather than being skipped, so a player's setting is never dropped unnoticed.
common::Status CheckSettingsFiles();

// Whether the environment names a display server a window could open on (X11 or Wayland).
bool DisplayAvailable();

} // namespace tumbra
