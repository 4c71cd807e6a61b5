#pragma once
// Base of the drawn UI elements (images, texts): a colour, whether it takes the pointer, a state
// tint a button puts on it, and an optional soft drop shadow drawn under it.
#include "engine/anim/AnimatedProperty.h"
#include "engine/render/Affine2.h"
#include "engine/scene/Component.h"

namespace engine {

class Painter;
class RectTransform;

struct DropShadow {
    Color color{0, 0, 0, 0}; // transparent: no shadow
    Vec2 offset{0, -10};     // canvas units
    float softness = 0;      // canvas units the shadow spreads by, in a few fading layers
};

class Graphic : public Component, public AnimatedProperty {
public:
    Color color() const { return color_; }
    void SetColor(Color c) { color_ = c; }
    float opacity() const { return color_.a; }
    void SetOpacity(float a) { color_.a = a; }
    bool raycastTarget = true;
    DropShadow shadow;

    // Multiplied into the colour when drawn (pressed and disabled looks).
    Color stateTint() const { return tint_; }
    void SetStateTint(Color c) { tint_ = c; }
    // Colour as drawn under a group opacity.
    Color DrawnColor(float groupAlpha) const;

    RectTransform* rectTransform() const;
    // Draws into a rectangle of its own space; toPixels maps that space to output pixels and
    // pixelScale is output pixels per canvas unit (for crisp text and curve cuts).
    virtual void DrawUI(Painter& painter, const Affine2& toPixels, const Rect& rect, float groupAlpha,
                        float pixelScale) = 0;

    void SetAnimatedValue(AnimatedChannel channel, float value) override;

protected:
    Graphic() = default;
    Graphic(const Graphic& o)
        : Component(o), AnimatedProperty(o), raycastTarget(o.raycastTarget), shadow(o.shadow),
          color_(o.color_), tint_(o.tint_) {}

private:
    Color color_ = Color::White();
    Color tint_ = Color::White();
};

} // namespace engine
