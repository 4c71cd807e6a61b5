/*
 * Turns log calls into tagged lines, filters them by the current world's settings and hands the
 * rest to the engine's log. The MakeLog overloads and the special forms end in the five-parameter
 * MakeLog, which lets BuildLine decide and compose, then writes at the level of the category.
 * Settings are looked up for each line, so a changed switch takes effect from the next one.
 * ReadableTypeName stands apart and touches neither settings nor log.
 */
#include "util/Utils.h"

#include <cxxabi.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>

#include "engine/log/Log.h"
#include "engine/task/Cancellation.h"
#include "util/GlobalConfigData.h"
#include "util/Helper.h"

namespace Korvel {

namespace {
const char* const kDefaultTagColor = "AAAADD";

// Clamping keeps a channel to two hex digits, which the fixed colour buffer of BuildLine relies
// on. 0.5 gives 127.5, rounded to 128 and printed as 80; 1.2 gives 306, held at 255.
int Channel(float v) {
    long c = std::lround(static_cast<double>(v) * 255.0);
    return static_cast<int>(c < 0 ? 0 : (c > 255 ? 255 : c));
}

engine::LogLevel LevelOf(Utils::LogCategory category) {
    switch (category) {
    case Utils::LogCategory::ERROR:
        return engine::LogLevel::Error;
    case Utils::LogCategory::WARNING:
        return engine::LogLevel::Warning;
    default:
        return engine::LogLevel::Info;
    }
}
// The text without its bracketed groups (parameter lists, template arguments), nested ones included.
std::string WithoutGroups(const std::string& text) {
    std::string out;
    int depth = 0;
    for (char c : text) {
        // An opening bracket counts before the copy and a closing one after it, so both are
        // dropped with their contents: "A<B(int)>::F" gives "A::F". A closing bracket with no open
        // group is kept, as in "operator->", and depth never goes negative.
        if (c == '(' || c == '<') ++depth;
        if (depth == 0) out += c;
        if ((c == ')' || c == '>') && depth > 0) --depth;
    }
    return out;
}

} // namespace

std::string Utils::ReadableTypeName(const std::type_info& type) {
    int status = 0;
    // __cxa_demangle returns a buffer from malloc, hence std::free as the deleter. If it fails,
    // the raw type name is used instead.
    std::unique_ptr<char, decltype(&std::free)> demangled(
        abi::__cxa_demangle(type.name(), nullptr, nullptr, &status), &std::free);
    const std::string full = status == 0 && demangled ? demangled.get() : type.name();
    // "A::F(int)::{lambda(bool)#1}::operator()(bool) const::{lambda()#1}" is a lambda in A::F.
    const size_t lambda = full.find("::{lambda");
    // A function pointer's type is all parameter lists: it stays as it is.
    if (lambda == std::string::npos)
        return full.find("(*)") != std::string::npos ? full : WithoutGroups(full);
    return "lambda in " + WithoutGroups(full.substr(0, lambda));
}

// False means the line is switched off and out is left as it was; true means out has been replaced
// by the finished line.
bool Utils::BuildLine(LogCategory logCategory, std::string_view message, std::string& out) {
    // Without the settings asset every line is written with the default tag.
    static const ConfigLog defaults;
    // Six hex digits and the terminator need seven bytes.
    char color[8];
    {
        GlobalConfigData* asset = GlobalConfigData::Instance();
        const ConfigLog& config = asset ? asset->ConfigLog() : defaults;
        if (!config.IsUseLogGlobal()) return false;
        if (config.IsUseLogCategoryList()) {
            // A category without an entry stays on. With duplicate entries, a single one switched
            // off is enough to drop the line, ERROR lines included.
            for (const auto& entry : config.LogCategoryList())
                if (entry.logCategory == logCategory && !entry.isUse) return false;
        }
        if (config.IsOnOverrideColor()) {
            engine::Color c = config.CategoryColor();
            std::snprintf(color, sizeof color, "%02X%02X%02X", Channel(c.r), Channel(c.g), Channel(c.b));
        } else {
            std::snprintf(color, sizeof color, "%s", kDefaultTagColor);
        }
    }
    out.clear();
    // HIDDEN lines carry the message alone, without tag or colour.
    if (logCategory != LogCategory::HIDDEN) {
        out += "<color=#";
        out += color;
        out += "> *[";
        out += Helper::EnumToString(logCategory);
        out += "]* </color>";
    }
    out.append(message.data() ? message : std::string_view());
    return true;
}

void Utils::MakeLog(int, LogCategory logCategory, std::string_view message, bool, int) {
    std::string line;
    if (BuildLine(logCategory, message, line)) engine::Log::Write(LevelOf(logCategory), line);
}

void Utils::MakeLog(std::string_view message) {
    MakeLog(0, LogCategory::COMMON, message);
}
void Utils::MakeLog(LogCategory logCategory, std::string_view message) {
    MakeLog(0, logCategory, message);
}
void Utils::MakeLog(bool isIncludeCallstack, int callstackCnt) {
    MakeLog(0, LogCategory::COMMON, {}, isIncludeCallstack, callstackCnt);
}
void Utils::MakeAuthLog(std::string_view message) {
    MakeLog(0, LogCategory::AUTH, message);
}

// "Gold" with 10 and 20 gives "Gold before : 10 / after : 20".
void Utils::MakeBeforeAfterLog(LogCategory category, std::string_view message, std::string_view before,
                               std::string_view after) {
    std::string text(message);
    text += " before : ";
    text += before;
    text += " / after : ";
    text += after;
    MakeLog(0, category, text);
}

void Utils::MakeAsyncCancelLog(std::string_view senderName, const std::exception& e) {
    // The casts also match types derived from these two. Both outcomes are logged under ASYNC,
    // which LevelOf maps to Info, while other exceptions go out at Warning level.
    if (dynamic_cast<const engine::OperationCanceled*>(&e)) {
        MakeLog(LogCategory::ASYNC, "Canceled " + std::string(senderName) + e.what());
    } else if (dynamic_cast<const engine::ObjectDisposed*>(&e)) {
        MakeLog(LogCategory::ASYNC, "Disposed " + std::string(senderName) + e.what());
    } else {
        MakeLog(LogCategory::WARNING, e.what());
    }
}

void Utils::MakeAsyncCancelLog(std::string_view senderName, std::exception_ptr e) {
    // std::rethrow_exception must not be given a null pointer.
    if (!e) return;
    try {
        // Rethrowing is how the held exception's type is recovered; the catch-all below keeps a
        // non-standard one from escaping to the caller.
        std::rethrow_exception(e);
    } catch (const std::exception& ex) {
        MakeAsyncCancelLog(senderName, ex);
    } catch (...) {
        MakeLog(LogCategory::WARNING, "An asynchronous operation of " + std::string(senderName) +
                                          " ended with an error that is not a standard exception");
    }
}

// All fields go into one log entry, so the CHECK switch keeps or drops them together; an empty
// list still logs the heading.
void Utils::MakeFieldsLog(const std::vector<std::pair<std::string, std::string>>& fields) {
    std::string text = " - TData - \n";
    for (const auto& [name, value] : fields) {
        text += name;
        text += " : ";
        text += value;
        text += '\n';
    }
    MakeLog(LogCategory::CHECK, text);
}

} // namespace Korvel
