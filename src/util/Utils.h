#pragma once
// The categorised log: a line tagged with its category, switched off globally or per category from
// the settings asset GlobalConfigData, written at the error, warning or info level of the engine log.
// Safe from any thread: a line follows the settings of the world current on its thread (a thread
// without one writes every line) and is one call to the engine log.
#include <exception>
#include <string>
#include <string_view>
#include <typeinfo>
#include <utility>
#include <vector>

#include "util/EnumTraits.h"
#include "util/Fields.h"

namespace Korvel {

class Utils {
public:
#define KORVEL_LOG_CATEGORY(X)                                                                               \
    X(HIDDEN, 0)                                                                                             \
    X(COMMON, 1)                                                                                             \
    X(WARNING, 2)                                                                                            \
    X(ERROR, 3)                                                                                              \
    X(EDITOR, 4)                                                                                             \
    X(INIT, 5)                                                                                               \
    X(ASYNC, 6)                                                                                              \
    X(NETWORK, 7)                                                                                            \
    X(TIMEOUT, 8)                                                                                            \
    X(GAME_FLOW_DATA, 9)                                                                                     \
    X(NETWORK_PREFAB, 10)                                                                                    \
    X(AUTH, 11)                                                                                              \
    X(OUTGAME, 12)                                                                                           \
    X(INGAME, 13)                                                                                            \
    X(CHEAT, 14)                                                                                             \
    X(RECONNECT, 15)                                                                                         \
    X(IAP, 16)                                                                                               \
    X(DRAW, 17)                                                                                              \
    X(UI_POPUP, 18)                                                                                          \
    X(UI_PANEL, 19)                                                                                          \
    X(SOUND, 20)                                                                                             \
    X(TEST, 21)                                                                                              \
    X(FIREBASE, 22)                                                                                          \
    X(CHECK, 100)
    KORVEL_MEMBER_ENUM(LogCategory, KORVEL_LOG_CATEGORY)

    // An empty view is an absent message: the tag alone is written.
    static void MakeLog(std::string_view message);
    static void MakeLog(LogCategory logCategory, std::string_view message);
    static void MakeLog(bool isIncludeCallstack, int callstackCnt);
    // The frame number and the call-stack options do not change the line.
    static void MakeLog(int beginFrame, LogCategory logCategory, std::string_view message,
                        bool isIncludeCallstack = false, int callstackCnt = 0);
    static void MakeAuthLog(std::string_view message);
    static void MakeBeforeAfterLog(LogCategory category, std::string_view message, std::string_view before,
                                   std::string_view after);
    // For an error that ended an asynchronous operation: cancellations and disposals are ordinary
    // (ASYNC), anything else is a warning.
    static void MakeAsyncCancelLog(std::string_view senderName, const std::exception& e);
    static void MakeAsyncCancelLog(std::string_view senderName, std::exception_ptr e);
    // A CHECK line listing the record's fields.
    template <FieldRecord R> static void MakeDataLog(const R& data) {
        MakeFieldsLog(Fields(data));
    }
    static void MakeFieldsLog(const std::vector<std::pair<std::string, std::string>>& fields);

    // A type as a log line names it: a lambda as "lambda in Korvel::Class::Function", any other type
    // without its parameter lists and template arguments ("std::function", "void (*)").
    static std::string ReadableTypeName(const std::type_info& type);

    // The text of a line, or nothing when the line is switched off (tests and the log itself).
    static bool BuildLine(LogCategory logCategory, std::string_view message, std::string& out);
};

} // namespace Korvel
