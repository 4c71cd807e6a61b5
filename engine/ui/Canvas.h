#pragma once
// A screen-space canvas: its children's rectangles are laid out in canvas units and drawn over the
// world, canvases in order of sortingOrder, each in hierarchy order (later siblings on top). A
// CanvasScaler on the same object sets the units; without one a unit is an output pixel.
#include <functional>
#include <vector>

#include "engine/render/Affine2.h"
#include "engine/scene/Component.h"

namespace engine {

class GameObject;
class Graphic;
class Painter;

// One element met while walking a canvas: its object, its own rectangle and map to canvas units,
// and what its groups say (combined opacity, whether it takes the pointer, whether it is usable).
struct CanvasNode {
    GameObject* object;
    Affine2 toCanvas;
    Rect rect;
    float alpha;
    bool blocksRaycasts;
    bool interactable;
};

class Canvas : public Component {
    TUMBRA_COMPONENT(Canvas)
public:
    int sortingOrder = 0;

    // Canvas units -> viewport pixels.
    float scaleFactor() const;
    // Size in canvas units (the viewport divided by the scale factor).
    Vec2 CanvasSize() const;
    // Screen coordinates (viewport pixels, y up) -> canvas units.
    Vec2 ScreenToCanvas(Vec2 screen) const;
    bool isRootCanvas() const;
    // The design size, for rectangles that are not on any canvas.
    static Vec2 DefaultCanvasSize();

    // Visits every active element, parents before children, in drawing order.
    void Walk(const std::function<void(const CanvasNode&)>& visit) const;
    void Draw(Painter& painter) const;
    // The top-most graphic that takes the pointer at a screen point, or null.
    Graphic* Raycast(Vec2 screen, Vec2* canvasPoint = nullptr) const;

    // Enabled root canvases, by sortingOrder (lowest first).
    static std::vector<Canvas*> RootCanvases();

    void OnEnable() override;
    void OnDisable() override;
    ~Canvas() override;
};

} // namespace engine
