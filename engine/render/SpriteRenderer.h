#pragma once
// A picture from data/pictures drawn centred on the object. Its world size is the picture's pixels
// divided by pixelsPerUnit unless size is set. A missing picture draws a magenta box.
#include <string>

#include "engine/render/Renderer.h"

namespace engine {

class Texture;

class SpriteRenderer : public Renderer {
    TUMBRA_COMPONENT(SpriteRenderer)
public:
    const std::string& sprite() const { return sprite_; }
    // Loads the picture at once, so a missing file is reported while the scene is built.
    void SetSprite(const std::string& name);
    bool flipX = false;
    bool flipY = false;
    float pixelsPerUnit = 100;
    // Zero: from the picture.
    Vec2 size{0, 0};

    Vec2 DrawnSize() const;
    void Draw(Painter& painter, const Affine2& worldToPixels, float pixelsPerUnit) override;

private:
    std::string sprite_;
    Vec2 pictureSize_{0, 0}; // known after loading; zero when missing
    bool missing_ = false;
};

} // namespace engine
