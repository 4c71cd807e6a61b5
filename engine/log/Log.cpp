/*
 * Sends each log line to the live captures and to one spdlog logger. Info, Warning and Error meet
 * in Log::Write, which holds the mutex of the single LogState while it hands the line first to the
 * captures and then to the logger's sinks. That mutex also covers changes to the sink list, the
 * name and the capture list. Each capture has a mutex of its own for its lines, taken inside the
 * state's during a write and alone by its readers.
 */
#include "engine/log/Log.h"

#include <algorithm>
#include <atomic>
#include <spdlog/sinks/rotating_file_sink.h>
#include <spdlog/sinks/stdout_color_sinks.h>
#include <spdlog/spdlog.h>

namespace engine {
namespace {

spdlog::level::level_enum ToSpd(LogLevel level);

// The terminal's sink: the line as a person reads it, the markup for a log viewer's colours gone.
class ConsoleSink final : public spdlog::sinks::sink {
public:
    // Log::Write holds the state's mutex while this runs, so nothing called here may log or lock
    // that mutex again; ConsoleText works on its argument alone.
    void log(const spdlog::details::log_msg& msg) override {
        if (!should_log(msg.level)) return;
        const std::string text = Log::ConsoleText(std::string_view(msg.payload.data(), msg.payload.size()));
        spdlog::details::log_msg plain = msg;
        // The message only refers to its text, so the cleaned string has to outlive the call to
        // out_.
        plain.payload = text;
        out_.log(plain);
    }
    void flush() override { out_.flush(); }
    void set_pattern(const std::string& pattern) override { out_.set_pattern(pattern); }
    void set_formatter(std::unique_ptr<spdlog::formatter> formatter) override {
        out_.set_formatter(std::move(formatter));
    }

private:
    spdlog::sinks::stderr_color_sink_mt out_;
};

struct LogState {
    std::mutex mutex;
    std::shared_ptr<spdlog::logger> logger;
    // Kept here even while it is off the logger, so its level and pattern survive until it
    // returns.
    std::shared_ptr<spdlog::sinks::sink> console;
    std::vector<LogCapture*> captures;
    std::string name = "engine";
    bool consoleOn = true;

    LogState() {
        console = std::make_shared<ConsoleSink>();
        MakeLogger({console});
    }
    // The sinks come by value because SetName passes the list of the very logger that is replaced
    // here.
    void MakeLogger(std::vector<spdlog::sink_ptr> sinks) {
        logger = std::make_shared<spdlog::logger>(name, sinks.begin(), sinks.end());
        logger->set_pattern("[%H:%M:%S.%e] [%l] %v");
        logger->set_level(spdlog::level::info);
        logger->flush_on(spdlog::level::warn);
    }
};

// The one piece of engine state that is the process's rather than a world's (World.h): worlds side by
// side write to one console and one file.
LogState& State() {
    static LogState state;
    return state;
}

spdlog::level::level_enum ToSpd(LogLevel level) {
    switch (level) {
    case LogLevel::Warning:
        return spdlog::level::warn;
    case LogLevel::Error:
        return spdlog::level::err;
    default:
        return spdlog::level::info;
    }
}

} // namespace

void Log::Info(std::string_view text) {
    Write(LogLevel::Info, text);
}
void Log::Warning(std::string_view text) {
    Write(LogLevel::Warning, text);
}
void Log::Error(std::string_view text) {
    Write(LogLevel::Error, text);
}

void Log::Write(LogLevel level, std::string_view text) {
    auto& s = State();
    std::lock_guard lock(s.mutex);
    for (auto* capture : s.captures)
        capture->Push(level, text);
    // The text goes in as an argument, so braces in it are not read as a format.
    s.logger->log(ToSpd(level), "{}", text);
}

void Log::SetConsole(bool on) {
    auto& s = State();
    std::lock_guard lock(s.mutex);
    // Without this a second call with true would add the console twice and print its lines double.
    if (on == s.consoleOn) return;
    s.consoleOn = on;
    auto& sinks = s.logger->sinks();
    if (on) {
        sinks.push_back(s.console);
    } else {
        sinks.erase(std::remove(sinks.begin(), sinks.end(), s.console), sinks.end());
    }
}

void Log::SetConsoleLevel(LogLevel level) {
    auto& s = State();
    std::lock_guard lock(s.mutex);
    s.console->set_level(ToSpd(level));
}

// Drops each colour tag up to its closing bracket and copies the rest one character at a time. A
// tag that lacks the bracket stays as text. Leading blanks go too, and a line of nothing but tags
// and blanks comes out empty.
std::string Log::ConsoleText(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    size_t at = 0;
    while (at < text.size()) {
        const bool opens = text.compare(at, 7, "<color=") == 0;
        const bool closes = text.compare(at, 8, "</color>") == 0;
        const size_t end = opens || closes ? text.find('>', at) : std::string_view::npos;
        if (end == std::string_view::npos) {
            out += text[at++];
            continue;
        }
        at = end + 1;
    }
    // A tag at the start leaves the blanks that stood around it.
    const size_t first = out.find_first_not_of(' ');
    return first == std::string::npos ? std::string() : out.substr(first);
}

void Log::SetName(const std::string& name) {
    auto& s = State();
    std::lock_guard lock(s.mutex);
    if (name.empty() || name == s.name) return;
    s.name = name;
    // A logger's name is fixed when it is made, so a new one takes over the same sinks.
    s.MakeLogger(s.logger->sinks());
}

// The file takes the name in force at this moment, so SetName has to come first for the file to
// carry the program's name.
void Log::AddFileSink(const std::filesystem::path& folder) {
    auto& s = State();
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    std::string file;
    {
        std::lock_guard lock(s.mutex);
        file = s.name + ".log";
    }
    try {
        auto sink = std::make_shared<spdlog::sinks::rotating_file_sink_mt>((folder / file).string(),
                                                                           2 * 1024 * 1024, 3);
        std::lock_guard lock(s.mutex);
        s.logger->sinks().push_back(sink);
    } catch (const spdlog::spdlog_ex& e) {
        s.logger->warn("log file in {} could not be opened: {}", folder.string(), e.what());
    }
}

LogCapture::LogCapture() {
    auto& s = State();
    std::lock_guard lock(s.mutex);
    s.captures.push_back(this);
}

// Unlisting waits for a running Write, so no line can reach the object once its members go.
LogCapture::~LogCapture() {
    auto& s = State();
    std::lock_guard lock(s.mutex);
    s.captures.erase(std::remove(s.captures.begin(), s.captures.end(), this), s.captures.end());
}

void LogCapture::Push(LogLevel level, std::string_view text) {
    std::lock_guard lock(mutex_);
    lines_.push_back({level, std::string(text)});
}

std::vector<LogLine> LogCapture::Lines() const {
    std::lock_guard lock(mutex_);
    return lines_;
}

// Matches the level exactly: a search for warnings does not find errors.
bool LogCapture::Contains(std::string_view text, LogLevel level) const {
    std::lock_guard lock(mutex_);
    return std::any_of(lines_.begin(), lines_.end(), [&](const LogLine& l) {
        return l.level == level && l.text.find(text) != std::string::npos;
    });
}

bool LogCapture::Contains(std::string_view text) const {
    std::lock_guard lock(mutex_);
    return std::any_of(lines_.begin(), lines_.end(),
                       [&](const LogLine& l) { return l.text.find(text) != std::string::npos; });
}

void LogCapture::Clear() {
    std::lock_guard lock(mutex_);
    lines_.clear();
}

} // namespace engine
