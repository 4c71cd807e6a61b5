/*
 * Turns single values into log text, naming NaN and the infinities before the rest go to the
 * shortest-number conversion.
 */
#include "util/Fields.h"
#include "engine/math/NumberText.h"

#include <cmath>
#include <cstdio>

namespace Korvel {

std::string FieldText(bool v) {
    return v ? "True" : "False";
}

std::string FieldText(double v) {
    if (std::isnan(v)) return "NaN";
    if (std::isinf(v)) return v > 0 ? "Infinity" : "-Infinity";
    return engine::ShortestText(v);
}

std::string FieldText(const std::string& v) {
    return v;
}

std::string FieldText(const engine::Color& v) {
    char buf[96];
    // Channels show three decimals: 0.5 prints as 0.500.
    std::snprintf(buf, sizeof buf, "RGBA(%.3f, %.3f, %.3f, %.3f)", v.r, v.g, v.b, v.a);
    return buf;
}

} // namespace Korvel
