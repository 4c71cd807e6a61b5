// Helper: the short score format and the time-span texts.
#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>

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
    char buf[64];
    auto res = std::to_chars(buf, buf + sizeof buf, v);
    return std::string(buf, res.ptr);
}

// One decimal, rounding half away from zero on the number's first fifteen significant digits, as the
// designers' number format does (so 1.25 shows 1.3 and 1.15 shows 1.2).
std::string FormatOneDecimal(double v) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.14e", v); // d.dddddddddddddde+XX
    std::string digits;
    digits += buf[0];
    digits.append(buf + 2, 14);
    int exponent = std::atoi(buf + 17);
    if (exponent < 0) {
        std::snprintf(buf, sizeof buf, "%.1f", v);
        return buf;
    }
    size_t keep = static_cast<size_t>(exponent) + 2; // integer digits and one decimal
    if (keep < digits.size()) {
        bool up = digits[keep] >= '5';
        digits.resize(keep);
        for (size_t i = keep; up && i-- > 0;) {
            if (digits[i] == '9') {
                digits[i] = '0';
            } else {
                ++digits[i];
                up = false;
            }
        }
        if (up) digits.insert(digits.begin(), '1');
    } else {
        digits.append(keep - digits.size(), '0');
    }
    return digits.substr(0, digits.size() - 1) + "." + digits.back();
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
        if (!head.empty() && head.back() == 'E') head.pop_back();
        double mantissa = std::strtod(head.c_str(), nullptr);
        // Beyond the last unit the number is shown in that unit.
        unit = std::min<size_t>(static_cast<size_t>(exponent / 3), std::size(CurrencyUnits) - 1);
        double scaled = std::fabs(mantissa * std::pow(10.0, exponent - 3 * static_cast<int>(unit)));
        shown = std::fmod(scaled, 1.0) != 0 ? FormatOneDecimal(scaled) : FormatShortest(scaled);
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
