/*
 * Lays out the object tree under a canvas, draws it and finds the graphic under a point. Draw and
 * Raycast share Walk, so both see the same rectangles, transforms and group settings. Parents are
 * visited before their children and siblings in order, which makes the last match the topmost one.
 * A canvas is registered with the UiSystem while enabled, and RootCanvases picks from that list.
 */
#include "engine/ui/Canvas.h"

#include <algorithm>

#include "engine/render/Painter.h"
#include "engine/render/RenderSystem.h"
#include "engine/scene/GameObject.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/CanvasScaler.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiSystem.h"

namespace engine {

namespace {
// Visits a node and its subtree, passing down the results; an inactive object ends its whole
// branch. Without a RectTransform the node keeps its parent's rectangle and transform.
void WalkNode(const Transform& t, const Rect& parentRect, const Affine2& parentToCanvas, float alpha,
              bool blocks, bool interact, const std::function<void(const CanvasNode&)>& visit) {
    GameObject& go = t.gameObject();
    if (!go.activeSelf()) return;
    CanvasNode node{&go, parentToCanvas, parentRect, alpha, blocks, interact};
    if (auto* rt = go.GetComponent<RectTransform>()) {
        Affine2 toParent;
        rt->Layout(parentRect, toParent, node.rect);
        node.toCanvas = parentToCanvas * toParent;
    }
    // Groups can only restrict: alphas multiply, so 0.5 inside 0.5 gives 0.25, and a flag switched
    // off above cannot be switched on again below.
    for (auto* g : go.GetComponents<CanvasGroup>()) {
        if (!g->enabled()) continue;
        node.alpha *= g->alpha;
        node.blocksRaycasts = node.blocksRaycasts && g->blocksRaycasts;
        node.interactable = node.interactable && g->interactable;
    }
    visit(node);
    for (Transform* child : t.children())
        WalkNode(*child, node.rect, node.toCanvas, node.alpha, node.blocksRaycasts, node.interactable, visit);
}
} // namespace

Canvas::~Canvas() {
    if (UiSystem* ui = UiSystem::Find()) ui->Unregister(this);
}

void Canvas::OnEnable() {
    UiSystem::Instance().Register(this);
}

void Canvas::OnDisable() {
    if (UiSystem* ui = UiSystem::Find()) ui->Unregister(this);
}

std::vector<Canvas*> Canvas::RootCanvases() {
    std::vector<Canvas*> out;
    UiSystem* ui = UiSystem::Find();
    if (!ui) return out;
    for (Canvas* c : ui->Canvases())
        if (c->isActiveAndEnabled() && c->isRootCanvas()) out.push_back(c);
    // Stable, so canvases of equal order keep the order in which the UiSystem lists them.
    std::stable_sort(out.begin(), out.end(),
                     [](Canvas* a, Canvas* b) { return a->sortingOrder < b->sortingOrder; });
    return out;
}

bool Canvas::isRootCanvas() const {
    for (Transform* p = transform().parent(); p; p = p->parent())
        if (p->gameObject().GetComponent<Canvas>()) return false;
    return true;
}

Vec2 Canvas::DefaultCanvasSize() {
    return RenderSystem::Instance().DesignSize();
}

float Canvas::scaleFactor() const {
    Vec2 screen{Screen::width(), Screen::height()};
    if (auto* s = GetComponent<CanvasScaler>(); s && s->enabled()) return s->ScaleFor(screen);
    return 1.0f;
}

Vec2 Canvas::CanvasSize() const {
    // The floor avoids a division by zero. A screen 1920 wide at factor 2 gives a canvas 960 wide.
    float sf = std::max(scaleFactor(), 1e-6f);
    return Vec2{Screen::width(), Screen::height()} / sf;
}

Vec2 Canvas::ScreenToCanvas(Vec2 screen) const {
    return screen / std::max(scaleFactor(), 1e-6f);
}

void Canvas::Walk(const std::function<void(const CanvasNode&)>& visit) const {
    Vec2 size = CanvasSize();
    // The root rectangle is centred on its origin, and the translation moves it to start at 0: for
    // a width of 800, -400..400 becomes 0..800.
    Rect rootRect{-size.x * 0.5f, -size.y * 0.5f, size.x, size.y};
    Affine2 rootToCanvas = Affine2::Translate(size * 0.5f);
    const Transform& t = transform();
    // The canvas object's own rectangle is the whole canvas; its groups still apply.
    float alpha = 1;
    bool blocks = true, interact = true;
    for (auto* g : gameObject().GetComponents<CanvasGroup>()) {
        if (!g->enabled()) continue;
        alpha *= g->alpha;
        blocks = blocks && g->blocksRaycasts;
        interact = interact && g->interactable;
    }
    visit({&gameObject(), rootToCanvas, rootRect, alpha, blocks, interact});
    for (Transform* child : t.children())
        WalkNode(*child, rootRect, rootToCanvas, alpha, blocks, interact, visit);
}

void Canvas::Draw(Painter& p) const {
    Rect vp = RenderSystem::Instance().Viewport();
    float sf = scaleFactor();
    // Scales to pixels and flips y: with a viewport at 0, height 1080 and factor 2, canvas y 100
    // lands at 880.
    Affine2 toPixels{sf, 0, 0, -sf, vp.x, vp.y + vp.height};
    Walk([&](const CanvasNode& n) {
        if (n.alpha <= 0.0f) return;
        for (auto* g : n.object->GetComponents<Graphic>())
            if (g->enabled()) g->DrawUI(p, toPixels * n.toCanvas, n.rect, n.alpha, sf);
    });
}

// Tests rectangles only, edges included. Neither alpha nor interactable is looked at, so a fully
// transparent graphic can still be hit.
Graphic* Canvas::Raycast(Vec2 screen, Vec2* canvasPoint) const {
    Vec2 cp = ScreenToCanvas(screen);
    Graphic* hit = nullptr;
    Walk([&](const CanvasNode& n) {
        if (!n.blocksRaycasts) return;
        for (auto* g : n.object->GetComponents<Graphic>()) {
            if (!g->enabled() || !g->raycastTarget) continue;
            // A node scaled to zero has no inverse.
            if (std::fabs(n.toCanvas.Determinant()) < 1e-12f) continue;
            // In the node's own space a rotated or scaled rectangle can be tested by plain bounds.
            Vec2 l = n.toCanvas.Inverse().Apply(cp);
            const Rect& r = n.rect;
            if (l.x >= r.x && l.y >= r.y && l.x <= r.x + r.width && l.y <= r.y + r.height) hit = g;
        }
    });
    if (canvasPoint) *canvasPoint = cp;
    return hit;
}

} // namespace engine
