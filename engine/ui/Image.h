#pragma once
// A UI picture or plain shape (rectangle, rounded rectangle, circle) filling its rectangle, in one
// colour or a gradient, optionally only partly drawn (a fill fraction swept horizontally, vertically
// or round the centre). A missing picture draws a magenta box.
#include <string>

#include "engine/render/Painter.h"
#include "engine/ui/Graphic.h"

namespace engine {

enum class ImageShape { Rectangle, RoundedRectangle, Circle };
enum class ImageType { Simple, Filled };
enum class FillMethod { Horizontal, Vertical, Radial360 };

class Image : public Graphic {
    TUMBRA_COMPONENT(Image)
public:
    const std::string& sprite() const { return sprite_; }
    // Loads at once so a missing picture is reported while the screen is built. Empty: a plain shape.
    void SetSprite(const std::string& name);

    ImageShape shape = ImageShape::Rectangle;
    float cornerRadius = 0; // canvas units
    // Non-zero: only a band this wide inside the outline.
    float outlineWidth = 0;
    GradientDirection gradient = GradientDirection::None;
    Color gradientColor = Color::White();
    bool preserveAspect = false;

    ImageType type = ImageType::Simple;
    FillMethod fillMethod = FillMethod::Horizontal;
    float fillAmount = 1;
    // Horizontal: 0 fills from the left, 1 from the right; Vertical: 0 from the bottom, 1 from the top.
    int fillOrigin = 0;
    bool fillClockwise = true;

    void DrawUI(Painter& painter, const Affine2& toPixels, const Rect& rect, float groupAlpha,
                float pixelScale) override;

private:
    void DrawShape(Painter& p, const Affine2& m, const Rect& r, const Fill& f, float pixelScale, float radius,
                   float outline);
    std::string sprite_;
    bool missing_ = false;
    Vec2 pictureSize_{};
    std::vector<Vec2> outer_, inner_;
};

} // namespace engine
