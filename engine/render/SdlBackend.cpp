// The window: SDL's accelerated renderer (OffscreenBackend.cpp draws the same frames in software).
#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <string>
#include <vector>

#include "engine/input/Input.h"
#include "engine/log/Log.h"
#include "engine/render/RenderBackend.h"
#include "engine/render/TextEntry.h"
#include "engine/scene/Engine.h"

namespace engine {

namespace {

// SDL is the process's, not a world's: its subsystems are started once and stay up for every world
// (audio shares them); the program ends SDL with RenderSystem::Shutdown.
common::Status EnsureSdl(Uint32 flags) {
    // The test needs all the asked subsystems: with one of two flags running, SDL_WasInit returns
    // just that one, the comparison fails and both are asked for.
    if (SDL_WasInit(flags) == flags) return {};
    if (SDL_InitSubSystem(flags) != 0) return common::Fail(SDL_GetError());
    return {};
}

// Draws through the SDL renderer that a derived class creates and stores in renderer_. Geometry,
// fills and pictures report to Check, so a refused draw is logged and the frame goes on. blending_
// mirrors the blend mode held inside SDL and must change together with it.
class SdlBackend : public RenderBackend {
public:
    ~SdlBackend() override {
        if (renderer_) SDL_DestroyRenderer(renderer_);
    }
    Vec2 OutputSize() const override {
        int w = 0, h = 0;
        SDL_GetRendererOutputSize(renderer_, &w, &h);
        return {static_cast<float>(w), static_cast<float>(h)};
    }
    bool Draws() const override { return true; }

