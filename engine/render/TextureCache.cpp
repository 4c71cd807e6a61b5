/*
 * Answers a name from the map when it can; on a miss the file is decoded into an SDL surface, from
 * which the backend makes the texture. The map owns the textures, so a pointer handed out dies
 * with Clear() or SetBackend().
 */
#include "engine/render/TextureCache.h"

#include <SDL.h>
#include <SDL_image.h>

#include <mutex>

#include "engine/log/Log.h"
#include "engine/render/RenderBackend.h"
#include "engine/resources/Resources.h"

namespace engine {

// Another extension is kept and added to: "star.v2" becomes "star.v2.png".
std::filesystem::path TextureCache::PathOf(const std::string& name) {
    std::filesystem::path p = Resources::ContentRoot() / "pictures" / name;
    if (p.extension() != ".png") p += ".png";
    return p;
}

const Texture* TextureCache::Get(const std::string& name) {
    auto it = textures_.find(name);
    if (it != textures_.end()) return it->second.get();
    std::unique_ptr<Texture> tex;
    std::filesystem::path path = PathOf(name);
    std::error_code ec;
    if (!std::filesystem::exists(path, ec)) {
        Log::Error("Missing picture " + path.string() + "; drawing a magenta box in its place");
    } else {
        // The picture decoder loads its codec libraries into process-wide state on first use, so
        // worlds on several threads (the verifier's replays) take turns with it.
        static std::mutex decoding;
        std::unique_lock lock(decoding);
        if (SDL_Surface* s = IMG_Load(path.string().c_str())) {
            lock.unlock();
            if (backend_) tex = backend_->CreateTexture(s);
            SDL_FreeSurface(s);
        } else {
            // Copied at once, as the text sits in SDL's own error buffer, which later calls may
            // overwrite.
            const std::string why = IMG_GetError();
            lock.unlock();
            Log::Error("Unreadable picture " + path.string() + " (" + why +
                       "); drawing a magenta box in its place");
        }
    }
    // A null is stored too, so a failed name is not tried again until Clear().
    return textures_.emplace(name, std::move(tex)).first->second.get();
}

} // namespace engine
