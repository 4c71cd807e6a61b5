#pragma once
// A layout rectangle relative to the parent's: anchors (fractions of the parent's rectangle), a
// pivot (fraction of its own), a size beyond the anchors (sizeDelta) and the pivot's offset from the
// anchors' reference point (anchoredPosition). Units are the canvas's (the 1080x1920 design with the
// reference scaler), y up. The object's Transform adds scale and rotation about the pivot.
#include "engine/render/Affine2.h"
#include "engine/scene/Component.h"

namespace engine {

class RectTransform : public Component {
    TUMBRA_COMPONENT(RectTransform)
public:
    Vec2 anchorMin{0.5f, 0.5f};
    Vec2 anchorMax{0.5f, 0.5f};
    Vec2 pivot{0.5f, 0.5f};
    Vec2 sizeDelta{100, 100};
    Vec2 anchoredPosition{0, 0};

    // Both anchors at one point.
    void SetAnchor(Vec2 anchor) { anchorMin = anchorMax = anchor; }
    // Fills the parent, inset by the margins (left, bottom, right, top).
    void Stretch(float left = 0, float bottom = 0, float right = 0, float top = 0);

    // The rectangle in its own space (origin at the pivot).
    Rect rect() const;
    // Own space -> canvas units (origin at the canvas's bottom-left).
    Affine2 LocalToCanvas() const;
    // Axis-aligned bounds in canvas units.
    Rect CanvasRect() const;
    // Whether a point in canvas units lies inside (rotation and scale included).
    bool ContainsCanvasPoint(Vec2 canvasPoint) const;

    // Layout against a parent rectangle given in the parent's own space: the map to the parent's
    // space and the rectangle.
    void Layout(const Rect& parentRect, Affine2& toParent, Rect& ownRect) const;
    // The rectangle of the parent in its own space, and its map to the canvas (the canvas itself when
    // there is no parent rectangle).
    static void ParentSpace(const Transform& t, Rect& parentRect, Affine2& parentToCanvas);
};

} // namespace engine
