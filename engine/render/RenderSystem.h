#pragma once
// The engine's drawing: which backend frames go to, the portrait design the output is letterboxed
// to, the picture and text caches, and the frame's draw pass (world renderers sorted, then the
// overlays such as UI canvases, then present). Joins the frame loop on first use: window events are
// pumped in the input phase, the frame is drawn in the render phase.
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/render/RenderBackend.h"
#include "engine/render/TextCache.h"
#include "engine/render/TextureCache.h"

namespace engine {

class Painter;
class Renderer;

class RenderSystem {
public:
    static RenderSystem& Instance();
    // False once the program's exit has torn the system down (components destroyed later skip it).
    static bool Alive();
    ~RenderSystem();

    // Portrait design every screen is laid out for.
    static constexpr float kDesignWidth = 1080;
    static constexpr float kDesignHeight = 1920;

    // The null backend (the default) reports this output size.
    void UseNull(Vec2 size = {kDesignWidth, kDesignHeight});
    bool UseOffscreen(int width, int height, std::string& error);
    bool UseWindow(int width, int height, const std::string& title, std::string& error);
    RenderBackend& Backend() { return *backend_; }
    // At the program's end: back to the null backend and SDL shut down (its drivers' memory freed).
    void Shutdown();
    BackendKind Kind() const { return backend_->Kind(); }

    // The part of the output showing the game: the largest rectangle of the design's aspect, centred;
    // the rest is letterbox bars.
    Rect Viewport() const;
    void SetBarColor(Color c) { barColor_ = c; }
    // Output pixels per design pixel inside the viewport.
    float DesignScale() const { return Viewport().height / kDesignHeight; }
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

private:
    RenderSystem();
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
    std::vector<Renderer*> renderers_;
    std::vector<Renderer*> sorted_;
    std::vector<std::filesystem::path> pendingShots_;
    double shotEvery_ = 0;
    double nextShot_ = 0;
    std::filesystem::path shotDir_;
    int shotsWritten_ = 0;
    int shotNumber_ = 0;
};

// Size of the game's viewport in pixels, and pointer positions in its coordinates (origin at the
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
