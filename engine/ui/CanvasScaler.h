#pragma once
// Scales a canvas with the screen: canvas units follow a reference resolution, matched to the
// screen's width (0), height (1) or a blend between them (geometric, so 0.5 splits the difference).
#include "engine/math/Vector.h"
#include "engine/scene/Component.h"

namespace engine {

class CanvasScaler : public Component {
    TUMBRA_COMPONENT(CanvasScaler)
public:
    Vec2 referenceResolution{1080, 1920};
    float matchWidthOrHeight = 0.5f;

    // Canvas units -> pixels for a screen of the given size.
    float ScaleFor(Vec2 screen) const;
};

} // namespace engine