    void Clear(Color c) override {
        // SDL keeps the clip between frames, so one left over from the last frame would go on
        // cutting what is drawn after this clear.
        SDL_RenderSetClipRect(renderer_, nullptr);
        Rgba8 p = Rgba8::From(c);
        SDL_SetRenderDrawColor(renderer_, p.r, p.g, p.b, p.a);
        SDL_RenderClear(renderer_);
    }
    void DrawGeometry(const Vertex* v, int nv, const int* idx, int ni, const Texture* tex,
                      bool blend) override {
        if (nv <= 0) return;
        // SDL blends textured geometry by the texture's own mode, set in CreateTexture, so the
        // renderer's mode and the blend argument matter only without a texture.
        if (!tex) SetBlend(blend);
        Check(SDL_RenderGeometry(renderer_, tex ? tex->Handle() : nullptr,
                                 reinterpret_cast<const SDL_Vertex*>(v), nv, idx, ni),
              "triangles");
    }
    void FillRects(const Rect* rects, int n, Color c) override {
        if (n <= 0) return;
        // Alpha from 0.999 up becomes byte 255 in Rgba8::From (0.999 * 255 + 0.5 = 255.2), so
        // skipping the blend loses nothing.
        SetBlend(c.a < 0.999f);
        Rgba8 p = Rgba8::From(c);
        SDL_SetRenderDrawColor(renderer_, p.r, p.g, p.b, p.a);
        static_assert(sizeof(Rect) == sizeof(SDL_FRect));
        Check(SDL_RenderFillRectsF(renderer_, reinterpret_cast<const SDL_FRect*>(rects), n), "rectangles");
    }
    void DrawTexture(const Texture& t, const Rect& src, const Rect& dst, Color tint, bool flipX,
                     bool flipY) override {
        if (!t.Handle()) return;
        Rgba8 p = Rgba8::From(tint);
        SDL_SetTextureColorMod(t.Handle(), p.r, p.g, p.b);
        SDL_SetTextureAlphaMod(t.Handle(), p.a);
        SDL_Rect s{static_cast<int>(std::lround(src.x)), static_cast<int>(std::lround(src.y)),
                   static_cast<int>(std::lround(src.width)), static_cast<int>(std::lround(src.height))};
        SDL_FRect d{dst.x, dst.y, dst.width, dst.height};
        int flip = (flipX ? SDL_FLIP_HORIZONTAL : 0) | (flipY ? SDL_FLIP_VERTICAL : 0);
        Check(
            SDL_RenderCopyExF(renderer_, t.Handle(), &s, &d, 0, nullptr, static_cast<SDL_RendererFlip>(flip)),
            "a picture");
        // Geometry batches tint through their vertices and expect an untinted texture.
        SDL_SetTextureColorMod(t.Handle(), 255, 255, 255);
        SDL_SetTextureAlphaMod(t.Handle(), 255);
    }
    void SetClip(const Rect* px) override {
        if (!px) {
            SDL_RenderSetClipRect(renderer_, nullptr);
            return;
        }
        // The corner is cut to a whole pixel and the size rounded to the nearest: x 10.7 and width
        // 99.6 give 10 and 100.
        SDL_Rect r{static_cast<int>(px->x), static_cast<int>(px->y), static_cast<int>(px->width + 0.5f),
                   static_cast<int>(px->height + 0.5f)};
        SDL_RenderSetClipRect(renderer_, &r);
    }
    std::unique_ptr<Texture> CreateTexture(SDL_Surface* surface) override {
        // No surface gives null without a log line. A surface that is passed in is not freed here.
        if (!surface) return nullptr;
        SDL_Texture* t = SDL_CreateTextureFromSurface(renderer_, surface);
        if (!t) {
            Log::Error(std::string("Cannot upload a picture to the renderer: ") + SDL_GetError());
            return nullptr;
        }
        SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
        // A picture drawn at another size blends its pixels rather than repeating them as blocks, in
        // the software renderer as in the window.
        SDL_SetTextureScaleMode(t, SDL_ScaleModeLinear);
        // The Texture owns the handle from here on. It has to be destroyed while the renderer
        // still exists, since SDL frees a renderer's textures along with it.
        return std::make_unique<Texture>(t, surface->w, surface->h);
    }
    common::Status SavePNG(const std::filesystem::path& file) override {
        Vec2 size = OutputSize();
        int w = static_cast<int>(size.x), h = static_cast<int>(size.y);
        SDL_Surface* shot = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888);
        if (!shot) return common::Fail(SDL_GetError());
        bool ok = SDL_RenderReadPixels(renderer_, nullptr, SDL_PIXELFORMAT_ARGB8888, shot->pixels,
                                       shot->pitch) == 0;
        if (ok) {
            // The frame is opaque; reading a cleared alpha would make a see-through picture.
            SDL_SetSurfaceBlendMode(shot, SDL_BLENDMODE_NONE);
            // pitch counts bytes and may include padding, so one row down is pitch / 4 pixels,
            // which can be more than w.
            auto* px = static_cast<Uint32*>(shot->pixels);
            for (int y = 0; y < h; ++y)
                for (int x = 0; x < w; ++x)
                    px[y * (shot->pitch / 4) + x] |= 0xFF000000u;
            ok = IMG_SavePNG(shot, file.string().c_str()) == 0;
        }
        common::Status result;
        if (!ok) result = common::Fail("cannot write " + file.string() + ": " + SDL_GetError());
        SDL_FreeSurface(shot);
        return result;
    }
    Color ReadPixel(int x, int y) override {
        SDL_Rect r{x, y, 1, 1};
        Uint32 px = 0;
        if (SDL_RenderReadPixels(renderer_, &r, SDL_PIXELFORMAT_ARGB8888, &px, 4) != 0) return Color::Clear();
        // A pixel of 0xFF3366CC gives 51, 102 and 204 of 255, so red 0.2, green 0.4 and blue 0.8.
        auto channel = [px](int shift) { return static_cast<float>((px >> shift) & 0xFF) / 255.0f; };
        return {channel(16), channel(8), channel(0), 1.0f};
    }

protected:
    // A draw SDL refuses leaves a hole in the frame. It comes back every frame, so each reason is
    // said once, and only the first few (a reason may hold the numbers of its frame).
    void Check(int result, const char* what) {
        constexpr size_t kReasonsSaid = 5;
        // The set stops growing at six: reasons one to five are logged, the sixth brings the
        // closing message, and later calls return here before asking SDL for its error.
        if (result == 0 || refusals_.size() > kReasonsSaid) return;
        if (!refusals_.insert(SDL_GetError()).second) return;
        if (refusals_.size() > kReasonsSaid)
            Log::Error("The renderer refuses more draws; they are no longer logged");
        else
            Log::Error(std::string("The renderer refused to draw ") + what + ": " + SDL_GetError());
    }
    // Opaque drawing skips blending, which the software renderer does much faster.
    void SetBlend(bool blend) {
        if (blend == blending_) return;
        blending_ = blend;
        SDL_SetRenderDrawBlendMode(renderer_, blend ? SDL_BLENDMODE_BLEND : SDL_BLENDMODE_NONE);
    }
    SDL_Renderer* renderer_ = nullptr;
    bool blending_ = true;
    std::set<std::string> refusals_;
};

// Opens the window, turns SDL events into input and gathers plain fills into one batch. SDL does
// not know the waiting fills yet, so each other method that draws, clears, clips, reads back or
// presents calls FlushRects first. A new one must do so too, or the fills land on top of later
// drawing.
class WindowBackend final : public SdlBackend {
public:
    common::Status Open(int w, int h, const std::string& title) {
        if (auto started = EnsureSdl(SDL_INIT_VIDEO | SDL_INIT_EVENTS); !started) return started;
        // Without a display SDL may still start a video driver that shows nothing; that is no window.
        const char* driver = SDL_GetCurrentVideoDriver();
        std::string name = driver ? driver : "";
        if (name == "offscreen" || name == "dummy" || name == "evdev") {
            SDL_QuitSubSystem(SDL_INIT_VIDEO);
            return common::Fail("no display found (SDL video driver '" + name + "')");
        }
        SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "linear");
        // Touches arrive as finger events; the synthesised mouse copies would press twice.
        SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
        window_ = SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, w, h,
                                   SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
        if (!window_) return common::Fail(SDL_GetError());
        renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC);
        // Where no accelerated renderer with vsync can be made, any renderer SDL offers will do;
        // presenting may then not wait for the screen.
        if (!renderer_) renderer_ = SDL_CreateRenderer(window_, -1, 0);
        if (!renderer_) return common::Fail(SDL_GetError());
        // Makes SDL agree with blending_, which starts as true. Without it SetBlend(true) would
        // see nothing to change and the first blended draws would run in SDL's initial mode.
        SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
        return {};
    }
    ~WindowBackend() override {
        if (TextEntry::Wanted()) SDL_StopTextInput();
        // The renderer goes before the window it draws to. The pointer is then reset because
        // ~SdlBackend runs next and would destroy it a second time.
        if (renderer_) SDL_DestroyRenderer(renderer_);
        renderer_ = nullptr;
        if (window_) SDL_DestroyWindow(window_);
        // The video driver's own memory goes with it; the audio device, if open, stays.
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }
    BackendKind Kind() const override { return BackendKind::Window; }
    void Present() override {
        FlushRects();
        SDL_RenderPresent(renderer_);
    }

    // Shapes drawn as pixel rows come as thousands of small fills a frame (more at a phone's pixel
    // ratio), and the GPU renderers take each fill as a command of its own: here they go out as one
    // batch of triangles until something else is drawn. Blending an opaque colour gives that colour.
    void FillRects(const Rect* rects, int n, Color c) override {
        if (n <= 0) return;
        // 16384 vertices hold 4096 rectangles. The test runs once per call, before anything is
        // added: with 4000 waiting, 200 more would make 16800 vertices, so the 4000 go out first.
        if (rectVertices_.size() + 4 * static_cast<size_t>(n) > kMaxRectVertices) FlushRects();
        const Rgba8 p = Rgba8::From(c);
        for (int i = 0; i < n; ++i) {
            const Rect& r = rects[i];
            // Indices count on from the vertices already gathered: the third rectangle starts at 8
            // and gives the triangles 8, 9, 10 and 8, 10, 11.
            const int at = static_cast<int>(rectVertices_.size());
            for (Vec2 corner : {Vec2{r.x, r.y}, Vec2{r.x + r.width, r.y}, Vec2{r.x + r.width, r.y + r.height},
                                Vec2{r.x, r.y + r.height}})
                rectVertices_.push_back({corner, p, {0, 0}});
            rectIndices_.insert(rectIndices_.end(), {at, at + 1, at + 2, at, at + 2, at + 3});
        }
    }
    void DrawGeometry(const Vertex* v, int nv, const int* idx, int ni, const Texture* tex,
                      bool blend) override {
        FlushRects();
        SdlBackend::DrawGeometry(v, nv, idx, ni, tex, blend);
    }
    void DrawTexture(const Texture& t, const Rect& src, const Rect& dst, Color tint, bool flipX,
                     bool flipY) override {
        FlushRects();
        SdlBackend::DrawTexture(t, src, dst, tint, flipX, flipY);
    }
    void Clear(Color c) override {
        FlushRects();
        SdlBackend::Clear(c);
    }
    void SetClip(const Rect* px) override {
        // The waiting fills belong to the clip that held when they were added, so they go out
        // before it changes.
        FlushRects();
        SdlBackend::SetClip(px);
    }
    common::Status SavePNG(const std::filesystem::path& file) override {
        FlushRects();
        return SdlBackend::SavePNG(file);
    }
    Color ReadPixel(int x, int y) override {
        FlushRects();
        return SdlBackend::ReadPixel(x, y);
    }

    void PumpEvents() override {
        // textOn_ remembers what SDL was last told, so text input is started or stopped when the
        // wish changes and not on every pump.
        if (TextEntry::Wanted() != textOn_) {
            textOn_ = TextEntry::Wanted();
            textOn_ ? SDL_StartTextInput() : SDL_StopTextInput();
        }
        SDL_Event e;
        while (SDL_PollEvent(&e)) {
            switch (e.type) {
            case SDL_QUIT:
                Engine::Instance().RequestQuit();
                break;
            case SDL_MOUSEBUTTONDOWN:
                // A second guard beside the hint set in Open: mouse events made from touches carry
                // SDL_TOUCH_MOUSEID and are dropped, as the finger events give the press.
                if (e.button.button == SDL_BUTTON_LEFT && e.button.which != SDL_TOUCH_MOUSEID)
                    Input::PushPointerDown(ToPixels(e.button.x, e.button.y));
                break;
            case SDL_MOUSEBUTTONUP:
                if (e.button.button == SDL_BUTTON_LEFT && e.button.which != SDL_TOUCH_MOUSEID)
                    Input::PushPointerUp(ToPixels(e.button.x, e.button.y));
                break;
            case SDL_MOUSEMOTION:
                // While a finger is down it owns the pointer, and mouse motion would pull the
                // pointer away from it.
                if (e.motion.which != SDL_TOUCH_MOUSEID && !finger_)
                    Input::PushPointerMove(ToPixels(e.motion.x, e.motion.y));
                break;
            case SDL_FINGERDOWN:
                // The first finger down acts as the pointer and others are ignored until it lifts.
                // A finger still resting then does not take over, because that needs a new
                // finger-down event.
                if (!finger_) {
                    finger_ = true;
                    fingerId_ = e.tfinger.fingerId;
                    Input::PushPointerDown(FromNormalised(e.tfinger.x, e.tfinger.y));
                }
                break;
            case SDL_FINGERMOTION:
                if (finger_ && e.tfinger.fingerId == fingerId_)
                    Input::PushPointerMove(FromNormalised(e.tfinger.x, e.tfinger.y));
                break;
            case SDL_FINGERUP:
                if (finger_ && e.tfinger.fingerId == fingerId_) {
                    finger_ = false;
                    Input::PushPointerUp(FromNormalised(e.tfinger.x, e.tfinger.y));
                }
                break;
            case SDL_TEXTINPUT:
                TextEntry::PushText(e.text.text);
                break;
            case SDL_KEYDOWN:
                // Editing keys let repeats through, so a held Backspace keeps sending, while Space
                // and Up below count the first press only. With text input on, Space also arrives
                // as text through SDL_TEXTINPUT.
                if (e.key.keysym.sym == SDLK_BACKSPACE) TextEntry::PushKey(EditKey::Backspace);
                if (e.key.keysym.sym == SDLK_RETURN || e.key.keysym.sym == SDLK_KP_ENTER)
                    TextEntry::PushKey(EditKey::Enter);
                if (e.key.keysym.sym == SDLK_ESCAPE) TextEntry::PushKey(EditKey::Escape);
                if (!e.key.repeat && e.key.keysym.sym == SDLK_SPACE) Input::PushKeyDown(KeyCode::Space);
                if (!e.key.repeat && e.key.keysym.sym == SDLK_UP) Input::PushKeyDown(KeyCode::UpArrow);
                break;
            default:
                break;
            }
        }
    }

