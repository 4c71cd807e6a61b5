#pragma once
// WCAG 2 contrast between two opaque colours, for tests that check what text is drawn on.
#include <algorithm>
#include <cmath>

#include "engine/math/Vector.h"

namespace test_support {

inline float Luminance(engine::Color c) {
    auto lin = [](float v) { return v <= 0.04045f ? v / 12.92f : std::pow((v + 0.055f) / 1.055f, 2.4f); };
    return 0.2126f * lin(c.r) + 0.7152f * lin(c.g) + 0.0722f * lin(c.b);
}

inline float Contrast(engine::Color a, engine::Color b) {
    float la = Luminance(a), lb = Luminance(b);
    return (std::max(la, lb) + 0.05f) / (std::min(la, lb) + 0.05f);
}

// fg drawn over an opaque bg with fg's opacity, blended as the renderer blends.
inline engine::Color Over(engine::Color fg, engine::Color bg) {
    auto mix = [&](float f, float b) { return f * fg.a + b * (1 - fg.a); };
    return {mix(fg.r, bg.r), mix(fg.g, bg.g), mix(fg.b, bg.b), 1};
}

} // namespace test_support
