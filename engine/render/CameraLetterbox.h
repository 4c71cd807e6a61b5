#pragma once
// Bars that frame a fixed-aspect part of the camera's view (a square play area stays framed
// on tall screens). The bars show while the bars object is active; the game switches
// that object, not this component.
#include "engine/math/Vector.h"
#include "engine/scene/Component.h"

namespace engine {

class GameObject;

class CameraLetterbox : public Component {
    TUMBRA_COMPONENT(CameraLetterbox)
public:
    // Width / height of the framed part.
    float aspect = 1.0f;
    Color barColor{0.06f, 0.07f, 0.12f, 1};

    // The child object whose activity shows the bars (made on first use).
    GameObject& bars();
    bool BarsShown() const;
    // The framed part of a viewport of output pixels.
    Rect FramedRect(const Rect& viewport) const;

    // The bars start shown.
    void Awake() override { bars(); }
};

} // namespace engine
