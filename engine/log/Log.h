#pragma once
// The engine log: information, warning and error lines on spdlog sinks (console, optional rotating
// file, and an in-memory capture that tests read). Safe from any thread; one call writes one line.
// The file and the captures keep every line as written; the console shows the lines of its level
// and above, without the colour markup meant for a log viewer (<color=#RRGGBB>...</color>).
// The log is process-wide, not a world's: the sinks are the process's own (one console, one file),
// and lines of every world go to them.
#include <filesystem>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

enum class LogLevel { Info, Warning, Error };

struct LogLine {
    LogLevel level;
    std::string text;
};

class Log {
public:
    static void Info(std::string_view text);
    static void Warning(std::string_view text);
    static void Error(std::string_view text);
    static void Write(LogLevel level, std::string_view text);

    // Console output on or off (tests keep it quiet unless asked).
    static void SetConsole(bool on);
    // The least level the console shows; information and up until a program chooses.
    static void SetConsoleLevel(LogLevel level);
    // The text as the console shows it: colour markup removed.
    static std::string ConsoleText(std::string_view text);
    // The program's name for its log (the logger's name and the file's: <name>.log); "engine" until
    // the program sets it at start-up.
    static void SetName(const std::string& name);
    // Adds a rotating file sink in the given folder ("<name>.log", 3 files of 2 MiB).
    static void AddFileSink(const std::filesystem::path& folder);
};

// Collects every line written while it lives; tests read what the code logged.
class LogCapture {
public:
    LogCapture();
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    std::vector<LogLine> Lines() const;
    // True when some line of the level contains the text.
    bool Contains(std::string_view text, LogLevel level) const;
    bool Contains(std::string_view text) const;
    void Clear();

private:
    friend class Log;
    void Push(LogLevel level, std::string_view text);
    mutable std::mutex mutex_;
    std::vector<LogLine> lines_;
};

} // namespace engine
