#pragma once
// Rendered strings as white textures (tinted when drawn), by text, pixel size, weight and wrap
// width, and the fonts they are made with. The faces come from the content (fonts/fonts.json) unless
// set: the first face of a weight draws a text, and a character it lacks comes from the first later
// face that has it (a Korean name in a Latin game font). Entries unused for a while are dropped so a
// changing score does not pile up textures. A missing font is logged once; texts then draw as
// placeholder boxes.
#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "engine/math/Vector.h"
#include "engine/render/Texture.h"

typedef struct _TTF_Font TTF_Font;

namespace engine {

class RenderBackend;

// Font files by weight, first choice first.
struct FontFaces {
    std::vector<std::filesystem::path> regular;
    std::vector<std::filesystem::path> bold;
};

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
    void SetFonts(FontFaces faces);
    // Back to the faces the content names.
    void UseContentFonts();
    // Called once a frame: forgets strings not drawn for a while.
    void EndFrame();
    size_t EntryCount() const { return entries_.size(); }

private:
    // Face 0 is the first choice; null when that face cannot be opened.
    TTF_Font* Font(int pixelSize, bool bold, size_t face = 0);
    const std::vector<std::filesystem::path>& Faces(bool bold);
    // The text cut where the face that draws it changes; one run when the first face has every glyph.
    struct Run {
        TTF_Font* font;
        std::string text;
    };
    std::vector<Run> Runs(const std::string& text, int pixelSize, bool bold);
    void ClearTextures();
    void CloseFonts();

    struct Entry {
        std::unique_ptr<Texture> texture;
        uint64_t lastUsed = 0;
    };
    using Key = std::tuple<std::string, int, bool, int, int>;
    RenderBackend* backend_ = nullptr;
    std::optional<FontFaces> faces_; // read from the content on first use
    std::map<std::tuple<int, bool, size_t>, TTF_Font*> fonts_;
    std::map<std::filesystem::path, bool> reportedMissing_;
    std::map<Key, Entry> entries_;
    uint64_t frame_ = 0;
};

} // namespace engine
