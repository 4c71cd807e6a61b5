/*
 * Turns a skeleton and a clip time into shapes ready to draw. Each step fills a vector the next
 * one reads: SampleClip gives local bone values, BlendPose can mix in a second such pose,
 * ComputeWorld chains them into transforms, and PoseShapes places the shapes on those. Bones are
 * matched by index throughout, so the vectors must belong to the same skeleton.
 */
#include "engine/anim/detail/SkeletonPose.h"

#include <algorithm>
#include <cmath>

namespace engine {

void SampleClip(const SkeletonData& skeleton, const SkeletonClip* clip, float t,
                std::vector<BoneLocal>& out) {
    out.resize(skeleton.bones.size());
    for (size_t i = 0; i < skeleton.bones.size(); ++i) {
        const BoneData& b = skeleton.bones[i];
        out[i] = BoneLocal{b.x, b.y, b.rotation, b.scaleX, b.scaleY};
    }
    // Without a clip the rest pose is the result.
    if (!clip) return;
    for (const BoneTrack& tr : clip->tracks) {
        if (tr.bone < 0 || tr.bone >= static_cast<int>(out.size())) continue;
        float v = EvaluateKeys(tr.keys, t);
        BoneLocal& l = out[tr.bone];
        // Offsets add to the rest pose and scales multiply it: a rest x of 10 with a key value of
        // 3 gives 13, a rest scale of 2 with 1.5 gives 3.
        switch (tr.property) {
        case TrackProperty::RotationZ:
            l.rotation += v;
            break;
        case TrackProperty::PositionX:
            l.x += v;
            break;
        case TrackProperty::PositionY:
            l.y += v;
            break;
        case TrackProperty::ScaleX:
            l.scaleX *= v;
            break;
        case TrackProperty::ScaleY:
            l.scaleY *= v;
            break;
        default:
            break;
        }
    }
}

void BlendPose(std::vector<BoneLocal>& out, const std::vector<BoneLocal>& from, float w) {
    // Bones beyond the end of the shorter pose keep the value they have in out.
    size_t n = std::min(out.size(), from.size());
    for (size_t i = 0; i < n; ++i) {
        BoneLocal& o = out[i];
        const BoneLocal& f = from[i];
        o.x = f.x + (o.x - f.x) * w;
        o.y = f.y + (o.y - f.y) * w;
        o.rotation = f.rotation + (o.rotation - f.rotation) * w;
        o.scaleX = f.scaleX + (o.scaleX - f.scaleX) * w;
        o.scaleY = f.scaleY + (o.scaleY - f.scaleY) * w;
    }
}

void ComputeWorld(const SkeletonData& skeleton, const std::vector<BoneLocal>& locals, const Affine2& root,
                  std::vector<Affine2>& world) {
    world.resize(skeleton.bones.size());
    for (size_t i = 0; i < skeleton.bones.size() && i < locals.size(); ++i) {
        const BoneLocal& l = locals[i];
        Affine2 local = Affine2::TRS({l.x, l.y}, l.rotation, {l.scaleX, l.scaleY});
        int p = skeleton.bones[i].parent;
        // A parent must stand before its children in the bone list, because world[p] has to be
        // computed by now. A negative parent hangs the bone on root.
        world[i] = (p >= 0 ? world[p] : root) * local;
    }
}

namespace {
bool Contains(const std::vector<std::string>& list, const std::string& name) {
    return std::find(list.begin(), list.end(), name) != list.end();
}
} // namespace

void PoseShapes(const SkeletonData& skeleton, const std::vector<Affine2>& world, const std::string& clip,
                const std::vector<Color>& colors, std::vector<PosedShape>& out) {
    out.clear();
    for (size_t i = 0; i < skeleton.shapes.size(); ++i) {
        const SkeletonShapeData& s = skeleton.shapes[i];
        // An empty onlyIn shows the shape in every clip; a clip named in both lists hides it.
        if (!s.onlyIn.empty() && !Contains(s.onlyIn, clip)) continue;
        if (!s.hiddenIn.empty() && Contains(s.hiddenIn, clip)) continue;
        if (s.bone < 0 || s.bone >= static_cast<int>(world.size())) continue;
        const Affine2& w = world[s.bone];
        Affine2 placed = w * Affine2::TRS({s.x, s.y}, s.rotation, {1, 1});
        Vec2 ax = placed.ApplyVector({1, 0});
        Vec2 ay = placed.ApplyVector({0, 1});
        // The lengths of the transformed unit axes are the scale the bones put on the shape. It
        // goes into the sizes below, as a PosedShape has no scale field.
        float sx = ax.Magnitude(), sy = ay.Magnitude();
        PosedShape p;
        // Points into the skeleton, so the posed shapes must not outlive its shape list.
        p.data = &s;
        p.kind = s.kind;
        p.rotation = std::atan2(ax.y, ax.x) * Mathf::Rad2Deg;
        // Indexed by the shape's place in the skeleton, not in out, since hidden shapes leave no
        // entry there.
        p.color = i < colors.size() ? colors[i] : skeleton.PaletteColor(s.color);
        switch (s.kind) {
        case SkeletonShapeKind::Circle:
            p.center = placed.Apply({0, 0});
            // Uneven scale keeps a circle round by averaging the axes: radius 2 under scales 1 and
            // 3 becomes 4.
            p.radius = s.radius * 0.5f * (sx + sy);
            p.width = p.height = 2 * p.radius;
            break;
        case SkeletonShapeKind::RoundedRect:
            p.center = placed.Apply({0, 0});
            p.width = s.width * sx;
            p.height = s.height * sy;
            // Capped at half the shorter side, so that opposite corners cannot overlap.
            p.radius = std::min(s.radius * std::min(sx, sy), 0.5f * std::min(p.width, p.height));
            break;
        case SkeletonShapeKind::Capsule:
            // A capsule starts at its origin and runs along x, with a cap of one radius beyond
            // each end: at scale 1, length 10 and radius 2 give a 14 by 4 box centred at x = 5.
            p.center = placed.Apply({s.length * 0.5f, 0});
            p.width = (s.length + 2 * s.radius) * sx;
            p.height = 2 * s.radius * sy;
            p.radius = 0.5f * std::min(p.width, p.height);
            break;
        }
        out.push_back(p);
    }
}

} // namespace engine
