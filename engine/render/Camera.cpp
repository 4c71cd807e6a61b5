/*
 * Converts between world, viewport and pixel coordinates using the transform's position, the
 * orthographic size and the screen's aspect. The camera is registered with the RenderSystem while
 * enabled, and main() picks from that list. Screen conversions go through the viewport ones, so
 * the projection is worked out in one place, while WorldToPixelMatrix gives drawing code its own
 * map with y pointing down.
 */
#include "engine/render/Camera.h"

#include <algorithm>
#include <vector>

#include "engine/render/CameraLetterbox.h"
#include "engine/render/Painter.h"
#include "engine/render/RenderSystem.h"
#include "engine/scene/GameObject.h"

namespace engine {

Camera* Camera::main() {
    RenderSystem* render = RenderSystem::Find();
    if (!render) return nullptr;
    const auto& cams = render->Cameras();
    for (Camera* c : cams)
        if (c->gameObject().CompareTag("MainCamera")) return c;
    return cams.empty() ? nullptr : cams.front();
}

void Camera::OnEnable() {
    RenderSystem::Instance().Register(this);
}

void Camera::OnDisable() {
    // Find may return null, so a camera can be disabled when there is no render system.
    if (RenderSystem* render = RenderSystem::Find()) render->Unregister(this);
}
Camera::~Camera() {
    // Leaves no dangling pointer in the list when the camera is destroyed while still registered.
    if (RenderSystem* render = RenderSystem::Find()) render->Unregister(this);
}

float Camera::pixelWidth() const {
    return Screen::width();
}
float Camera::pixelHeight() const {
    return Screen::height();
}
float Camera::aspect() const {
    float h = pixelHeight();
    if (h > 0) return pixelWidth() / h;
    // Without a screen height the design size supplies the proportions, which avoids a division by
    // zero.
    Vec2 design = RenderSystem::Instance().DesignSize();
    return design.x / design.y;
}

Vec3 Camera::ViewportToWorldPoint(Vec3 v) const {
    Vec3 pos = transform().position();
    float halfH = orthographicSize_, halfW = orthographicSize_ * aspect();
    // Maps 0..1 to -1..1 around the camera: with a half width of 8, x = 0.75 lies 4 units right of
    // it.
    return {pos.x + (v.x * 2 - 1) * halfW, pos.y + (v.y * 2 - 1) * halfH, v.z};
}

Vec3 Camera::WorldToViewportPoint(Vec3 w) const {
    Vec3 pos = transform().position();
    // The floor keeps the divisions below finite when the size is zero or negative.
    float halfH = std::max(orthographicSize_, 1e-6f), halfW = halfH * aspect();
    return {((w.x - pos.x) / halfW + 1) * 0.5f, ((w.y - pos.y) / halfH + 1) * 0.5f, w.z - pos.z};
}

Vec3 Camera::WorldToScreenPoint(Vec3 w) const {
    Vec3 v = WorldToViewportPoint(w);
    return {v.x * pixelWidth(), v.y * pixelHeight(), v.z};
}

Vec3 Camera::ScreenToWorldPoint(Vec3 s) const {
    float pw = pixelWidth(), ph = pixelHeight();
    return ViewportToWorldPoint({pw > 0 ? s.x / pw : 0, ph > 0 ? s.y / ph : 0, s.z});
}

Affine2 Camera::WorldToPixelMatrix(const Rect& vp) const {
    Vec3 pos = transform().position();
    // Pixels per world unit: a viewport 1080 high with size 5 shows 10 units, so 108.
    float ppu = vp.height / (2.0f * std::max(orthographicSize_, 1e-6f));
    // World y up becomes pixel y down; the camera's position lands on the viewport's centre.
    return {ppu, 0, 0, -ppu, vp.x + vp.width * 0.5f - pos.x * ppu, vp.y + vp.height * 0.5f + pos.y * ppu};
}

void Camera::DrawLetterbox(Painter& p, const Rect& vp) const {
    auto* box = GetComponent<CameraLetterbox>();
    if (!box || !box->isActiveAndEnabled() || !box->BarsShown()) return;
    Rect in = box->FramedRect(vp);
    // The framed part is centred, so the space above it equals the space below and one test
    // decides both bars.
    if (in.y > vp.y) {
        p.FillPixelRect({vp.x, vp.y, vp.width, in.y - vp.y}, box->barColor);
        p.FillPixelRect({vp.x, in.y + in.height, vp.width, vp.y + vp.height - in.y - in.height},
                        box->barColor);
    }
    if (in.x > vp.x) {
        p.FillPixelRect({vp.x, vp.y, in.x - vp.x, vp.height}, box->barColor);
        p.FillPixelRect({in.x + in.width, vp.y, vp.x + vp.width - in.x - in.width, vp.height}, box->barColor);
    }
}

} // namespace engine
