#pragma once
// Arithmetic on 0xAARRGGBB pixels with premultiplied alpha, two channels at a time in one 32-bit word
// (red with blue, alpha with green), so a row of pixels needs no division and no branch and the
// compiler turns whole-row loops into vector code. The drawn surface is opaque: drawing over it keeps
// it opaque.
#include <bit>
#include <cstdint>

namespace engine::pixel {

// round(x / 255) for every x up to 255 * 255.
constexpr uint32_t Div255(uint32_t x) {
    return ((x + 128) * 257) >> 16;
}

// Every channel times k / 255, rounded (k up to 255).
constexpr uint32_t Scale(uint32_t p, uint32_t k) {
    uint32_t rb = (p & 0x00FF00FFu) * k + 0x00800080u;
    uint32_t ag = ((p >> 8) & 0x00FF00FFu) * k + 0x00800080u;
    rb = ((rb + ((rb >> 8) & 0x00FF00FFu)) >> 8) & 0x00FF00FFu;
    ag = (ag + ((ag >> 8) & 0x00FF00FFu)) & 0xFF00FF00u;
    return rb | ag;
}

// Each channel of p times the same channel of k, over 255, rounded.
constexpr uint32_t Modulate(uint32_t p, uint32_t k) {
    uint32_t out = 0;
    for (int shift = 0; shift < 32; shift += 8)
        out |= Div255(((p >> shift) & 0xFFu) * ((k >> shift) & 0xFFu)) << shift;
    return out;
}

// src drawn over dst. src's colour channels never exceed its alpha, so no channel overflows.
constexpr uint32_t Over(uint32_t src, uint32_t dst) {
    return src + Scale(dst, 255 - (src >> 24));
}

// The rows below work channel by channel on the bytes of the pixels (blue first: every platform
// we build for is little-endian) in 16 bits, the form the compiler turns into vector code best; the
// rounded division by 255 is then a high-half multiply, (t * 257) >> 16.
static_assert(std::endian::native == std::endian::little);

// a * b / 255, rounded, for bytes.
inline uint8_t MulBytes(uint32_t a, uint32_t b) {
    const auto t = static_cast<uint16_t>(a * b + 128);
    return static_cast<uint8_t>((uint32_t{t} * 257) >> 16);
}

// One colour drawn over a row of pixels.
inline void BlendRow(uint32_t* row, int count, uint32_t src) {
    const uint32_t keep = 255 - (src >> 24);
    const auto s0 = static_cast<uint8_t>(src), s1 = static_cast<uint8_t>(src >> 8),
               s2 = static_cast<uint8_t>(src >> 16), s3 = static_cast<uint8_t>(src >> 24);
    auto* p = reinterpret_cast<uint8_t*>(row);
    for (int x = 0; x < count; ++x, p += 4) {
        p[0] = static_cast<uint8_t>(s0 + MulBytes(p[0], keep));
        p[1] = static_cast<uint8_t>(s1 + MulBytes(p[1], keep));
        p[2] = static_cast<uint8_t>(s2 + MulBytes(p[2], keep));
        p[3] = static_cast<uint8_t>(s3 + MulBytes(p[3], keep));
    }
}

// A row of a picture, each pixel times the tint, drawn over a row of pixels.
inline void BlendTintedRow(uint32_t* row, const uint32_t* picture, int count, uint32_t tint) {
    const auto t0 = static_cast<uint8_t>(tint), t1 = static_cast<uint8_t>(tint >> 8),
               t2 = static_cast<uint8_t>(tint >> 16), t3 = static_cast<uint8_t>(tint >> 24);
    auto* p = reinterpret_cast<uint8_t*>(row);
    const auto* q = reinterpret_cast<const uint8_t*>(picture);
    for (int x = 0; x < count; ++x, p += 4, q += 4) {
        const uint8_t alpha = MulBytes(q[3], t3);
        const uint32_t keep = 255 - alpha;
        p[0] = static_cast<uint8_t>(MulBytes(q[0], t0) + MulBytes(p[0], keep));
        p[1] = static_cast<uint8_t>(MulBytes(q[1], t1) + MulBytes(p[1], keep));
        p[2] = static_cast<uint8_t>(MulBytes(q[2], t2) + MulBytes(p[2], keep));
        p[3] = static_cast<uint8_t>(alpha + MulBytes(p[3], keep));
    }
}

// The blend of a and b with b's weight w of 256, rounded.
constexpr uint32_t Lerp(uint32_t a, uint32_t b, uint32_t w) {
    const uint32_t v = 256 - w;
    uint32_t rb = (a & 0x00FF00FFu) * v + (b & 0x00FF00FFu) * w + 0x00800080u;
    uint32_t ag = ((a >> 8) & 0x00FF00FFu) * v + ((b >> 8) & 0x00FF00FFu) * w + 0x00800080u;
    return ((rb >> 8) & 0x00FF00FFu) | (ag & 0xFF00FF00u);
}

// A straight (not premultiplied) colour of 0..255 channels as a premultiplied pixel.
constexpr uint32_t Premultiply(uint32_t r, uint32_t g, uint32_t b, uint32_t a) {
    return (a << 24) | (Div255(r * a) << 16) | (Div255(g * a) << 8) | Div255(b * a);
}

} // namespace engine::pixel
