#pragma once
// An orthographic 2D camera: it shows orthographicSize world units above and below its position
// (from its Transform) and as much sideways as the screen's aspect allows. Screen coordinates are
// pixels of the game's viewport with the origin at the bottom-left; viewport coordinates run 0..1.
#include "engine/render/Affine2.h"
#include "engine/scene/Component.h"

namespace engine {

class Painter;

class Camera : public Component {
    TUMBRA_COMPONENT(Camera)
public:
    // The enabled camera tagged "MainCamera", else the first enabled camera; null when none.
    static Camera* main();

    float orthographicSize() const { return orthographicSize_; }
    void SetOrthographicSize(float size) { orthographicSize_ = size; }
    Color backgroundColor() const { return background_; }
    void SetBackgroundColor(Color c) { background_ = c; }

    float pixelWidth() const;
    float pixelHeight() const;
    float aspect() const;

    Vec3 ViewportToWorldPoint(Vec3 viewport) const;
    Vec3 WorldToViewportPoint(Vec3 world) const;
    Vec3 WorldToScreenPoint(Vec3 world) const;
    Vec3 ScreenToWorldPoint(Vec3 screen) const;

    // World -> output pixels for a viewport rectangle of output pixels.
    Affine2 WorldToPixelMatrix(const Rect& viewport) const;
    // Draws the bars of a CameraLetterbox on this camera's object, when it has one switched on.
    void DrawLetterbox(Painter& painter, const Rect& viewport) const;

    void OnEnable() override;
    void OnDisable() override;
    ~Camera() override;

private:
    float orthographicSize_ = 5.0f;
    Color background_{0.1f, 0.12f, 0.2f, 1};
};

} // namespace engine
