#pragma once
// One analytics parameter: a name with a text, a 64-bit integer or a double value.
#include <cstdint>
#include <optional>
#include <string>

namespace Korvel {

class EventParam {
public:
    // A text parameter may go out without a value (nobody signed in for "uid").
    EventParam(std::string key, std::optional<std::string> value)
        : key(std::move(key)), valueString(std::move(value)), isString(true) {}
    EventParam(std::string key, const char* value)
        : EventParam(std::move(key), std::optional<std::string>(value)) {}
    EventParam(std::string key, int64_t value) : key(std::move(key)), valueLong(value), isLong(true) {}
    EventParam(std::string key, int value) : EventParam(std::move(key), static_cast<int64_t>(value)) {}
    EventParam(std::string key, double value) : key(std::move(key)), valueDouble(value), isDouble(true) {}

    const std::string& Key() const { return key; }
    const std::optional<std::string>& ValueString() const { return valueString; }
    int64_t ValueLong() const { return valueLong; }
    double ValueDouble() const { return valueDouble; }
    bool IsString() const { return isString; }
    bool IsLong() const { return isLong; }
    bool IsDouble() const { return isDouble; }

private:
    std::string key;
    std::optional<std::string> valueString;
    int64_t valueLong = 0;
    double valueDouble = 0;
    bool isString = false, isLong = false, isDouble = false;
};

} // namespace Korvel
