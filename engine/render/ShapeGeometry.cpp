/*
 * Turns rectangles, rounded rectangles, ellipses and radial sweeps into point lists that replace
 * whatever the caller's vector held. Corners and ellipses are cut by angle, with the number of
 * cuts taken from their size in pixels. An inset outline takes its count from the outer outline
 * instead, so the two can be joined point by point.
 */
#include "engine/render/ShapeGeometry.h"

#include <cmath>

namespace engine::ShapeGeometry {

// The count grows with the square root of the radius: 10 pixels give 3.16 * 1.6 = 5.06, so 6 cuts.
// A negative radius counts as 0 and gets the minimum of 2.
int QuarterSegments(float radiusPixels) {
    int n = static_cast<int>(std::ceil(std::sqrt(std::max(radiusPixels, 0.0f)) * 1.6f));
    return std::clamp(n, 2, 16);
}

void Rectangle(std::vector<Vec2>& out, const Rect& r) {
    out.clear();
    out.push_back({r.x, r.y});
    out.push_back({r.x + r.width, r.y});
    out.push_back({r.x + r.width, r.y + r.height});
    out.push_back({r.x, r.y + r.height});
}

namespace {
// Emits seg + 1 points per corner, both arc ends included, so the straight sides are the gaps
// between one arc and the next. At radius 0 a corner repeats one point, which keeps the total at 4
// * (seg + 1). seg must not be 0, because it divides.
void Corners(std::vector<Vec2>& out, const Rect& r, float radius, int seg) {
    out.clear();
    float rad = std::min(radius, 0.5f * std::min(std::fabs(r.width), std::fabs(r.height)));
    rad = std::max(rad, 0.0f);
    // Corner centres, counter-clockwise from bottom-right, each with the angle its arc starts at.
    const Vec2 centres[4] = {{r.x + r.width - rad, r.y + rad},
                             {r.x + r.width - rad, r.y + r.height - rad},
                             {r.x + rad, r.y + r.height - rad},
                             {r.x + rad, r.y + rad}};
    const float start[4] = {-90, 0, 90, 180};
    for (int c = 0; c < 4; ++c)
        for (int i = 0; i <= seg; ++i) {
            float a = (start[c] + 90.0f * static_cast<float>(i) / static_cast<float>(seg)) * Mathf::Deg2Rad;
            out.push_back({centres[c].x + std::cos(a) * rad, centres[c].y + std::sin(a) * rad});
        }
}
} // namespace

void RoundedRectangle(std::vector<Vec2>& out, const Rect& r, float radius, float ppu) {
    if (radius <= 0) return Rectangle(out, r);
    Corners(out, r, radius, QuarterSegments(radius * ppu));
}

void RoundedRectangleInset(std::vector<Vec2>& out, const Rect& r, float radius, float width, float ppu,
                           int matchCount) {
    Rect in{r.x + width, r.y + width, std::max(r.width - 2 * width, 0.0f),
            std::max(r.height - 2 * width, 0.0f)};
    if (matchCount == 4) return Rectangle(out, in);
    // Reverses the 4 * (seg + 1) count of the rounded outline: 28 outer points are 7 per corner,
    // so 6 cuts.
    int seg = matchCount / 4 - 1;
    (void)ppu;
    Corners(out, in, std::max(radius - width, 0.0f), std::max(seg, 1));
}

void Ellipse(std::vector<Vec2>& out, const Rect& r, float ppu) {
    out.clear();
    float rx = r.width * 0.5f, ry = r.height * 0.5f;
    int n = 4 * QuarterSegments(std::max(std::fabs(rx), std::fabs(ry)) * ppu);
    Vec2 c{r.x + rx, r.y + ry};
    for (int i = 0; i < n; ++i) {
        float a = 2.0f * Mathf::PI * static_cast<float>(i) / static_cast<float>(n);
        out.push_back({c.x + std::cos(a) * rx, c.y + std::sin(a) * ry});
    }
}

void RadialSweep(std::vector<Vec2>& out, const Rect& r, float fraction, bool clockwise, bool onEllipse) {
    out.clear();
    fraction = Mathf::Clamp01(fraction);
    Vec2 c{r.x + r.width * 0.5f, r.y + r.height * 0.5f};
    out.push_back(c);
    if (fraction <= 0) return;
    float hw = r.width * 0.5f, hh = r.height * 0.5f;
    // A ray from the centre at angle a (0 = up) meets the rectangle's edge here.
    auto edge = [&](float a) {
        float dx = std::sin(a), dy = std::cos(a);
        if (onEllipse) return Vec2{c.x + dx * hw, c.y + dy * hh};
        // A ray almost parallel to a pair of sides gets a huge distance to them, which avoids
        // dividing by zero and lets the other pair win the minimum.
        float tx = std::fabs(dx) > 1e-6f ? hw / std::fabs(dx) : 1e30f;
        float ty = std::fabs(dy) > 1e-6f ? hh / std::fabs(dy) : 1e30f;
        float t = std::min(tx, ty);
        return Vec2{c.x + dx * t, c.y + dy * t};
    };
    // A quarter turn takes 24 steps, whatever the size of the rectangle.
    int steps = std::max(2, static_cast<int>(std::ceil(fraction * 96)));
    float sweep = fraction * 2.0f * Mathf::PI * (clockwise ? 1.0f : -1.0f);
    // Fan order must stay counter-clockwise for one winding; a clockwise sweep is walked backwards.
    std::vector<Vec2> arc;
    for (int i = 0; i <= steps; ++i)
        arc.push_back(edge(sweep * static_cast<float>(i) / static_cast<float>(steps)));
    // Corners the sweep passes are added so the filled part keeps square corners.
    std::vector<std::pair<float, Vec2>> pts;
    for (int i = 0; i <= steps; ++i)
        pts.push_back({sweep * static_cast<float>(i) / static_cast<float>(steps), arc[i]});
    const Vec2 corners[4] = {{hw, hh}, {hw, -hh}, {-hw, -hh}, {-hw, hh}};
    for (const Vec2& k : onEllipse ? std::vector<Vec2>{} : std::vector<Vec2>(corners, corners + 4)) {
        float a = std::atan2(k.x, k.y); // 0 = up, clockwise positive
        if (clockwise) {
            // Corners on the left come out negative and are moved into the range of the sweep: a
            // square's bottom-left goes from -135 to 225 degrees. A corner exactly at the end is
            // left out, as the last sample already lies there.
            if (a < 0) a += 2 * Mathf::PI;
            if (a < sweep) pts.push_back({a, {c.x + k.x, c.y + k.y}});
        } else {
            if (a > 0) a -= 2 * Mathf::PI;
            if (a > sweep) pts.push_back({a, {c.x + k.x, c.y + k.y}});
        }
    }
    // The corners were appended after the samples, so sorting by angle puts them in their place
    // along the edge.
    std::sort(pts.begin(), pts.end(),
              [clockwise](auto& x, auto& y) { return clockwise ? x.first > y.first : x.first < y.first; });
    for (auto& p : pts)
        out.push_back(p.second);
}

} // namespace engine::ShapeGeometry
