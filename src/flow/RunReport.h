#pragma once
// The JSON report of a session (--report FILE): what the game did, from the run recorder, and what
// the frames cost. Everything but the wall-clock fields (wall_seconds, frame_ms, startup_ms) and the
// session's back end and user (backend, uid) is the same for the same seed and flags.
#include <filesystem>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace engine {
struct LogLine;
}

namespace Korvel::Tumbra {

class RunRecorder;

struct SessionFigures {
    long frames = 0;
    double simSeconds = 0;
    double wallSeconds = 0;
    std::vector<float> frameSeconds; // the simulation's own cost of each frame
    // Wall milliseconds from the process's start to the title popup; negative: it never opened.
    double startupMs = -1;
    std::string backend; // base URL
    std::string uid;     // the signed-in user; empty when nobody is
};

// The error lines of the log (the game's traces of its bulk operations are information, not errors).
std::vector<std::string> ErrorLines(const std::vector<engine::LogLine>& lines);

nlohmann::json MakeReport(const SessionFigures& session, const RunRecorder* recorder,
                          const std::vector<std::string>& logErrors);

// False with a message when the file cannot be written.
bool WriteReport(const std::filesystem::path& file, const nlohmann::json& report, std::string& error);

} // namespace Korvel::Tumbra
