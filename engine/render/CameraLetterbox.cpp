/*
 * Finds or creates the child object that switches the bars on, and fits the framed area into a
 * viewport.
 */
#include "engine/render/CameraLetterbox.h"

#include "engine/scene/GameObject.h"

namespace engine {

namespace {
constexpr const char* kBarsName = "LetterboxBars";
}

GameObject& CameraLetterbox::bars() {
    if (Transform* t = transform().Find(kBarsName)) return t->gameObject();
    GameObject& go = GameObject::Create(kBarsName, &transform());
    return go;
}

bool CameraLetterbox::BarsShown() const {
    Transform* t = transform().Find(kBarsName);
    return t && t->gameObject().activeInHierarchy();
}

Rect CameraLetterbox::FramedRect(const Rect& vp) const {
    float a = std::max(aspect, 1e-3f);
    float w = vp.width, h = vp.height;
    // A viewport wider than the frame keeps its full height: 1920 by 1080 with aspect 1 gives a
    // 1080 square at x offset 420.
    if (vp.width / vp.height > a)
        w = vp.height * a;
    else
        h = vp.width / a;
    return {vp.x + (vp.width - w) * 0.5f, vp.y + (vp.height - h) * 0.5f, w, h};
}

} // namespace engine
