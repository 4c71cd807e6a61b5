/*
 * Turns the raw JSON text of a posted batch into typed events, or into a refusal naming the first
 * field found wrong. ParseAnalyticsBatch checks the envelope and hands the array elements to
 * CheckEvent, which passes parameter values on to CheckParamValue. The two helpers report trouble
 * as text, empty meaning success, and the caller puts its own part of the path in front. One bad
 * event refuses the whole batch, so a caller gets a complete batch or none.
 */
#include "backend/analytics/AnalyticsBatch.h"

#include "backend/Refusal.h"

#include <array>
#include <limits>
#include <optional>

namespace tumbra::backend {

namespace {

using nlohmann::json;

bool IsAsciiLetter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

// The parser stores whole numbers without a minus sign as unsigned, and is_number_integer is true
// for those too, so the unsigned case has to come first. It makes 9223372036854775808 yield
// nullopt instead of wrapping to a negative number. 1.0 is a floating-point value and yields
// nullopt as well.
std::optional<std::int64_t> AsInt64(const json& value) {
    if (value.is_number_unsigned()) {
        const auto u = value.get<std::uint64_t>();
        if (u > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) return std::nullopt;
        return static_cast<std::int64_t>(u);
    }
    if (value.is_number_integer()) return value.get<std::int64_t>();
    return std::nullopt;
}

// Counts the bytes that do not continue a UTF-8 sequence, which gives code points: "é" is 0xC3
// 0xA9, only the first byte counts, and the length is 1.
std::size_t Utf8Length(std::string_view text) {
    std::size_t count = 0;
    for (unsigned char c : text)
        count += (c & 0xc0) != 0x80;
    return count;
}

// Returns an error message, or an empty text when the value is a well-formed typed parameter.
std::string CheckParamValue(const json& value, json& clean) {
    if (!value.is_object() || value.size() != 1) {
        return "must be an object with exactly one of \"string\", \"long\" or \"double\"";
    }
    const auto entry = value.begin();
    const std::string& type = entry.key();
    const json& inner = entry.value();
    if (type == "string") {
        if (!inner.is_string()) return "\"string\" must hold a text";
        if (Utf8Length(inner.get_ref<const std::string&>()) > kMaxAnalyticsStringLength) {
            return "texts are limited to " + std::to_string(kMaxAnalyticsStringLength) + " characters";
        }
    } else if (type == "long") {
        const auto number = AsInt64(inner);
        if (!number) return "\"long\" must hold a 64-bit whole number";
        clean = {{"long", *number}};
        return {};
    } else if (type == "double") {
        if (!inner.is_number()) return "\"double\" must hold a number";
        // A whole number is accepted here and converted, so {"double": 1} is kept as 1.0.
        clean = {{"double", inner.get<double>()}};
        return {};
    } else {
        return "unknown type \"" + type.substr(0, 40) + "\"; use \"string\", \"long\" or \"double\"";
    }
    clean = {{type, inner}};
    return {};
}

// The returned text starts with ":" or "." so that the caller can append it directly to
// "events[0]". On an error `out` may be partly filled and must be dropped.
std::string CheckEvent(const json& event, AnalyticsEvent& out) {
    if (!event.is_object()) return ": must be an object";
    const auto name = event.find("name");
    if (name == event.end() || !name->is_string() ||
        !IsValidAnalyticsName(name->get_ref<const std::string&>())) {
        return ".name: must be 1-40 letters, digits or underscores, starting with a letter";
    }
    out.name = name->get<std::string>();
    const auto time = event.find("timeMillis");
    const auto timeMillis = time == event.end() ? std::nullopt : AsInt64(*time);
    if (!timeMillis || *timeMillis < 0)
        return ".timeMillis: must be Unix milliseconds (a whole number, not negative)";
    out.timeMillis = *timeMillis;
    const auto params = event.find("params");
    // Absent and null params both leave `out.params` at its default, an empty object.
    if (params == event.end() || params->is_null()) return {};
    if (!params->is_object()) return ".params: must be an object";
    if (params->size() > kMaxAnalyticsParams) {
        return ".params: at most " + std::to_string(kMaxAnalyticsParams) + " parameters per event";
    }
    for (const auto& [key, value] : params->items()) {
        if (!IsValidAnalyticsName(key)) {
            return ".params: the name \"" + key.substr(0, 60) +
                   "\" must be 1-40 letters, digits or underscores, starting with a letter";
        }
        json clean;
        if (std::string error = CheckParamValue(value, clean); !error.empty()) {
            return ".params." + key + ": " + error;
        }
        out.params[key] = std::move(clean);
    }
    return {};
}

} // namespace

bool IsValidAnalyticsName(std::string_view name) {
    // The length is in bytes, which equals characters for the ASCII-only names that pass. The
    // empty test must precede front(), which is undefined on an empty view.
    if (name.empty() || name.size() > kMaxAnalyticsNameLength || !IsAsciiLetter(name.front())) return false;
    for (char c : name) {
        if (!IsAsciiLetter(c) && !(c >= '0' && c <= '9') && c != '_') return false;
    }
    // The hosted service keeps these prefixes for its own events.
    static constexpr std::array<std::string_view, 3> kReserved = {"firebase_", "google_", "ga_"};
    for (auto prefix : kReserved) {
        // substr stops at the end of a short name, so "ga" passes while "ga_x" is refused. Case
        // matters: "GA_x" passes.
        if (name.substr(0, prefix.size()) == prefix) return false;
    }
    return true;
}

common::Result<AnalyticsBatch> ParseAnalyticsBatch(const std::string& body) {
    const json root = json::parse(body, nullptr, false);
    if (root.is_discarded()) return BadRequest("the body is not valid JSON");
    if (!root.is_object()) return BadRequest("the body must be a JSON object");

    AnalyticsBatch batch;
    const auto id = root.find("appInstanceId");
    // The type test has to come before get_ref, which throws on a value of another type. This
    // limit counts bytes, while parameter texts are measured in code points.
    if (id == root.end() || !id->is_string() || id->get_ref<const std::string&>().empty() ||
        id->get_ref<const std::string&>().size() > kMaxAppInstanceIdLength) {
        return BadRequest("appInstanceId: must be a text of 1 to " + std::to_string(kMaxAppInstanceIdLength) +
                          " bytes");
    }
    // Read as signed char, the bytes of non-ASCII UTF-8 text would be negative and fall below
    // 0x20; unsigned lets them through.
    for (unsigned char c : id->get_ref<const std::string&>()) {
        if (c < 0x20 || c == 0x7f) return BadRequest("appInstanceId: must not hold control characters");
    }
    batch.appInstanceId = id->get<std::string>();

    const auto events = root.find("events");
    if (events == root.end() || !events->is_array() || events->empty() ||
        events->size() > kMaxAnalyticsEvents) {
        return BadRequest("events: must be an array of 1 to " + std::to_string(kMaxAnalyticsEvents) +
                          " events");
    }
    batch.events.reserve(events->size());
    for (std::size_t i = 0; i < events->size(); ++i) {
        AnalyticsEvent event;
        if (std::string error = CheckEvent((*events)[i], event); !error.empty()) {
            return BadRequest("events[" + std::to_string(i) + "]" + error);
        }
        batch.events.push_back(std::move(event));
    }
    return batch;
}

} // namespace tumbra::backend
