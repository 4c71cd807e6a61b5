/*
 * Turns the stored text of a score record into a score and a time, and back again. Both text
 * constructors read the time through TimeFrom, which falls back to the earliest time, so bad text
 * gives default values rather than an exception.
 */
#include "cloud/ScoreData.h"

#include <charconv>
#include <optional>

#include "cloud/CultureDateTime.h"
#include "engine/log/Log.h"

namespace Korvel {

namespace {

// The whole text must be one number: from_chars has to stop exactly at the end, so "12x", " 12"
// and "+12" give nothing, as does a value too large for T.
template <class T> std::optional<T> ParseInteger(const std::string& text) {
    T value = 0;
    const char* begin = text.data();
    const char* end = begin + text.size();
    auto result = std::from_chars(begin, end, value);
    if (begin == end || result.ec != std::errc() || result.ptr != end) return std::nullopt;
    return value;
}

DateTime TimeFrom(const std::string& millis) {
    auto value = ParseInteger<int64_t>(millis);
    // Beyond the year 9999 a time is not a time either.
    if (!value || *value < -62135596800000 || *value > 253402300799999) return CultureDateTime::Earliest();
    return Helper::ConvertFromUnixTimestamp(*value);
}

} // namespace

ScoreData::ScoreData(const std::string& text) : lastUpdateTime(CultureDateTime::Earliest()) {
    // Exactly one comma is accepted: "5" and "5,6,7" both return early with the initial values.
    const size_t comma = text.find(',');
    if (comma == std::string::npos || text.find(',', comma + 1) != std::string::npos) {
        engine::Log::Error("Not Collect Format");
        return;
    }
    auto parsed = ParseInteger<int32_t>(text.substr(0, comma));
    if (!parsed) engine::Log::Error("Not Collect Score Format");
    score = parsed.value_or(0);
    lastUpdateTime = TimeFrom(text.substr(comma + 1));
}

ScoreData::ScoreData(int32_t score, const std::string& millisecondText)
    : score(score), lastUpdateTime(TimeFrom(millisecondText)) {}

std::string ScoreData::ToString() const {
    return std::to_string(score) + "," + std::to_string(Helper::ConvertToUnixTimestamp(lastUpdateTime));
}

} // namespace Korvel
