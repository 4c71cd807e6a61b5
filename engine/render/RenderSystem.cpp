/*
 * Runs a world's drawing: keeps the backend the frames go to, fits the design aspect into its
 * output and draws one frame per render phase. The constructor hooks event pumping into the input
 * phase and RenderFrame into the render phase. RenderFrame paints the bars, lets DrawWorld draw
 * the sorted renderers, runs the overlays, saves pending screenshots and then presents. Renderers
 * and cameras are held as plain pointers, so they have to unregister before they die. A change of
 * backend goes through SetBackend, which empties the caches' hold on the old one first.
 */
#include "engine/render/RenderSystem.h"

#include <SDL.h>

#include <algorithm>
#include <cstdio>

#include "engine/input/Input.h"
#include "engine/log/Log.h"
#include "engine/render/Camera.h"
#include "engine/render/Painter.h"
#include "engine/render/Renderer.h"
#include "engine/scene/Engine.h"
#include "engine/time/Time.h"

namespace engine {

RenderSystem::RenderSystem(World& world, Vec2 designSize) : designSize_(designSize) {
    // Written as a negated test so that NaN is caught along with zero and negative sizes; Viewport
    // divides by the height.
    if (!(designSize_.x > 0 && designSize_.y > 0)) designSize_ = {1, 1};
    SetBackend(CreateNullBackend(designSize_));
    pumpHook_ = world.loop().AddHook(
        FramePhase::Input,
        [this] {
            backend_->PumpEvents();
            // Set after the events are pumped, so a resize counts in the same frame.
            Input::SetScreenSize(backend_->OutputSize());
        },
        -100);
    renderHook_ = world.loop().AddHook(
        FramePhase::Render, [this] { RenderFrame(); }, 0);
}

RenderSystem::~RenderSystem() {
    // Textures belong to the backend's renderer and must go first.
    textures_.SetBackend(nullptr);
    texts_.SetBackend(nullptr);
}

// The caches let go of the old backend before the assignment destroys it, since their textures
// belong to its renderer; then they are pointed at the new one.
void RenderSystem::SetBackend(std::unique_ptr<RenderBackend> b) {
    textures_.SetBackend(nullptr);
    texts_.SetBackend(nullptr);
    backend_ = std::move(b);
    textures_.SetBackend(backend_.get());
    texts_.SetBackend(backend_.get());
    Input::SetScreenSize(backend_->OutputSize());
}

void RenderSystem::Shutdown() {
    // Window and renderer have to be destroyed while SDL is still running.
    UseNull();
    SDL_Quit();
}

void RenderSystem::UseNull(Vec2 size) {
    SetBackend(CreateNullBackend(size.x > 0 && size.y > 0 ? size : designSize_));
}

common::Status RenderSystem::UseOffscreen(int width, int height) {
    // The new backend is opened before the old one is touched, so a failure leaves the current one
    // in use.
    auto b = CreateOffscreenBackend(width, height);
    if (!b) return b.Error();
    SetBackend(std::move(*b));
    return {};
}

common::Status RenderSystem::UseWindow(int width, int height, const std::string& title) {
    auto b = CreateWindowBackend(width, height, title);
    if (!b) return b.Error();
    SetBackend(std::move(*b));
    return {};
}

// With a 2:1 design, a 1200x500 output is too wide and gives {100, 0, 1000, 500}; a 1000x800
// output is too tall and gives {0, 150, 1000, 500}. An empty output gives an empty rectangle.
Rect RenderSystem::Viewport() const {
    Vec2 out = backend_->OutputSize();
    float design = designSize_.x / designSize_.y;
    if (out.x <= 0 || out.y <= 0) return {0, 0, 0, 0};
    float w = out.x, h = out.y;
    if (out.x / out.y > design)
        w = std::round(out.y * design);
    else
        h = std::round(out.x / design);
    return {std::floor((out.x - w) * 0.5f), std::floor((out.y - h) * 0.5f), w, h};
}

int RenderSystem::AddOverlay(int order, Overlay overlay) {
    int id = nextOverlay_++;
    overlays_.push_back({id, order, std::move(overlay)});
    // A stable sort keeps overlays of equal order in the sequence they were added.
    std::stable_sort(overlays_.begin(), overlays_.end(), [](auto& a, auto& b) { return a.order < b.order; });
    return id;
}

void RenderSystem::RemoveOverlay(int id) {
    std::erase_if(overlays_, [id](auto& o) { return o.id == id; });
}

void RenderSystem::Register(Renderer* r) {
    if (std::find(renderers_.begin(), renderers_.end(), r) == renderers_.end()) renderers_.push_back(r);
}

void RenderSystem::Unregister(Renderer* r) {
    std::erase(renderers_, r);
}

void RenderSystem::Register(Camera* c) {
    if (std::find(cameras_.begin(), cameras_.end(), c) == cameras_.end()) cameras_.push_back(c);
}

void RenderSystem::Unregister(Camera* c) {
    std::erase(cameras_, c);
}

void RenderSystem::RequestScreenshot(std::filesystem::path file) {
    pendingShots_.push_back(std::move(file));
}

void RenderSystem::ScreenshotEvery(double seconds, std::filesystem::path dir) {
    shotEvery_ = seconds;
    shotDir_ = std::move(dir);
    // The first shot comes one full interval from now; an interval of zero or less turns the
    // series off.
    nextShot_ = Time::unscaledTime() + seconds;
}

void RenderSystem::DrawWorld(Painter& p, const Rect& viewport) {
    Camera* cam = Camera::main();
    p.FillPixelRect(viewport, cam ? cam->backgroundColor() : Color::Black());
    if (!cam) return;
    Affine2 toPixels = cam->WorldToPixelMatrix(viewport);
    // The orthographic size is half the visible height: 500 pixels at size 5 make 50 pixels per
    // unit. The lower bound prevents a division by zero.
    float pixelsPerUnit = viewport.height / (2.0f * std::max(cam->orthographicSize(), 1e-4f));
    sorted_.clear();
    for (Renderer* r : renderers_)
        if (r->isActiveAndEnabled() && r->color().a > 0.0f) sorted_.push_back(r);
    // Depths are read once up front, so the many comparisons of the sort use stored values.
    for (Renderer* r : sorted_)
        r->PrepareSort();
    std::stable_sort(sorted_.begin(), sorted_.end(),
                     [](const Renderer* a, const Renderer* b) { return a->DrawsBefore(*b); });
    for (Renderer* r : sorted_)
        r->Draw(p, toPixels, pixelsPerUnit);
    cam->DrawLetterbox(p, viewport);
}

void RenderSystem::RenderFrame() {
    if (!backend_->Draws()) {
        pendingShots_.clear();
        texts_.EndFrame(); // texts are still measured without a screen; their entries age all the same
        return;
    }
    // Comes before the skip below, so that a shot falling due now still gets its frame drawn.
    QueueDueScreenshot();
    if (drawOnlySaved_ && pendingShots_.empty()) {
        texts_.EndFrame();
        return;
    }
    Rect vp = Viewport();
    Vec2 out = backend_->OutputSize();
    {
        Painter p(*backend_);
        // Only the bars are cleared: the viewport is filled by the camera's background anyway.
        if (vp.x > 0) {
            p.FillPixelRect({0, 0, vp.x, out.y}, barColor_);
            // The right bar takes whatever is left, including the odd pixel that Viewport's
            // rounding down leaves over.
            p.FillPixelRect({vp.x + vp.width, 0, out.x - vp.x - vp.width, out.y}, barColor_);
        }
        if (vp.y > 0) {
            p.FillPixelRect({0, 0, out.x, vp.y}, barColor_);
            p.FillPixelRect({0, vp.y + vp.height, out.x, out.y - vp.y - vp.height}, barColor_);
        }
        p.SetClip(&vp);
        DrawWorld(p, vp);
        // Iterates over a copy because an overlay may add or remove overlays while it runs; such
        // changes show from the next frame.
        for (auto& o : std::vector<OverlayEntry>(overlays_))
            o.fn(p);
        p.Flush();
        p.SetClip(nullptr);
    }
    // Read back before Present, after which the back buffer's contents are no longer defined.
    SaveScreenshots();
    backend_->Present();
    texts_.EndFrame();
}

void RenderSystem::QueueDueScreenshot() {
    if (shotEvery_ > 0 && Time::unscaledTime() + 1e-9 >= nextShot_) {
        // Advances from the planned time, not from now, so late frames cause no drift: with 0.5 s
        // steps, a shot due at 10.5 and taken at 10.52 is followed by one at 11.0.
        nextShot_ += shotEvery_;
        std::error_code ec;
        std::filesystem::create_directories(shotDir_, ec);
        char name[32];
        std::snprintf(name, sizeof name, "shot_%04d.png", ++shotNumber_);
        pendingShots_.push_back(shotDir_ / name);
    }
}

void RenderSystem::SaveScreenshots() {
    for (auto& file : pendingShots_) {
        if (auto saved = backend_->SavePNG(file)) {
            ++shotsWritten_;
        } else {
            Log::Error("Screenshot failed: " + saved.Error().message);
            shotEvery_ = 0; // one message, not one a frame
        }
    }
    pendingShots_.clear();
}

float Screen::width() {
    return RenderSystem::Instance().Viewport().width;
}
float Screen::height() {
    return RenderSystem::Instance().Viewport().height;
}

Vec2 Screen::FromWindow(Vec2 p) {
    Rect vp = RenderSystem::Instance().Viewport();
    // With the viewport {0, 150, 1000, 500}, output pixel (10, 160) becomes (10, 490); ToWindow
    // reverses this.
    return {p.x - vp.x, vp.height - (p.y - vp.y)};
}

Vec2 Screen::ToWindow(Vec2 s) {
    Rect vp = RenderSystem::Instance().Viewport();
    return {vp.x + s.x, vp.y + vp.height - s.y};
}

} // namespace engine
