#pragma once
// Posing a skeleton: bone values of a clip at a time, blended between clips, turned into world
// transforms and into the placed shapes a renderer draws.
#include <string>
#include <vector>

#include "engine/anim/SkeletonData.h"
#include "engine/math/Vector.h"
#include "engine/render/Affine2.h"

namespace engine {

struct BoneLocal {
    float x = 0, y = 0, rotation = 0, scaleX = 1, scaleY = 1;
};

// A shape where it is drawn: centre, rotation (degrees) and sizes in the space of the root
// transform handed in.
struct PosedShape {
    const SkeletonShapeData* data = nullptr;
    SkeletonShapeKind kind = SkeletonShapeKind::Circle;
    Vec2 center;
    float rotation = 0;
    float width = 0, height = 0; // rounded rectangle and capsule (a capsule is a fully rounded box)
    float radius = 0;            // circle radius, corner radius
    Color color;
};

// The rest pose moved by the clip's tracks at time t (seconds inside the clip).
void SampleClip(const SkeletonData& skeleton, const SkeletonClip* clip, float t, std::vector<BoneLocal>& out);
// out = from + (out - from) * w, bone by bone.
void BlendPose(std::vector<BoneLocal>& out, const std::vector<BoneLocal>& from, float w);
void ComputeWorld(const SkeletonData& skeleton, const std::vector<BoneLocal>& locals, const Affine2& root,
                  std::vector<Affine2>& world);
// The visible shapes for the clip playing, in draw order.
void PoseShapes(const SkeletonData& skeleton, const std::vector<Affine2>& world, const std::string& clip,
                const std::vector<Color>& colors, std::vector<PosedShape>& out);

} // namespace engine
