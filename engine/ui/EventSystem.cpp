/*
 * Turns the pointer's position and primary button into calls on UI handlers. Process raycasts,
 * brings the hover chain up to date, then handles a press and after it a release, so enter
 * handlers run before the press that lands on the same element. What must last between frames
 * lives in the world's PointerRouting, reached through S(), and event data is copied from it,
 * which is why the state is changed before the matching event is built.
 */
#include "engine/ui/EventSystem.h"

#include <algorithm>
#include <vector>

#include "engine/input/Input.h"
#include "engine/render/RenderSystem.h"
#include "engine/scene/Engine.h"
#include "engine/scene/GameObject.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/UiSystem.h"

namespace engine {

namespace {
using State = PointerRouting;
State& S() {
    return UiSystem::Instance().Routing();
}

template <class H> H* HandlerOn(GameObject& go) {
    if (!go.activeInHierarchy()) return nullptr;
    for (auto& c : go.components())
        if (c->enabled() && c->IsAlive())
            if (auto* h = dynamic_cast<H*>(c.get())) return h;
    return nullptr;
}

// The nearest object from go up through its parents with an enabled handler of the kind.
template <class H> GameObject* FindHandler(GameObject* go) {
    for (Transform* t = go ? &go->transform() : nullptr; t; t = t->parent())
        if (HandlerOn<H>(t->gameObject())) return &t->gameObject();
    return nullptr;
}

// Calls each enabled component on the object that implements H, not just the one that made
// FindHandler choose it. A component that an earlier handler disables is skipped, and destroying
// the object ends the calls.
template <class H, class F> void Send(GameObject* go, F&& call) {
    if (!go) return;
    Ref<GameObject> keep(go);
    // A handler may destroy the object, or another component on it, at once: each is checked first.
    std::vector<Ref<Component>> targets;
    for (auto* c : go->GetComponents<Component>())
        targets.emplace_back(c);
    for (auto& r : targets) {
        Component* c = r.Get();
        if (!keep || !c || !c->enabled()) continue;
        if (auto* h = dynamic_cast<H*>(c)) call(*h);
    }
}

PointerEventData MakeData(Vec2 screen) {
    PointerEventData e;
    e.position = screen;
    e.canvasPosition = S().canvasPoint;
    e.pointerPress = S().press.Get();
    e.pointerEnter = S().hovered.Get();
    e.rawHit = S().hovered.Get();
    return e;
}

std::vector<GameObject*> ChainOf(GameObject* go) {
    std::vector<GameObject*> out;
    for (Transform* t = go ? &go->transform() : nullptr; t; t = t->parent())
        out.push_back(&t->gameObject());
    return out;
}

// With the pointer going from A to its sibling B under root P, the stored chain is A, P and the
// new one B, P: A gets exit, P is kept and hears nothing, B gets enter.
void UpdateHover(GameObject* hit, Vec2 screen) {
    State& s = S();
    // Held as references: an exit or enter handler may destroy any of these objects at once.
    std::vector<Ref<GameObject>> now;
    for (GameObject* g : ChainOf(hit))
        now.emplace_back(g);
    auto inNow = [&](GameObject* g) {
        return std::any_of(now.begin(), now.end(), [g](auto& r) { return r.Get() == g; });
    };
    // Leave the objects no longer under the pointer, innermost first; enter the new ones outermost first.
    std::vector<Ref<GameObject>> kept;
    for (auto& r : s.enterChain) {
        GameObject* g = r.Get();
        if (!g) continue;
        if (inNow(g)) {
            kept.push_back(r);
            continue;
        }
        PointerEventData e = MakeData(screen);
        Send<IPointerExitHandler>(g, [&](IPointerExitHandler& h) { h.OnPointerExit(e); });
    }
    // Set between the two rounds, so exit events still name the old element and enter events the
    // new one.
    s.hovered = now.empty() ? Ref<GameObject>() : now.front();
    std::vector<Ref<GameObject>> entered;
    for (auto& r : now) {
        GameObject* g = r.Get();
        if (!g) continue;
        bool had = std::any_of(kept.begin(), kept.end(), [g](auto& k) { return k.Get() == g; });
        if (!had) entered.push_back(r);
    }
    // Stored innermost first, the order the exit loop relies on, and before any enter handler
    // runs.
    s.enterChain.clear();
    for (auto& r : now)
        if (r) s.enterChain.push_back(r);
    for (auto it = entered.rbegin(); it != entered.rend(); ++it) {
        PointerEventData e = MakeData(screen);
        Send<IPointerEnterHandler>(it->Get(), [&](IPointerEnterHandler& h) { h.OnPointerEnter(e); });
    }
}
} // namespace

GameObject* EventSystem::RaycastAt(Vec2 screen) {
    auto canvases = Canvas::RootCanvases();
    // RootCanvases lists the lowest sortingOrder first, so going backwards lets the canvas drawn
    // on top win.
    for (auto it = canvases.rbegin(); it != canvases.rend(); ++it)
        if (Graphic* g = (*it)->Raycast(screen, &S().canvasPoint)) return &g->gameObject();
    return nullptr;
}

void EventSystem::Process() {
    State& s = S();
    Vec2 screen = Screen::FromWindow(Input::PointerPosition());
    const bool pointerEvent = Input::GetPrimaryPointerDown() || Input::GetPrimaryPointerUp();
    // Until the first raycast there is no earlier point to compare with, so the pointer counts as
    // moved.
    const bool moved = !s.raycastMade || screen.x != s.raycastScreen.x || screen.y != s.raycastScreen.y;
    // A search of every canvas is most of a quiet frame's work.
    if (!pointerEvent && !moved && s.enterChain.empty()) return;
    s.raycastMade = true;
    s.raycastScreen = screen;
    // Every handler below may destroy objects at once (a tapped button closing its popup), so the
    // objects are held as references and read again after each call out.
    Ref<GameObject> hitRef(RaycastAt(screen));
    // The length test catches an unchanged hit whose parents changed, say from a chain of three to
    // four. It also clears a leftover chain when the hovered object was destroyed and nothing is
    // hit now.
    if (hitRef.Get() != s.hovered.Get() || s.enterChain.size() != ChainOf(hitRef.Get()).size())
        UpdateHover(hitRef.Get(), screen);
    GameObject* hit = hitRef.Get();

    if (Input::GetPrimaryPointerDown()) {
        Ref<GameObject> press(FindHandler<IPointerDownHandler>(hit));
        Ref<GameObject> click(FindHandler<IPointerClickHandler>(hit));
        // An element that only handles clicks still takes the press, so it counts as pressed.
        if (!press) press = click;
        // A press on nothing leaves press empty and so ends the selection too.
        if (s.selected && s.selected.Get() != press.Get()) {
            GameObject* old = s.selected.Get();
            // Cleared before the call, so a selection made inside OnDeselect is not wiped.
            s.selected.Reset();
            Send<IDeselectHandler>(old, [](IDeselectHandler& h) { h.OnDeselect(); });
        }
        s.press = press;
        s.clickCandidate = click;
        PointerEventData e = MakeData(screen);
        Send<IPointerDownHandler>(press.Get(), [&](IPointerDownHandler& h) { h.OnPointerDown(e); });
        hit = hitRef.Get();
    }
    if (Input::GetPrimaryPointerUp()) {
        GameObject* press = s.press.Get();
        // Looked up before the release handlers run, as they may change the hierarchy. Pressing a
        // button's label and releasing on its icon both resolve to the button if neither child
        // handles clicks, so it is clicked.
        Ref<GameObject> clickAtRelease(FindHandler<IPointerClickHandler>(hit));
        PointerEventData e = MakeData(screen);
        Send<IPointerUpHandler>(press, [&](IPointerUpHandler& h) { h.OnPointerUp(e); });
        if (clickAtRelease && clickAtRelease.Get() == s.clickCandidate.Get())
            Send<IPointerClickHandler>(clickAtRelease.Get(),
                                       [&](IPointerClickHandler& h) { h.OnPointerClick(e); });
        // Reset only after both calls, so pressed() still answers inside the release and click
        // handlers.
        s.press.Reset();
        s.clickCandidate.Reset();
    }
}

bool EventSystem::IsPointerOverGameObject() {
    return RaycastAt(Screen::FromWindow(Input::PointerPosition())) != nullptr;
}

GameObject* EventSystem::selected() {
    return S().selected.Get();
}
// Only stores the object; the one selected before gets no OnDeselect from here.
void EventSystem::SetSelected(GameObject* go) {
    S().selected = Ref<GameObject>(go);
}
GameObject* EventSystem::hovered() {
    return S().hovered.Get();
}
GameObject* EventSystem::pressed() {
    return S().press.Get();
}
} // namespace engine
