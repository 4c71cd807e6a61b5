#pragma once
// The game inside a web page: the browser calls each frame (requestAnimationFrame), so the session
// runs from the page's frame callback instead of a loop, and its results reach the page through the
// callbacks it gave createTumbra (onTumbraReport, onTumbraRecord).
#include <functional>
#include <string>

#include "common/Result.h"

namespace engine {
class Engine;
}
namespace Korvel {
class DeploySettings;
}

namespace tumbra {

struct Options;

// Where the session's report and run records go inside the page's memory until the page has them.
inline constexpr const char* kPageReportFile = "/tmp/tumbra-report.json";
inline constexpr const char* kPageRecordFile = "/tmp/tumbra-runs.txt";

// Without --report or --record, the report and the run records still pass through files, for the page.
void SetPageOptions(Options& options);

// The back end is the one --backend or the settings name (the page passes its own origin): a page
// starts no server of its own.
common::Status ChoosePageBackend(Korvel::DeploySettings& settings, const std::string& url);

// Runs the session from the page's frames until its seconds are over (never without --seconds),
// then calls finish and hands the report to the page. Does not return: the page's frames go on.
[[noreturn]] void RunInPage(engine::Engine& engine, const Options& options, double seconds,
                            std::function<int()> finish);

} // namespace tumbra
