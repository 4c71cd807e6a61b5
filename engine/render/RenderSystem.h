#pragma once
// A world's drawing: which backend frames go to, the design size the output is letterboxed to (the
// program's setting), the picture and text caches, the cameras and renderers, and the frame's draw
// pass (world renderers sorted, then the overlays such as UI canvases, then present). A world module:
// once installed, window events are pumped in the input phase and the frame is drawn in the render
// phase.
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/render/RenderBackend.h"
#include "engine/render/TextCache.h"
#include "engine/render/TextEntry.h"
#include "engine/render/TextureCache.h"
#include "engine/scene/Engine.h"

namespace engine {

class Camera;
class Painter;
class Renderer;

class RenderSystem : public WorldModule {
public:
    // The current world's rendering.
    static RenderSystem& Instance() { return World::Current().Get<RenderSystem>(); }
    // The current world's rendering when it has one (registries that a renderer leaves).
    static RenderSystem* Find() {
        World* w = World::TryCurrent();
        return w ? w->Find<RenderSystem>() : nullptr;
    }
    ~RenderSystem() override;

    // The size every screen is laid out for (the aspect the output is letterboxed to).
    Vec2 DesignSize() const { return designSize_; }

    // The null backend (the one a world starts with) reports this output size; the design size
    // when none is given.
    void UseNull(Vec2 size = {});
    bool UseOffscreen(int width, int height, std::string& error);
    bool UseWindow(int width, int height, const std::string& title, std::string& error);
    RenderBackend& Backend() { return *backend_; }
    // At the program's end: back to the null backend and SDL shut down (its drivers' memory freed).
    // SDL is process-wide: no other world may draw or play sound after this.
    void Shutdown();
    BackendKind Kind() const { return backend_->Kind(); }

    // The part of the output showing the game: the largest rectangle of the design's aspect, centred;
    // the rest is letterbox bars.
    Rect Viewport() const;
    void SetBarColor(Color c) { barColor_ = c; }
    // Output pixels per design pixel inside the viewport.
    float DesignScale() const { return Viewport().height / designSize_.y; }
    Color BarColor() const { return barColor_; }

    TextureCache& Textures() { return textures_; }
    TextCache& Texts() { return texts_; }

    // Drawn after the world, in order (lower first), inside the viewport.
    using Overlay = std::function<void(Painter&)>;
    int AddOverlay(int order, Overlay overlay);
    void RemoveOverlay(int id);

    // Draws and presents one frame (the render-phase hook calls it).
    void RenderFrame();
    // Saves the next drawn frame.
    void RequestScreenshot(std::filesystem::path file);
    // Numbered screenshots (shot_0001.png, ...) every so many seconds of the engine clock.
    void ScreenshotEvery(double seconds, std::filesystem::path dir);
    int ScreenshotsWritten() const { return shotsWritten_; }

    // World renderers register while enabled.
    void Register(Renderer* r);
    void Unregister(Renderer* r);
    const std::vector<Renderer*>& Renderers() const { return renderers_; }

    // Enabled cameras, in order of enabling.
    void Register(Camera* c);
    void Unregister(Camera* c);
    const std::vector<Camera*>& Cameras() const { return cameras_; }

    // Typed text waiting for the focused text field.
    TextEntryState& TextEntries() { return textEntry_; }

private:
    friend class World;
    RenderSystem(World& world, Vec2 designSize);
    void SetBackend(std::unique_ptr<RenderBackend> b);
    void DrawWorld(Painter& p, const Rect& viewport);
    void TakeScreenshots();

    std::unique_ptr<RenderBackend> backend_;
    TextureCache textures_;
    TextCache texts_;
    Color barColor_{0.06f, 0.07f, 0.12f, 1};
    struct OverlayEntry {
        int id;
        int order;
        Overlay fn;
    };
    std::vector<OverlayEntry> overlays_;
    int nextOverlay_ = 1;
    Vec2 designSize_;
    std::vector<Renderer*> renderers_;
    std::vector<Renderer*> sorted_;
    std::vector<Camera*> cameras_;
    TextEntryState textEntry_;
    std::vector<std::filesystem::path> pendingShots_;
    double shotEvery_ = 0;
    double nextShot_ = 0;
    std::filesystem::path shotDir_;
    int shotsWritten_ = 0;
    int shotNumber_ = 0;
    FrameHook pumpHook_;
    FrameHook renderHook_;
};

// Size of the current world's viewport in pixels, and pointer positions in its coordinates (origin at the
// bottom-left, y up).
class Screen {
public:
    static float width();
    static float height();
    // Output pixels (what the window reports, y down) -> screen coordinates.
    static Vec2 FromWindow(Vec2 windowPixels);
    // Screen coordinates -> output pixels.
    static Vec2 ToWindow(Vec2 screen);
};

} // namespace engine
