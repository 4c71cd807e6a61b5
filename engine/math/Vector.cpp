/*
 * Parses hex colour text into float channels.
 */
#include "engine/math/Vector.h"

#include <cstring>

#include "common/Hex.h"

namespace engine {

Color Color::FromHex(const char* hex) {
    if (!hex) return Magenta();
    if (*hex == '#') ++hex;
    size_t n = std::strlen(hex);
    if (n != 6 && n != 8) return Magenta();
    float ch[4] = {1, 1, 1, 1};
    for (size_t i = 0; i < n / 2; ++i) {
        int hi = common::HexDigit(hex[2 * i]), lo = common::HexDigit(hex[2 * i + 1]);
        if (hi < 0 || lo < 0) return Magenta();
        // Two digits make one byte, scaled to 0..1: "#FF8000" gives 1, 128/255 (about 0.502) and
        // 0, with alpha left at 1.
        ch[i] = static_cast<float>(hi * 16 + lo) / 255.0f;
    }
    return {ch[0], ch[1], ch[2], ch[3]};
}

} // namespace engine
