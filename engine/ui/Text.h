#pragma once
// A UI text in the game's typeface, placed in its rectangle by an alignment, optionally wrapped to the
// rectangle's width. Rendered at the size it is shown at on screen so it stays crisp.
#include <string>

#include "engine/ui/Graphic.h"

namespace engine {

enum class TextAnchor {
    UpperLeft,
    UpperCenter,
    UpperRight,
    MiddleLeft,
    MiddleCenter,
    MiddleRight,
    LowerLeft,
    LowerCenter,
    LowerRight,
};

class Text : public Graphic {
    TUMBRA_COMPONENT(Text)
public:
    const std::string& text() const { return text_; }
    void SetText(std::string t) { text_ = std::move(t); }
    float fontSize = 48; // canvas units
    bool bold = false;
    TextAnchor alignment = TextAnchor::MiddleCenter;
    bool wrap = false;

    // Size the text takes in canvas units (unwrapped unless wrap, then wrapped to width).
    Vec2 PreferredSize(float width = 0) const;
    void DrawUI(Painter& painter, const Affine2& toPixels, const Rect& rect, float groupAlpha,
                float pixelScale) override;

private:
    std::string text_;
};

} // namespace engine
