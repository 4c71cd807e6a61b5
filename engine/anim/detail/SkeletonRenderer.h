#pragma once
// Draws the SkeletonPlayer of its object with the render module's shapes, in the world pass. Its
// colour multiplies every shape (white by default; its alpha fades the whole figure).
#include <vector>

#include "engine/render/Renderer.h"

namespace engine {

class SkeletonPlayer;

class SkeletonRenderer : public Renderer {
    TUMBRA_COMPONENT(SkeletonRenderer)
public:
    SkeletonRenderer() = default;
    SkeletonRenderer(const SkeletonRenderer& o) : Renderer(o) {}

    void Draw(Painter& painter, const Affine2& worldToPixels, float pixelsPerUnit) override;

private:
    std::vector<Vec2> outline_;
};

} // namespace engine
