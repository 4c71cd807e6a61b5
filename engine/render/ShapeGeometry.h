#pragma once
// Outlines of the drawn shapes as point lists in local units, counter-clockwise. Curves are cut finely
// enough for their size on screen: pixelsPerUnit says how large a local unit is drawn.
#include <vector>

#include "engine/math/Vector.h"

namespace engine {

namespace ShapeGeometry {
// Corner cuts for a quarter circle of a radius in pixels (2..16).
int QuarterSegments(float radiusPixels);
void Rectangle(std::vector<Vec2>& out, const Rect& r);
// The radius is clamped to half the shorter side.
void RoundedRectangle(std::vector<Vec2>& out, const Rect& r, float radius, float pixelsPerUnit);
void Ellipse(std::vector<Vec2>& out, const Rect& r, float pixelsPerUnit);
// The same outline moved inwards by width (for rings and frames); point counts match the outer one.
void RoundedRectangleInset(std::vector<Vec2>& out, const Rect& r, float radius, float width,
                           float pixelsPerUnit, int matchCount);
// The part of a rectangle swept clockwise from the top by fraction of a turn, as a fan around the
// centre: the first point is the centre. With onEllipse the sweep is cut to the inscribed ellipse.
void RadialSweep(std::vector<Vec2>& out, const Rect& r, float fraction, bool clockwise,
                 bool onEllipse = false);
} // namespace ShapeGeometry

} // namespace engine
