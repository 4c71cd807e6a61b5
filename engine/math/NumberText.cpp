#include "engine/math/NumberText.h"

#include <charconv>
#include <cstdio>
#include <cstdlib>

namespace engine {

#if defined(_LIBCPP_VERSION) && _LIBCPP_VERSION < 170000
// Without floating-point to_chars: the fewest significant digits that read back exactly, written as
// to_chars writes them when it can (a plain number, else the exponent form), by the C library.
std::string ShortestText(double value) {
    char buf[64];
    for (int digits = 1; digits <= 17; ++digits) {
        std::snprintf(buf, sizeof buf, "%.*g", digits, value);
        if (std::strtod(buf, nullptr) == value) break;
    }
    return buf;
}

bool ParseWholeFloat(std::string_view text, float& out) {
    if (text.empty() || text.front() == '+' || text.find_first_of(" \t\n\r\f\vxX") != std::string_view::npos)
        return false;
    const std::string copy(text);
    char* end = nullptr;
    const float value = std::strtof(copy.c_str(), &end);
    if (end != copy.c_str() + copy.size()) return false;
    out = value;
    return true;
}
#else
std::string ShortestText(double value) {
    char buf[64];
    const auto res = std::to_chars(buf, buf + sizeof buf, value);
    return std::string(buf, res.ptr);
}

bool ParseWholeFloat(std::string_view text, float& out) {
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
    return ec == std::errc() && end == text.data() + text.size();
}
#endif

} // namespace engine
