// Helper: the short score format and the time-span texts.
#include "engine/math/NumberText.h"
#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "engine/log/Log.h"
#include "util/Helper.h"

namespace Korvel {

namespace {

// "1.500000E+003": six decimals and an exponent of at least three digits.
std::string FormatE6(double number) {
    if (std::isnan(number)) return "NaN";
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.6E", number);
    std::string text(buf);
    size_t e = text.find('E');
    if (e == std::string::npos || e + 2 > text.size()) return text;
    std::string sign = text.substr(e + 1, 1);
    std::string digits = text.substr(e + 2);
    while (digits.size() < 3)
        digits.insert(digits.begin(), '0');
    return text.substr(0, e + 1) + sign + digits;
}

// The shortest text that reads back as the same number.
std::string FormatShortest(double v) {
    return engine::ShortestText(v);
}

// The mantissa's decimal digits ("1.100000" for 1.1E+005) moved `shift` places to the left of the
// point, shown whole when no fraction is left and otherwise with one decimal rounded half away from
// zero. Working on the digits keeps 110000 a whole 110: the binary product 1.1 * 100 is not.
std::string ShiftedMantissa(const std::string& mantissa, int shift) {
    std::string digits;
    for (char c : mantissa)
        if (c >= '0' && c <= '9') digits += c;
    size_t whole = static_cast<size_t>(shift) + 1;
    if (digits.size() < whole + 2) digits.append(whole + 2 - digits.size(), '0');
    std::string integer = digits.substr(0, whole);
    std::string fraction = digits.substr(whole);
    if (fraction.find_first_not_of('0') == std::string::npos) return integer;
    std::string rounded = integer + fraction[0];
    if (fraction[1] >= '5') {
        size_t i = rounded.size();
        while (i > 0 && rounded[i - 1] == '9')
            rounded[--i] = '0';
        if (i == 0) {
            rounded.insert(rounded.begin(), '1');
        } else {
            ++rounded[i - 1];
        }
    }
    return rounded.substr(0, rounded.size() - 1) + "." + rounded.back();
}

struct SpanParts {
    long long days, hours, minutes, seconds;
};

// Components truncated toward zero, as a time span reports them; the texts show their magnitudes.
SpanParts Split(std::chrono::milliseconds span) {
    long long ms = span.count();
    long long totalSeconds = ms / 1000;
    return {totalSeconds / 86400, (totalSeconds / 3600) % 24, (totalSeconds / 60) % 60, totalSeconds % 60};
}

std::string Format(const char* pattern, long long a, long long b = 0, long long c = 0, long long d = 0) {
    char buf[96];
    std::snprintf(buf, sizeof buf, pattern, std::llabs(a), std::llabs(b), std::llabs(c), std::llabs(d));
    return buf;
}

} // namespace

std::string Helper::GetScoreSymbol(double number) {
    if (number > -1 && number < 1) return "0";
    if (std::isinf(number)) return "Infinity";
    std::string text = FormatE6(number);
    size_t plus = text.find('+');
    if (plus == std::string::npos) return "0";
    std::string head = text.substr(0, plus);
    std::string tail = text.substr(plus + 1);
    int exponent = 0;
    auto parsed = std::from_chars(tail.data(), tail.data() + tail.size(), exponent);
    if (parsed.ec != std::errc() || parsed.ptr != tail.data() + tail.size()) {
        char value[64];
        std::snprintf(value, sizeof value, "%.17g", number);
        engine::Log::Warning(std::string("Failed - ToCurrentString(") + value + ") : partSplit[1] = " + tail);
        return "0";
    }
    std::string shown;
    size_t unit = 0;
    if (exponent < 3) {
        shown = FormatShortest(std::fabs(number));
    } else {
        // Beyond the last unit the number is shown in that unit.
        unit = std::min<size_t>(static_cast<size_t>(exponent / 3), std::size(CurrencyUnits) - 1);
        shown = ShiftedMantissa(head, exponent - 3 * static_cast<int>(unit));
    }
    return std::string(number < 0 ? "-" : "") + shown + std::string(CurrencyUnits[unit]);
}

std::string Helper::GetStringFromTimeSpan(std::chrono::milliseconds timeSpan) {
    SpanParts p = Split(timeSpan);
    if (p.days > 0) return Format("%02lldd %02lldh %02lldm %02llds", p.days, p.hours, p.minutes, p.seconds);
    if (p.hours > 0) return Format("%02lldh %02lldm %02llds", p.hours, p.minutes, p.seconds);
    if (p.minutes > 0) return Format("%02lldm %02llds", p.minutes, p.seconds);
    return Format("%02llds", p.seconds);
}

std::string Helper::GetColonFromTimeSpan(std::chrono::milliseconds timeSpan) {
    SpanParts p = Split(timeSpan);
    if (p.days > 0) return Format("%02lldd %02lld:%02lld:%02lld", p.days, p.hours, p.minutes, p.seconds);
    if (p.hours > 0) return Format("%02lld:%02lld:%02lld", p.hours, p.minutes, p.seconds);
    if (p.minutes > 0) return Format("%02lld:%02lld", p.minutes, p.seconds);
    return Format("%02lld", p.seconds);
}

std::string Helper::GetColonFromTimeSpanIgnoreSecond(std::chrono::milliseconds timeSpan) {
    SpanParts p = Split(timeSpan);
    if (p.days > 0) return Format("%02lldd %02lld:%02lld", p.days, p.hours, p.minutes);
    if (p.hours > 0) return Format("%02lld:%02lld", p.hours, p.minutes);
    if (p.minutes > 0) return Format("%02lld", p.minutes);
    return Format("%02llds", p.seconds);
}

} // namespace Korvel
