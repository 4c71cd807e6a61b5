/*
 * Paints the shapes the object's SkeletonPlayer has posed, in the player's order, each as one
 * tinted polygon. Without a player nothing is drawn.
 */
#include "engine/anim/detail/SkeletonRenderer.h"

#include "engine/anim/SkeletonPlayer.h"
#include "engine/render/Painter.h"
#include "engine/render/ShapeGeometry.h"
#include "engine/scene/GameObject.h"

namespace engine {

void SkeletonRenderer::Draw(Painter& painter, const Affine2& worldToPixels, float pixelsPerUnit) {
    auto* player = GetComponent<SkeletonPlayer>();
    if (!player) return;
    Color tint = color();
    for (const PosedShape& s : player->PosedShapes()) {
        // The scale stays 1 because width, height and radius already contain the bones' scale.
        Affine2 m = worldToPixels * Affine2::TRS(s.center, s.rotation, {1, 1});
        // Centred on the origin, so the rotation turns the shape about its own centre.
        Rect box{-s.width * 0.5f, -s.height * 0.5f, s.width, s.height};
        if (s.kind == SkeletonShapeKind::Circle)
            ShapeGeometry::Ellipse(outline_, box, pixelsPerUnit);
        else
            ShapeGeometry::RoundedRectangle(outline_, box, s.radius, pixelsPerUnit);
        Fill f;
        f.color = {s.color.r * tint.r, s.color.g * tint.g, s.color.b * tint.b, s.color.a * tint.a};
        f.bounds = box;
        painter.FillPolygon(outline_, m, f);
    }
}

} // namespace engine
