#pragma once
// Rendered strings as white textures (tinted when drawn), by text, pixel size, weight and wrap
// width, and the fonts they are made with (DejaVu Sans). Entries unused for a while are dropped so
// a changing score does not pile up textures. A missing font is logged once; texts then draw as
// placeholder boxes.
#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <tuple>

#include "engine/math/Vector.h"
#include "engine/render/Texture.h"

typedef struct _TTF_Font TTF_Font;

namespace engine {

class RenderBackend;

class TextCache {
public:
    TextCache();
    ~TextCache();
    TextCache(const TextCache&) = delete;
    TextCache& operator=(const TextCache&) = delete;

    // Null when the font is missing or the text is empty. wrapWidth 0: one line per '\n'. Lines of a
    // several-line text are aligned left (-1), centred (0) or right (1).
    const Texture* Get(const std::string& text, int pixelSize, bool bold, int wrapWidth = 0,
                       int lineAlign = 0);
    // Pixel size of the text as Get would draw it; zero when the font is missing.
    Vec2 Measure(const std::string& text, int pixelSize, bool bold, int wrapWidth = 0);
    // Line height in pixels.
    float LineHeight(int pixelSize, bool bold);
    bool FontAvailable(bool bold);

    void SetBackend(RenderBackend* backend);
    // Folder holding DejaVuSans.ttf and DejaVuSans-Bold.ttf.
    void SetFontDir(std::filesystem::path dir);
    // Called once a frame: forgets strings not drawn for a while.
    void EndFrame();
    size_t EntryCount() const { return entries_.size(); }

private:
    TTF_Font* Font(int pixelSize, bool bold);
    void ClearTextures();

    struct Entry {
        std::unique_ptr<Texture> texture;
        uint64_t lastUsed = 0;
    };
    using Key = std::tuple<std::string, int, bool, int, int>;
    RenderBackend* backend_ = nullptr;
    std::filesystem::path fontDir_;
    std::map<std::pair<int, bool>, TTF_Font*> fonts_;
    std::map<bool, bool> reportedMissing_;
    std::map<Key, Entry> entries_;
    uint64_t frame_ = 0;
};

} // namespace engine
