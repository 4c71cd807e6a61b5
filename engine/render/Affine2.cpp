/*
 * Holds the map operations that need roots, trigonometry or a division; TRS multiplies right to
 * left, so a point is scaled first, then turned, then moved.
 */
#include "engine/render/Affine2.h"

#include <cmath>

namespace engine {

float Affine2::MaxScale() const {
    return std::max(std::sqrt(a * a + b * b), std::sqrt(c * c + d * d));
}

Affine2 Affine2::Inverse() const {
    float det = Determinant();
    // A map that flattens the plane has no inverse, so the result sends every point to the origin.
    if (std::fabs(det) < 1e-12f) return {0, 0, 0, 0, 0, 0};
    float inv = 1.0f / det;
    Affine2 r{d * inv, -b * inv, -c * inv, a * inv, 0, 0};
    // Undoing p -> L*p + t needs the offset -(inverse L)*t.
    Vec2 t = r.ApplyVector({tx, ty});
    r.tx = -t.x;
    r.ty = -t.y;
    return r;
}

Affine2 Affine2::Rotate(float degrees) {
    float rad = degrees * Mathf::Deg2Rad;
    float cs = std::cos(rad), sn = std::sin(rad);
    return {cs, sn, -sn, cs, 0, 0};
}

Affine2 Affine2::TRS(Vec2 t, float degrees, Vec2 s) {
    return Translate(t) * Rotate(degrees) * Scale(s);
}

} // namespace engine
