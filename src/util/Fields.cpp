/*
 * Gives single values their log text; the record and list templates build on these.
 */
#include "util/Fields.h"

#include <cmath>
#include <cstdio>

namespace Korvel {

std::string FieldText(bool v) {
    return v ? "True" : "False";
}

std::string FieldText(double v) {
    if (std::isnan(v)) return "NaN";
    if (std::isinf(v)) return v > 0 ? "Infinity" : "-Infinity";
    char buf[64];
    // Shortest digits that read back as the same double: 0.1 stays "0.1", but a float 0.1, widened
    // first, shows as 0.10000000149011612.
    auto res = std::to_chars(buf, buf + sizeof buf, v);
    return std::string(buf, res.ptr);
}

std::string FieldText(const std::string& v) {
    return v;
}

std::string FieldText(const engine::Color& v) {
    char buf[96];
    std::snprintf(buf, sizeof buf, "RGBA(%.3f, %.3f, %.3f, %.3f)", v.r, v.g, v.b, v.a);
    return buf;
}

} // namespace Korvel
