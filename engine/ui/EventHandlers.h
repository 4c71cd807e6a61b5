#pragma once
// What a component implements to hear the pointer over UI elements. The event system sends each
// notice to the nearest object, from the element under the pointer up through its parents, that has
// an enabled component implementing it.
#include "engine/math/Vector.h"

namespace engine {

class GameObject;

struct PointerEventData {
    Vec2 position;                      // screen coordinates (origin bottom-left)
    Vec2 canvasPosition;                // units of the canvas that was hit
    GameObject* pointerPress = nullptr; // object that took the press
    GameObject* pointerEnter = nullptr; // object under the pointer
    GameObject* rawHit = nullptr;       // top-most element hit
};

class IPointerDownHandler {
public:
    virtual ~IPointerDownHandler() = default;
    virtual void OnPointerDown(PointerEventData& e) = 0;
};
class IPointerUpHandler {
public:
    virtual ~IPointerUpHandler() = default;
    virtual void OnPointerUp(PointerEventData& e) = 0;
};
class IPointerClickHandler {
public:
    virtual ~IPointerClickHandler() = default;
    virtual void OnPointerClick(PointerEventData& e) = 0;
};
class IPointerEnterHandler {
public:
    virtual ~IPointerEnterHandler() = default;
    virtual void OnPointerEnter(PointerEventData& e) = 0;
};
class IPointerExitHandler {
public:
    virtual ~IPointerExitHandler() = default;
    virtual void OnPointerExit(PointerEventData& e) = 0;
};
// The selected element loses the selection when a press lands elsewhere (a text field ends editing).
class IDeselectHandler {
public:
    virtual ~IDeselectHandler() = default;
    virtual void OnDeselect() = 0;
};

} // namespace engine
