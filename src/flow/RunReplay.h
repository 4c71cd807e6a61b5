#pragma once
// Replays a run record headless, in a world of its own that shares nothing with the caller's: a
// fresh game scene with no back end, no window and no sound, driven by the record's tape. Worlds
// are independent, so several replays may run side by side on threads.
#include <nlohmann/json.hpp>
#include <vector>

#include "common/Result.h"
#include "flow/RunRecord.h"

namespace Korvel::Tumbra {

struct ReplayOptions {
    // Frames a second of drawing; the run's ticks do not depend on it.
    double drawFps = 60;
};

struct Replayed {
    RunResult result;
    // Inputs of the record the replay never took: a replay that follows its record takes them all.
    int untaken = 0;
    // What differs from the record, or empty.
    std::string Differences(const RunRecord& record) const;
};

// Fails when the record is not of this build and content, or the scene cannot be built.
common::Result<Replayed> ReplayRun(const RunRecord& record, const ReplayOptions& options = {});

// The replays in the shape of a session's --report (runs, their scores, coins, rounds, continues;
// deaths, items, computer runners), with each run's recorded and replayed result.
nlohmann::json MakeReplayReport(const std::vector<RunRecord>& records, const std::vector<Replayed>& replays);

} // namespace Korvel::Tumbra
