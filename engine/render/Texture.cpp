/*
 * Turns float colours into bytes and owns a picture, held either as an SDL texture or as pixels in
 * memory.
 */
#include "engine/render/Texture.h"

#include <SDL.h>

#include <utility>

#include "engine/render/Vertex.h"

namespace engine {

// Vertex arrays reach SDL through a pointer cast, so size and offsets must agree.
static_assert(sizeof(Vertex) == sizeof(SDL_Vertex), "Vertex must match SDL_Vertex");
static_assert(offsetof(Vertex, color) == offsetof(SDL_Vertex, color));
static_assert(offsetof(Vertex, uv) == offsetof(SDL_Vertex, tex_coord));

Rgba8 Rgba8::From(Color c) {
    // Clamped first, then rounded by adding half: 0.5 gives 128, and 1.7 gives 255.
    auto ch = [](float v) { return static_cast<uint8_t>(Mathf::Clamp01(v) * 255.0f + 0.5f); };
    return {ch(c.r), ch(c.g), ch(c.b), ch(c.a)};
}

Texture::Texture(SDL_Texture* handle, int width, int height)
    : handle_(handle), width_(width), height_(height) {}

Texture::Texture(std::vector<uint32_t> premultipliedPixels, int width, int height)
    : handle_(nullptr), pixels_(std::move(premultipliedPixels)), width_(width), height_(height) {}

Texture::~Texture() {
    if (handle_) SDL_DestroyTexture(handle_);
}

} // namespace engine
