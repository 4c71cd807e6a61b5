// The software renderer: frames drawn by our own rasteriser into memory, for screenshots, headless
// runs and the tests that read pixels back. SDL only converts pictures and writes the PNG files.
#include <SDL.h>
#include <SDL_image.h>

#include <cstring>

#include "engine/log/Log.h"
#include "engine/render/RenderBackend.h"
#include "engine/render/detail/PixelMath.h"
#include "engine/render/detail/SoftwareCanvas.h"

namespace engine {

namespace {

// Packs a colour as 0xAARRGGBB with its channels already scaled by alpha: white at alpha 128
// becomes 0x80808080.
uint32_t Premultiplied(Color c) {
    Rgba8 p = Rgba8::From(c);
    return pixel::Premultiply(p.r, p.g, p.b, p.a);
}

// Passes each drawing call on to canvas_, with plain colours premultiplied on the way and vertices
// handed over as they are. The frame stays in canvas_, so Present has nothing to do, and SavePNG
// and ReadPixel read the same pixels back.
class OffscreenBackend final : public RenderBackend {
public:
    OffscreenBackend(int width, int height) : canvas_(width, height) {}
    BackendKind Kind() const override { return BackendKind::Offscreen; }
    Vec2 OutputSize() const override {
        return {static_cast<float>(canvas_.width()), static_cast<float>(canvas_.height())};
    }
    bool Draws() const override { return true; }
    void Clear(Color c) override { canvas_.Clear(Premultiplied(c)); }
    void DrawGeometry(const Vertex* v, int nv, const int* idx, int ni, const Texture* tex,
                      bool blend) override {
        if (nv > 0) canvas_.FillTriangles(v, nv, idx, ni, tex, blend);
    }
    void FillRects(const Rect* rects, int n, Color c) override {
        if (n > 0) canvas_.FillRects(rects, n, Premultiplied(c));
    }
    // A run's level is its coverage in steps of 1/levels, and colours are worked out for levels 1
    // to levels - 1. With levels at 1 or below there is no such step, so nothing is drawn.
    void FillCoverage(const CoverageRun* runs, int n, int levels, Color c) override {
        if (n <= 0 || levels <= 1) return;
        // Each level's colour is worked out once, the first time a run asks for it (none is unknown).
        levelColours_.assign(static_cast<size_t>(levels), kUnknown);
        for (int i = 0; i < n; ++i) {
            const int level = runs[i].level;
            // The range tests come before the lookup, since a level outside the table must not
            // index it.
            if (level <= 0 || level >= levels || levelColours_[static_cast<size_t>(level)] != kUnknown)
                continue;
            // Coverage scales only the alpha: with 4 levels and an alpha of 0.8, level 1 gets 0.2
            // and level 3 gets 0.6.
            levelColours_[static_cast<size_t>(level)] =
                Premultiplied(c.WithAlpha(c.a * static_cast<float>(level) / static_cast<float>(levels)));
        }
        canvas_.FillCoverage(runs, n, levelColours_.data(), levels);
    }
    void DrawTexture(const Texture& t, const Rect& src, const Rect& dst, Color tint, bool flipX,
                     bool flipY) override {
        canvas_.DrawPicture(t, src, dst, Premultiplied(tint), flipX, flipY);
    }
    void SetClip(const Rect* px) override { canvas_.SetClip(px); }
    void Present() override {}

    // The surface is only read and is not freed here; just the converted copy is. A null surface
    // or a failed conversion gives a null texture.
    std::unique_ptr<Texture> CreateTexture(SDL_Surface* surface) override {
        if (!surface) return nullptr;
        // Converting first leaves the loop a single layout to unpack, whatever format the picture
        // came in.
        SDL_Surface* argb = SDL_ConvertSurfaceFormat(surface, SDL_PIXELFORMAT_ARGB8888, 0);
        if (!argb) {
            Log::Error(std::string("Cannot read a picture for the software renderer: ") + SDL_GetError());
            return nullptr;
        }
        const int w = argb->w, h = argb->h;
        std::vector<uint32_t> pixels(static_cast<size_t>(w) * static_cast<size_t>(h));
        for (int y = 0; y < h; ++y) {
            // The pitch is a row's length in bytes and can exceed w * 4, so rows are stepped on a
            // byte pointer. The output rows are packed with no gap.
            const auto* in = reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(argb->pixels) +
                                                               static_cast<size_t>(y) * argb->pitch);
            uint32_t* out = pixels.data() + static_cast<size_t>(y) * w;
            for (int x = 0; x < w; ++x) {
                const uint32_t p = in[x];
                out[x] = pixel::Premultiply((p >> 16) & 0xFF, (p >> 8) & 0xFF, p & 0xFF, p >> 24);
            }
        }
        SDL_FreeSurface(argb);
        return std::make_unique<Texture>(std::move(pixels), w, h);
    }

    common::Status SavePNG(const std::filesystem::path& file) override {
        const int w = canvas_.width(), h = canvas_.height();
        // This format has the canvas's own word layout, so pixels can be copied whole. Forcing the
        // alpha on a premultiplied colour gives the picture over black: 0x80808080 is saved as the
        // grey 0xFF808080.
        SDL_Surface* shot = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888);
        if (!shot) return common::Fail(SDL_GetError());
        // The frame is opaque; a pixel never drawn on is black.
        for (int y = 0; y < h; ++y) {
            const uint32_t* in = canvas_.Row(y);
            auto* out = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(shot->pixels) +
                                                    static_cast<size_t>(y) * shot->pitch);
            for (int x = 0; x < w; ++x)
                out[x] = in[x] | 0xFF000000u;
        }
        common::Status result;
        // The outcome is held in result so that the surface is freed on failure too, and SDL's
        // error text is read before that call can change it.
        if (IMG_SavePNG(shot, file.string().c_str()) != 0)
            result = common::Fail("cannot write " + file.string() + ": " + SDL_GetError());
        SDL_FreeSurface(shot);
        return result;
    }
    // Rows count down from the top, as in the saved PNG, unlike the camera's screen coordinates,
    // which start at the bottom. Alpha is reported as 1 to match the opaque PNG; a point outside
    // the canvas gives Color::Clear() instead of reading past the pixels.
    Color ReadPixel(int x, int y) override {
        if (x < 0 || y < 0 || x >= canvas_.width() || y >= canvas_.height()) return Color::Clear();
        const uint32_t px = canvas_.Row(y)[x];
        auto channel = [px](int shift) { return static_cast<float>((px >> shift) & 0xFF) / 255.0f; };
        return {channel(16), channel(8), channel(0), 1.0f};
    }

private:
    SoftwareCanvas canvas_;
    // A member so that its buffer is reused from one FillCoverage call to the next.
    std::vector<uint32_t> levelColours_;
    // No premultiplied colour has a channel above its alpha.
    static constexpr uint32_t kUnknown = 0x00FFFFFFu;
};

} // namespace

// The size is checked before the backend is built, because its constructor makes the canvas at
// once and returns no status. A request for 0x600 comes back as a failed Result that names the
// size.
common::Result<std::unique_ptr<RenderBackend>> CreateOffscreenBackend(int width, int height) {
    if (width <= 0 || height <= 0)
        return common::Fail("cannot draw offscreen at " + std::to_string(width) + "x" +
                            std::to_string(height) + ": the size must be positive");
    return std::unique_ptr<RenderBackend>(std::make_unique<OffscreenBackend>(width, height));
}

} // namespace engine
