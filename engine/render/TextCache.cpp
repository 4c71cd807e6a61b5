#include "engine/render/TextCache.h"

#include <SDL.h>
#include <SDL_ttf.h>

#include "engine/log/Log.h"
#include "engine/render/RenderBackend.h"

namespace engine {

namespace {
constexpr const char* kDefaultFontDir = "/usr/share/fonts/truetype/dejavu";
// Strings not drawn for this many frames are dropped once the cache holds more than kKeep of them.
constexpr uint64_t kIdleFrames = 120;
constexpr size_t kKeep = 256;
} // namespace

TextCache::TextCache() : fontDir_(kDefaultFontDir) {}

TextCache::~TextCache() {
    ClearTextures();
    for (auto& [key, font] : fonts_)
        if (font) TTF_CloseFont(font);
}

void TextCache::ClearTextures() {
    entries_.clear();
}

void TextCache::SetBackend(RenderBackend* backend) {
    ClearTextures();
    backend_ = backend;
}

void TextCache::SetFontDir(std::filesystem::path dir) {
    ClearTextures();
    for (auto& [key, font] : fonts_)
        if (font) TTF_CloseFont(font);
    fonts_.clear();
    reportedMissing_.clear();
    fontDir_ = std::move(dir);
}

TTF_Font* TextCache::Font(int pixelSize, bool bold) {
    pixelSize = std::clamp(pixelSize, 1, 512);
    auto key = std::make_pair(pixelSize, bold);
    auto it = fonts_.find(key);
    if (it != fonts_.end()) return it->second;
    if (!TTF_WasInit() && TTF_Init() != 0) {
        Log::Error(std::string("Cannot start the font library: ") + TTF_GetError());
        return fonts_[key] = nullptr;
    }
    std::filesystem::path file = fontDir_ / (bold ? "DejaVuSans-Bold.ttf" : "DejaVuSans.ttf");
    TTF_Font* font = TTF_OpenFont(file.string().c_str(), pixelSize);
    if (!font && !reportedMissing_[bold]) {
        reportedMissing_[bold] = true;
        Log::Error("Missing font " + file.string() + "; texts are drawn as placeholder boxes");
    }
    if (font) TTF_SetFontHinting(font, TTF_HINTING_LIGHT);
    return fonts_[key] = font;
}

bool TextCache::FontAvailable(bool bold) {
    return Font(16, bold) != nullptr;
}

float TextCache::LineHeight(int pixelSize, bool bold) {
    TTF_Font* f = Font(pixelSize, bold);
    return f ? static_cast<float>(TTF_FontLineSkip(f)) : static_cast<float>(pixelSize);
}

Vec2 TextCache::Measure(const std::string& text, int pixelSize, bool bold, int wrapWidth) {
    TTF_Font* f = Font(pixelSize, bold);
    if (!f || text.empty()) return {};
    if (wrapWidth <= 0 && text.find('\n') == std::string::npos) {
        int w = 0, h = 0;
        TTF_SizeUTF8(f, text.c_str(), &w, &h);
        return {static_cast<float>(w), static_cast<float>(h)};
    }
    if (const Texture* t = Get(text, pixelSize, bold, wrapWidth))
        return {static_cast<float>(t->width()), static_cast<float>(t->height())};
    return {};
}

const Texture* TextCache::Get(const std::string& text, int pixelSize, bool bold, int wrapWidth,
                              int lineAlign) {
    if (text.empty()) return nullptr;
    bool multiLine = wrapWidth > 0 || text.find('\n') != std::string::npos;
    if (!multiLine) lineAlign = 0;
    Key key{text, pixelSize, bold, wrapWidth, lineAlign};
    auto it = entries_.find(key);
    if (it != entries_.end()) {
        it->second.lastUsed = frame_;
        return it->second.texture.get();
    }
    TTF_Font* f = Font(pixelSize, bold);
    if (!f) return nullptr;
    SDL_Color white{255, 255, 255, 255};
    SDL_Surface* s = nullptr;
    if (multiLine) {
        TTF_SetFontWrappedAlign(f, lineAlign < 0   ? TTF_WRAPPED_ALIGN_LEFT
                                   : lineAlign > 0 ? TTF_WRAPPED_ALIGN_RIGHT
                                                   : TTF_WRAPPED_ALIGN_CENTER);
        s = TTF_RenderUTF8_Blended_Wrapped(f, text.c_str(), white,
                                           static_cast<Uint32>(std::max(wrapWidth, 0)));
    } else {
        s = TTF_RenderUTF8_Blended(f, text.c_str(), white);
    }
    std::unique_ptr<Texture> tex;
    if (s) {
        if (backend_) tex = backend_->CreateTexture(s);
        SDL_FreeSurface(s);
    }
    Entry& e = entries_[key];
    e.texture = std::move(tex);
    e.lastUsed = frame_;
    return e.texture.get();
}

void TextCache::EndFrame() {
    ++frame_;
    if (entries_.size() <= kKeep) return;
    for (auto it = entries_.begin(); it != entries_.end();)
        it = frame_ - it->second.lastUsed > kIdleFrames ? entries_.erase(it) : std::next(it);
}

} // namespace engine
