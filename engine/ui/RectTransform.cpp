/*
 * Computes where a UI rectangle lies by walking up its parents to the root canvas and laying out
 * each rectangle on the way back down. ParentSpace does the walk and Layout does one step of it,
 * and the public queries combine the two. Nothing is cached, so a changed anchor, size or parent
 * shows in the next query, at the cost of a new walk.
 */
#include "engine/ui/RectTransform.h"

#include <cmath>

#include "engine/scene/GameObject.h"
#include "engine/ui/Canvas.h"

namespace engine {

// With left 20 and right 40 in a parent 1000 wide, the size is 1000 - 60 = 940 and the centre
// moves by -10, leaving exactly those margins.
void RectTransform::Stretch(float left, float bottom, float right, float top) {
    anchorMin = {0, 0};
    anchorMax = {1, 1};
    pivot = {0.5f, 0.5f};
    sizeDelta = {-(left + right), -(bottom + top)};
    anchoredPosition = {(left - right) * 0.5f, (bottom - top) * 0.5f};
}

void RectTransform::Layout(const Rect& pr, Affine2& toParent, Rect& own) const {
    Vec2 amin{pr.x + anchorMin.x * pr.width, pr.y + anchorMin.y * pr.height};
    Vec2 amax{pr.x + anchorMax.x * pr.width, pr.y + anchorMax.y * pr.height};
    Vec2 size = amax - amin + sizeDelta;
    // The pivot fraction also picks the reference point between the anchors; when both anchors
    // coincide it is simply that point.
    Vec2 ref{amin.x + (amax.x - amin.x) * pivot.x, amin.y + (amax.y - amin.y) * pivot.y};
    Vec2 at = ref + anchoredPosition;
    own = {-pivot.x * size.x, -pivot.y * size.y, size.x, size.y};
    const Transform& t = transform();
    Vec3 s = t.localScale();
    toParent = Affine2::TRS(at, t.localEulerAngles().z, {s.x, s.y});
}

void RectTransform::ParentSpace(const Transform& t, Rect& parentRect, Affine2& parentToCanvas) {
    Transform* p = t.parent();
    if (p) {
        GameObject& pgo = p->gameObject();
        // Tested before RectTransform, so a root canvas ends the walk and a rectangle on the same
        // object is ignored. Its space is centred, and the shift by half the size puts the origin
        // at the bottom-left.
        if (Canvas* c = pgo.GetComponent<Canvas>(); c && c->isRootCanvas()) {
            Vec2 size = c->CanvasSize();
            parentRect = {-size.x * 0.5f, -size.y * 0.5f, size.x, size.y};
            parentToCanvas = Affine2::Translate(size * 0.5f);
            return;
        }
        if (auto* prt = pgo.GetComponent<RectTransform>()) {
            Rect grand;
            Affine2 grandToCanvas;
            ParentSpace(*p, grand, grandToCanvas);
            Affine2 toGrand;
            prt->Layout(grand, toGrand, parentRect);
            // The right-hand map applies first: parent to grandparent, then on to the canvas.
            parentToCanvas = grandToCanvas * toGrand;
            return;
        }
        // An object without a rectangle passes its parent's through.
        ParentSpace(*p, parentRect, parentToCanvas);
        return;
    }
    Vec2 size = Canvas::DefaultCanvasSize();
    parentRect = {-size.x * 0.5f, -size.y * 0.5f, size.x, size.y};
    parentToCanvas = Affine2::Translate(size * 0.5f);
}

Rect RectTransform::rect() const {
    Rect pr, own;
    Affine2 m, toParent;
    ParentSpace(transform(), pr, m);
    Layout(pr, toParent, own);
    return own;
}

Affine2 RectTransform::LocalToCanvas() const {
    Rect pr, own;
    Affine2 m, toParent;
    ParentSpace(transform(), pr, m);
    Layout(pr, toParent, own);
    return m * toParent;
}

Rect RectTransform::CanvasRect() const {
    Rect r = rect();
    Affine2 m = LocalToCanvas();
    // All four corners are needed, because rotation can make any of them the extreme one.
    Vec2 c[4] = {m.Apply({r.x, r.y}), m.Apply({r.x + r.width, r.y}), m.Apply({r.x, r.y + r.height}),
                 m.Apply({r.x + r.width, r.y + r.height})};
    Vec2 lo = c[0], hi = c[0];
    for (Vec2 p : c) {
        lo = {std::min(lo.x, p.x), std::min(lo.y, p.y)};
        hi = {std::max(hi.x, p.x), std::max(hi.y, p.y)};
    }
    return {lo.x, lo.y, hi.x - lo.x, hi.y - lo.y};
}

bool RectTransform::ContainsCanvasPoint(Vec2 p) const {
    Affine2 m = LocalToCanvas();
    // An element scaled to zero has no inverse map and contains no point.
    if (std::fabs(m.Determinant()) < 1e-12f) return false;
    Vec2 l = m.Inverse().Apply(p);
    Rect r = rect();
    return l.x >= r.x && l.y >= r.y && l.x <= r.x + r.width && l.y <= r.y + r.height;
}

} // namespace engine
