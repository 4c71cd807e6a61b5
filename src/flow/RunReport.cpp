/*
 * Turns a session's figures, the run recorder's counts and the log's error lines into one JSON
 * object and writes it to disk. ErrorLines filters the log, MakeReport takes that list with the
 * figures and the recorder, and WriteReport saves the result. The recorder may be null: the report
 * then keeps the same top-level keys with zeros and empty lists, so a reader need not test for
 * them.
 */
#include "flow/RunReport.h"

#include <algorithm>
#include <cmath>
#include <fstream>

#include "engine/log/Log.h"
#include "flow/RunRecorder.h"

namespace Korvel::Tumbra {

namespace {

// Nearest-rank percentile, 0 for no samples. The vector is taken by value, so sorting leaves the
// caller's frames in their order. With ten samples, p 0.5 gives ceil(5) - 1 = 4, the fifth
// smallest, and p 1.0 gives index 9, the largest.
double Percentile(std::vector<float> sorted, double p) {
    if (sorted.empty()) return 0;
    std::sort(sorted.begin(), sorted.end());
    const size_t index = static_cast<size_t>(std::ceil(p * static_cast<double>(sorted.size()))) - 1;
    return sorted[std::min(index, sorted.size() - 1)];
}

} // namespace

std::vector<std::string> ErrorLines(const std::vector<engine::LogLine>& lines) {
    std::vector<std::string> out;
    for (const auto& line : lines) {
        if (line.level == engine::LogLevel::Error) out.push_back(line.text);
    }
    return out;
}

nlohmann::json MakeReport(const SessionFigures& session, const RunRecorder* recorder,
                          const std::vector<std::string>& logErrors) {
    nlohmann::json j;
    j["frames"] = session.frames;
    j["sim_seconds"] = session.simSeconds;
    j["wall_seconds"] = session.wallSeconds;
    // A negative startup time means it was not measured and is written as null, so it cannot be
    // mistaken for a very fast start.
    j["startup_ms"] = session.startupMs >= 0 ? nlohmann::json(session.startupMs) : nlohmann::json();
    j["backend"] = session.backend;
    j["uid"] = session.uid;
    nlohmann::json runs = nlohmann::json::array();
    int rounds = 0, score = 0;
    if (recorder) {
        for (const auto& run : recorder->Runs()) {
            runs.push_back({{"score", run.score},
                            {"coins", run.coins},
                            {"rounds", run.rounds},
                            {"continues", run.continues},
                            {"ended", run.ended}});
            // Rounds add up over the runs while score keeps the highest single run: runs scoring
            // 30 and 50 in 2 and 3 rounds report score 50 and rounds 5.
            rounds += run.rounds;
            score = std::max(score, run.score);
        }
    }
    j["runs"] = runs.size();
    j["run_list"] = runs;
    j["rounds"] = rounds;
    j["max_round"] = recorder ? recorder->MaxRound() : 0;
    j["score"] = score;
    j["best_score"] = recorder ? recorder->BestScore() : 0;
    j["deaths"] = recorder ? recorder->Deaths() : 0;
    j["continues"] = recorder ? recorder->Continues() : 0;
    j["coins"] = recorder ? recorder->Coins() : 0;
    nlohmann::json items = nlohmann::json::object();
    // These kinds start at zero so their keys are present even when none was picked up; the
    // recorder's counts then overwrite them or add further kinds.
    for (const char* kind : {"Gigantism", "Bridge", "FeverTime"})
        items[kind] = 0;
    if (recorder)
        for (const auto& [kind, count] : recorder->Items())
            items[kind] = count;
    j["items"] = items;
    j["ai_spawned"] = recorder ? recorder->AISpawned() : 0;
    j["ai_max_alive"] = recorder ? recorder->AIMaxAlive() : 0;
    j["ai_jumps"] = recorder ? recorder->AIJumps() : 0;
    j["events"] = recorder ? nlohmann::json(recorder->Events()) : nlohmann::json::object();
    // Samples are in seconds, hence the factor 1000; the maximum is the percentile at 1.0.
    j["frame_ms"] = {{"p50", Percentile(session.frameSeconds, 0.50) * 1000},
                     {"p95", Percentile(session.frameSeconds, 0.95) * 1000},
                     {"p99", Percentile(session.frameSeconds, 0.99) * 1000},
                     {"max", Percentile(session.frameSeconds, 1.0) * 1000}};
    j["log_errors"] = logErrors;
    return j;
}

bool WriteReport(const std::filesystem::path& file, const nlohmann::json& report, std::string& error) {
    std::ofstream out(file);
    if (!out) {
        error = "cannot write the report " + file.string();
        return false;
    }
    out << report.dump(2) << "\n";
    if (!out) {
        error = "cannot write the report " + file.string();
        return false;
    }
    return true;
}

} // namespace Korvel::Tumbra
