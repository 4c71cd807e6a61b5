/*
 * Turns strings into cached white textures. On a miss, Get has Runs split the string by the face
 * that can draw each character, SDL_ttf renders the pieces to a surface, and the backend makes the
 * texture. Fonts are opened on demand and kept per size, weight and face, with failures kept as
 * null so they are not tried again. Textures depend on the backend and the faces, so changing
 * either empties the texture cache first. EndFrame advances the frame count by which entries age.
 */
#include "engine/render/TextCache.h"

#include <SDL.h>
#include <SDL_ttf.h>

#include "engine/log/Log.h"
#include "engine/render/RenderBackend.h"
#include "engine/resources/Resources.h"

namespace engine {

namespace {
// Strings not drawn for this many frames are dropped once the cache holds more than kKeep of them.
constexpr uint64_t kIdleFrames = 120;
constexpr size_t kKeep = 256;

// The next code point of UTF-8 text at i, moving i past it; a broken sequence reads as one byte.
Uint32 NextCodePoint(const std::string& s, size_t& i) {
    auto byte = [&](size_t k) { return static_cast<unsigned char>(s[k]); };
    unsigned char b = byte(i);
    int extra = b >= 0xF0 ? 3 : b >= 0xE0 ? 2 : b >= 0xC0 ? 1 : 0;
    // A sequence cut short by the end of the string is taken as one byte, so nothing past the end
    // is read.
    if (extra && i + extra >= s.size()) extra = 0;
    Uint32 cp = extra ? b & (0x3F >> extra) : b;
    for (int k = 1; k <= extra; ++k) {
        if ((byte(i + k) & 0xC0) != 0x80) {
            ++i;
            return b;
        }
        cp = (cp << 6) | (byte(i + k) & 0x3F);
    }
    i += 1 + extra;
    return cp;
}

bool Blank(Uint32 cp) {
    return cp == ' ' || cp == '\n' || cp == '\t' || cp == '\r';
}
} // namespace

TextCache::TextCache() = default;

TextCache::~TextCache() {
    ClearTextures();
    CloseFonts();
}

void TextCache::ClearTextures() {
    entries_.clear();
}

// Null entries are remembered failures. Forgetting what was reported lets the next set of faces
// log its own missing files.
void TextCache::CloseFonts() {
    for (auto& [key, font] : fonts_)
        if (font) TTF_CloseFont(font);
    fonts_.clear();
    reportedMissing_.clear();
}

// The textures go before the pointer to the backend that made them is replaced. Fonts do not
// depend on it and stay open.
void TextCache::SetBackend(RenderBackend* backend) {
    ClearTextures();
    backend_ = backend;
}

void TextCache::SetFonts(FontFaces faces) {
    ClearTextures();
    CloseFonts();
    faces_ = std::move(faces);
}

void TextCache::UseContentFonts() {
    ClearTextures();
    CloseFonts();
    faces_.reset();
}

const std::vector<std::filesystem::path>& TextCache::Faces(bool bold) {
    if (!faces_) {
        // Set before loading, so a failed list leaves both weights empty instead of being read
        // again on the next call.
        faces_.emplace();
        auto list = Resources::LoadJson("fonts/fonts");
        if (!list)
            Log::Error("No font list: " + list.Error().message + "; texts are drawn as placeholder boxes");
        std::filesystem::path dir = Resources::Resolve("fonts");
        for (bool b : {false, true}) {
            const char* key = b ? "bold" : "regular";
            if (!list || !list->contains(key) || !(*list)[key].is_array()) continue;
            for (const auto& name : (*list)[key])
                if (name.is_string())
                    (b ? faces_->bold : faces_->regular).push_back(dir / name.get<std::string>());
        }
    }
    return bold ? faces_->bold : faces_->regular;
}

TTF_Font* TextCache::Font(int pixelSize, bool bold, size_t face) {
    pixelSize = std::clamp(pixelSize, 1, 512);
    auto key = std::make_tuple(pixelSize, bold, face);
    auto it = fonts_.find(key);
    if (it != fonts_.end()) return it->second;
    const auto& faces = Faces(bold);
    if (face >= faces.size()) {
        if (face == 0 && !reportedMissing_[""]) {
            reportedMissing_[""] = true;
            Log::Error(std::string("No ") + (bold ? "bold" : "regular") +
                       " font is named; texts are drawn as placeholder boxes");
        }
        return fonts_[key] = nullptr;
    }
    if (!TTF_WasInit() && TTF_Init() != 0) {
        Log::Error(std::string("Cannot start the font library: ") + TTF_GetError());
        return fonts_[key] = nullptr;
    }
    const std::filesystem::path& file = faces[face];
    TTF_Font* font = TTF_OpenFont(file.string().c_str(), pixelSize);
    // Reported by file, so a font missing at several sizes is logged once.
    if (!font && !reportedMissing_[file]) {
        reportedMissing_[file] = true;
        Log::Error("Missing font " + file.string() +
                   (face == 0 ? "; texts are drawn as placeholder boxes" : "; its characters are left out"));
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

// With a Latin first face and a Korean second one, "Hi 한글 x" is cut into "Hi ", "한글 " and "x". A
// character that no face has stays with the first face. For a text that is not empty, an empty
// result means the first face could not be opened.
std::vector<TextCache::Run> TextCache::Runs(const std::string& text, int pixelSize, bool bold) {
    std::vector<Run> runs;
    TTF_Font* first = Font(pixelSize, bold);
    if (!first) return runs;
    size_t faceCount = Faces(bold).size();
    for (size_t i = 0; i < text.size();) {
        size_t start = i;
        Uint32 cp = NextCodePoint(text, i);
        TTF_Font* font = first;
        // Spaces stay with the run they are in rather than cutting it.
        if (Blank(cp) && !runs.empty()) {
            font = runs.back().font;
        } else if (!TTF_GlyphIsProvided32(first, cp)) {
            for (size_t face = 1; face < faceCount; ++face) {
                TTF_Font* f = Font(pixelSize, bold, face);
                if (f && TTF_GlyphIsProvided32(f, cp)) {
                    font = f;
                    break;
                }
            }
        }
        if (runs.empty() || runs.back().font != font) runs.push_back({font, {}});
        runs.back().text.append(text, start, i - start);
    }
    return runs;
}

namespace {
// Runs side by side on one baseline: where each starts, and the size of the whole line.
struct LineLayout {
    std::vector<SDL_Point> origins;
    int width = 0, height = 0;
};

// A template because Run is private to TextCache and cannot be named here. The tallest ascent sets
// the baseline: with ascents of 20 and 26, the first run starts 6 pixels down.
template <typename Runs> LineLayout LayOut(const Runs& runs) {
    LineLayout l;
    int ascent = 0;
    for (const auto& r : runs)
        ascent = std::max(ascent, TTF_FontAscent(r.font));
    for (const auto& r : runs) {
        int w = 0, h = 0;
        TTF_SizeUTF8(r.font, r.text.c_str(), &w, &h);
        int y = ascent - TTF_FontAscent(r.font);
        l.origins.push_back({l.width, y});
        l.width += w;
        l.height = std::max(l.height, y + TTF_FontHeight(r.font));
    }
    return l;
}

// The face of the runs that has every character of a text, for texts laid out by the font library.
template <typename Runs> TTF_Font* OneFaceFor(const Runs& runs, const std::string& text) {
    for (const auto& candidate : runs) {
        bool all = true;
        for (size_t i = 0; i < text.size() && all;) {
            Uint32 cp = NextCodePoint(text, i);
            all = Blank(cp) || TTF_GlyphIsProvided32(candidate.font, cp);
        }
        if (all) return candidate.font;
    }
    return runs.front().font;
}
} // namespace

// A single line is measured from its runs without rendering. Other texts are rendered through Get,
// which leaves a centred entry in the cache, and they measure zero when no texture could be made.
Vec2 TextCache::Measure(const std::string& text, int pixelSize, bool bold, int wrapWidth) {
    if (text.empty() || !Font(pixelSize, bold)) return {};
    if (wrapWidth <= 0 && text.find('\n') == std::string::npos) {
        LineLayout l = LayOut(Runs(text, pixelSize, bold));
        return {static_cast<float>(l.width), static_cast<float>(l.height)};
    }
    if (const Texture* t = Get(text, pixelSize, bold, wrapWidth))
        return {static_cast<float>(t->width()), static_cast<float>(t->height())};
    return {};
}

// The cache owns the returned texture. The pointer lasts until the entry is dropped by EndFrame or
// by a change of backend or fonts, so ask again each frame.
const Texture* TextCache::Get(const std::string& text, int pixelSize, bool bold, int wrapWidth,
                              int lineAlign) {
    if (text.empty()) return nullptr;
    bool multiLine = wrapWidth > 0 || text.find('\n') != std::string::npos;
    // Alignment means nothing for one line, so all values share one entry.
    if (!multiLine) lineAlign = 0;
    Key key{text, pixelSize, bold, wrapWidth, lineAlign};
    auto it = entries_.find(key);
    if (it != entries_.end()) {
        it->second.lastUsed = frame_;
        return it->second.texture.get();
    }
    std::vector<Run> runs = Runs(text, pixelSize, bold);
    if (runs.empty()) return nullptr;
    SDL_Color white{255, 255, 255, 255};
    SDL_Surface* s = nullptr;
    if (multiLine) {
        // The font library lays out wrapped lines with one face: the one that has every character.
        TTF_Font* f = runs.size() == 1 ? runs[0].font : OneFaceFor(runs, text);
        // The font object is shared between texts and remembers its alignment, so it is set before
        // each wrapped rendering.
        TTF_SetFontWrappedAlign(f, lineAlign < 0   ? TTF_WRAPPED_ALIGN_LEFT
                                   : lineAlign > 0 ? TTF_WRAPPED_ALIGN_RIGHT
                                                   : TTF_WRAPPED_ALIGN_CENTER);
        s = TTF_RenderUTF8_Blended_Wrapped(f, text.c_str(), white,
                                           static_cast<Uint32>(std::max(wrapWidth, 0)));
    } else if (runs.size() == 1) {
        s = TTF_RenderUTF8_Blended(runs[0].font, text.c_str(), white);
    } else {
        LineLayout l = LayOut(runs);
        s = SDL_CreateRGBSurfaceWithFormat(0, std::max(l.width, 1), std::max(l.height, 1), 32,
                                           SDL_PIXELFORMAT_ARGB8888);
        // Transparent white, so filtered edges never darken towards black.
        if (s) SDL_FillRect(s, nullptr, SDL_MapRGBA(s->format, 255, 255, 255, 0));
        for (size_t i = 0; s && i < runs.size(); ++i) {
            SDL_Surface* part = TTF_RenderUTF8_Blended(runs[i].font, runs[i].text.c_str(), white);
            // A piece that fails to render leaves a gap, as the other origins are already fixed.
            if (!part) continue;
            // With blending off, the glyphs' colour and alpha are copied as they are.
            SDL_SetSurfaceBlendMode(part, SDL_BLENDMODE_NONE);
            SDL_Rect at{l.origins[i].x, l.origins[i].y, part->w, part->h};
            SDL_BlitSurface(part, nullptr, s, &at);
            SDL_FreeSurface(part);
        }
    }
    std::unique_ptr<Texture> tex;
    if (s) {
        if (backend_) tex = backend_->CreateTexture(s);
        SDL_FreeSurface(s);
    }
    // Stored even when the texture is null, so a failed rendering is not repeated on each call.
    Entry& e = entries_[key];
    e.texture = std::move(tex);
    e.lastUsed = frame_;
    return e.texture.get();
}

// An entry last used in frame 10 goes when the count reaches 131, the first difference above 120.
// Nothing is dropped while the cache holds 256 entries or fewer, however old they are.
void TextCache::EndFrame() {
    ++frame_;
    if (entries_.size() <= kKeep) return;
    for (auto it = entries_.begin(); it != entries_.end();)
        it = frame_ - it->second.lastUsed > kIdleFrames ? entries_.erase(it) : std::next(it);
}

} // namespace engine
