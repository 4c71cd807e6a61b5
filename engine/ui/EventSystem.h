#pragma once
// Routes the primary pointer to UI elements: each frame (after Update) it finds the top-most element
// under the pointer over all canvases and sends enter and exit as the element under the pointer
// changes, press to the element pressed, release to the element that took the press, and click when
// the release lands on the element that took the press. The search runs only when it can change
// something: a press or release, a pointer that moved, or one resting over an element (which may move
// away, or go). A pointer resting over nothing learns of an element that comes under it when it next
// moves or presses.
#include <vector>

#include "engine/math/Vector.h"
#include "engine/scene/Object.h"
#include "engine/ui/EventHandlers.h"

namespace engine {

class GameObject;

// A world's pointer routing, kept by its UiSystem.
struct PointerRouting {
    Ref<GameObject> hovered; // top-most element under the pointer
    Ref<GameObject> press;   // object that took the press
    Ref<GameObject> clickCandidate;
    Ref<GameObject> selected;
    std::vector<Ref<GameObject>> enterChain; // objects that got enter and not yet exit
    Vec2 canvasPoint{};
    // Where the pointer was at the last raycast; none is made again while it rests there over nothing.
    Vec2 raycastScreen{};
    bool raycastMade = false;
};

// The current world's pointer routing (its UiSystem must be installed).
class EventSystem {
public:
    // One routing step; the UiSystem's frame hook calls it.
    static void Process();

    // The top-most element under a screen point, or null.
    static GameObject* RaycastAt(Vec2 screen);
    // Whether the pointer is over an element that takes it (the game ignores such taps).
    static bool IsPointerOverGameObject();

    static GameObject* selected();
    static void SetSelected(GameObject* go);
    static GameObject* hovered();
    static GameObject* pressed();
};

} // namespace engine
