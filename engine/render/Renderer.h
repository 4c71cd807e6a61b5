#pragma once
// Base of the world's drawn components: a colour (its alpha is the opacity) and a sorting order.
// Renderers draw in order of sorting layer, then order in layer, then depth (larger world z first),
// then creation.
#include "engine/anim/AnimatedProperty.h"
#include "engine/render/Affine2.h"
#include "engine/scene/Component.h"

namespace engine {

class Painter;

class Renderer : public Component, public AnimatedProperty {
public:
    ~Renderer() override;

    Color color() const { return color_; }
    void SetColor(Color c) { color_ = c; }
    float opacity() const { return color_.a; }
    void SetOpacity(float a) { color_.a = a; }
    int sortingLayer() const { return sortingLayer_; }
    void SetSortingLayer(int layer) { sortingLayer_ = layer; }
    int sortingOrder() const { return sortingOrder_; }
    void SetSortingOrder(int order) { sortingOrder_ = order; }

    // Local -> world pose of the object.
    Affine2 LocalToWorld() const;
    // Draws with the world -> pixel map; pixelsPerUnit says how finely to cut curves.
    virtual void Draw(Painter& painter, const Affine2& worldToPixels, float pixelsPerUnit) = 0;

    void SetAnimatedValue(AnimatedChannel channel, float value) override;
    void OnEnable() override;
    void OnDisable() override;

    // Sorting, used by the render pass.
    void PrepareSort();
    bool DrawsBefore(const Renderer& o) const;

protected:
    Renderer() = default;
    Renderer(const Renderer& o)
        : Component(o), AnimatedProperty(o), color_(o.color_), sortingLayer_(o.sortingLayer_),
          sortingOrder_(o.sortingOrder_) {}

private:
    Color color_ = Color::White();
    int sortingLayer_ = 0;
    int sortingOrder_ = 0;
    float sortDepth_ = 0;
};

} // namespace engine