private:
    // Window coordinates to output pixels (they differ on high-density displays).
    Vec2 ToPixels(int x, int y) const {
        // With a window of 800 by 600 units and an output of 1600 by 1200 pixels, x 100 becomes
        // 200. Starting from 1 keeps the division defined if SDL leaves the sizes unset.
        int ww = 1, wh = 1;
        SDL_GetWindowSize(window_, &ww, &wh);
        Vec2 out = OutputSize();
        return {static_cast<float>(x) * out.x / static_cast<float>(ww),
                static_cast<float>(y) * out.y / static_cast<float>(wh)};
    }
    // Finger positions are fractions of the window, so x 0.5 on an output 1600 pixels wide is 800.
    Vec2 FromNormalised(float x, float y) const {
        Vec2 out = OutputSize();
        return {x * out.x, y * out.y};
    }

    static constexpr size_t kMaxRectVertices = 16384;
    // Names the base DrawGeometry because the override would call FlushRects again before the
    // lists are cleared, without end. Blending is on since one batch can mix opaque and
    // see-through fills. Clearing keeps the vectors' memory for the next batch.
    void FlushRects() {
        if (rectVertices_.empty()) return;
        SdlBackend::DrawGeometry(rectVertices_.data(), static_cast<int>(rectVertices_.size()),
                                 rectIndices_.data(), static_cast<int>(rectIndices_.size()), nullptr, true);
        rectVertices_.clear();
        rectIndices_.clear();
    }
    std::vector<Vertex> rectVertices_;
    std::vector<int> rectIndices_;
    SDL_Window* window_ = nullptr;
    bool textOn_ = false;
    bool finger_ = false;
    SDL_FingerID fingerId_ = 0;
};

} // namespace

common::Result<std::unique_ptr<RenderBackend>> CreateWindowBackend(int width, int height,
                                                                   const std::string& title) {
    auto b = std::make_unique<WindowBackend>();
    // On failure b is destroyed on return, and its destructor frees the window or renderer that
    // Open had already made.
    if (auto opened = b->Open(width, height, title); !opened) return opened.Error();
    return std::unique_ptr<RenderBackend>(std::move(b));
}

} // namespace engine
