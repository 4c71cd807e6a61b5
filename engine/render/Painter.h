#pragma once
// Turns shapes and pictures into batched triangles for the backend. Shapes come as local outlines
// (y up) with a map to output pixels; consecutive draws with the same texture go out as one batch.
// Edges of plain shapes are anti-aliased by coverage: a one-pixel band along the outline fades
// from the shape's colour to nothing (triangles), or edge pixels get the part of them the shape
// covers (pixel rows). Pictures keep their own edges.
#include <vector>

#include "engine/render/Affine2.h"
#include "engine/render/RenderBackend.h"

namespace engine {

enum class GradientDirection { None, Vertical, Horizontal };

// How the inside of a shape is coloured: one colour, or a gradient across the local bounds (Vertical:
// colour at the top, colour2 at the bottom; Horizontal: colour at the left, colour2 at the right), and
// optionally a texture mapped onto the bounds.
struct Fill {
    Color color = Color::White();
    Color color2 = Color::White();
    GradientDirection gradient = GradientDirection::None;
    const Texture* texture = nullptr;
    Rect bounds{};       // local rectangle the gradient and the texture span
    Rect uv{0, 0, 1, 1}; // part of the texture shown over the bounds
    bool flipX = false, flipY = false;
};

class Painter {
public:
    explicit Painter(RenderBackend& backend) : backend_(backend) {}
    ~Painter() { Flush(); }
    Painter(const Painter&) = delete;
    Painter& operator=(const Painter&) = delete;

    // A polygon that every ray from its centroid meets once (convex shapes, stars), as a fan.
    void FillPolygon(const std::vector<Vec2>& local, const Affine2& toPixels, const Fill& fill);
    // A fan whose first point is its centre (radial fills).
    void FillFan(const std::vector<Vec2>& local, const Affine2& toPixels, const Fill& fill);
    // The band between two outlines of equal point count (frames, rings).
    void FillBand(const std::vector<Vec2>& outer, const std::vector<Vec2>& inner, const Affine2& toPixels,
                  const Fill& fill);
    // A rectangle with rounded corners, cut into straight bands and corner fans so the software
    // renderer fills the bands as plain rectangles.
    void FillRoundedRect(const Rect& local, float radius, float pixelsPerUnit, const Affine2& toPixels,
                         const Fill& fill);
    // An ellipse filling a local rectangle.
    void FillEllipse(const Rect& local, float pixelsPerUnit, const Affine2& toPixels, const Fill& fill);
    // An axis-aligned rectangle already in output pixels.
    void FillPixelRect(const Rect& pixels, Color colour);
    void SetClip(const Rect* pixels);
    void Flush();

    RenderBackend& backend() { return backend_; }

private:
    Vertex MakeVertex(Vec2 local, const Affine2& m, const Fill& f) const;
    void Begin(const Texture* texture, bool translucent);
    void Quad(Vec2 a, Vec2 b, Vec2 c, Vec2 d, const Affine2& m, const Fill& f);
    // An outline's vertices moved half a pixel in (the shape's edge) and half a pixel out with no
    // opacity (the end of its fade). fadeOutside false puts the fade inside the outline (the hole of
    // a ring). Rings are kept in slots until their fades are drawn.
    struct EdgeRing {
        std::vector<Vertex> edge, fade;
    };
    EdgeRing& MakeRing(int slot, const Vec2* local, size_t n, const Affine2& m, const Fill& f,
                       bool fadeOutside);
    // Starts the inside of a plain shape; an opaque one is drawn without blending.
    int BeginInside(const Fill& f, const EdgeRing& ring);
    // The fade bands of the first count slots, blended.
    void DrawFades(int count);
    // An axis-aligned rectangle of pixels (rows high) of one coverage (0..1) of the fill colour.
    void AddCoverage(float x0, float y, float x1, float coverage, float rows = 1);
    // The step of kCoverageLevels a coverage is drawn at (0: nothing).
    static int CoverageLevel(float coverage);
    static bool Translucent(const Fill& f);
    // Unturned shapes of one colour go to the backend as pixel rows (and pictures as copies), which the
    // software renderer fills far faster than triangles. False when the shape needs triangles.
    bool TryRect(const Rect& local, const Affine2& m, const Fill& f);
    bool TryRows(const Rect& local, float radius, bool ellipse, const Affine2& m, const Fill& f);
    std::vector<Rect> rows_;
    std::vector<float> cover_;         // a run of edge pixels' coverages, in sub-rows
    std::vector<CoverageRun> partial_; // edge pixels of part coverage
    std::vector<Vec2> outline_, pixels_, normals_;
    EdgeRing rings_[2];

    RenderBackend& backend_;
    const Texture* texture_ = nullptr;
    bool translucent_ = false;
    std::vector<Vertex> vertices_;
    std::vector<int> indices_;
};

} // namespace engine
