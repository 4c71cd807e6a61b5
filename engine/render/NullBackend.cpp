// The backend of tests and plain headless runs: frames go nowhere.
#include <SDL.h>

#include "engine/render/RenderBackend.h"

namespace engine {

namespace {
class NullBackend final : public RenderBackend {
public:
    // The size is fixed here, so code that lays out by output size still gets a usable answer.
    explicit NullBackend(Vec2 size) : size_(size) {}
    BackendKind Kind() const override { return BackendKind::Null; }
    Vec2 OutputSize() const override { return size_; }
    bool Draws() const override { return false; }
    void Clear(Color) override {}
    void DrawGeometry(const Vertex*, int, const int*, int, const Texture*, bool) override {}
    void FillRects(const Rect*, int, Color) override {}
    void DrawTexture(const Texture&, const Rect&, const Rect&, Color, bool, bool) override {}
    void SetClip(const Rect*) override {}
    void Present() override {}
    std::unique_ptr<Texture> CreateTexture(SDL_Surface* surface) override {
        // The texture has no renderer handle but keeps the picture's dimensions, so code that
        // reads sizes still works; a null surface gives 0 by 0. The surface is only read here, not
        // freed.
        return std::make_unique<Texture>(nullptr, surface ? surface->w : 0, surface ? surface->h : 0);
    }
    common::Status SavePNG(const std::filesystem::path& file) override {
        // Reports failure rather than success, so a caller does not go looking for a file that was
        // not written.
        return common::Fail("cannot save " + file.string() + ": the null renderer draws nothing");
    }
    // No pixels are kept, so every position reads as clear.
    Color ReadPixel(int, int) override { return Color::Clear(); }

private:
    Vec2 size_;
};
} // namespace

std::unique_ptr<RenderBackend> CreateNullBackend(Vec2 size) {
    return std::make_unique<NullBackend>(size);
}

} // namespace engine
