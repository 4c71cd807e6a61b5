#pragma once
// A picture held by the active backend: a renderer's texture (the window), the pixels themselves
// (the software renderer, premultiplied 0xAARRGGBB, top row first), or only the size (the null
// backend).
#include <cstdint>
#include <memory>
#include <vector>

struct SDL_Texture;

namespace engine {

class Texture {
public:
    Texture(SDL_Texture* handle, int width, int height);
    Texture(std::vector<uint32_t> premultipliedPixels, int width, int height);
    ~Texture();
    Texture(const Texture&) = delete;
    Texture& operator=(const Texture&) = delete;

    SDL_Texture* Handle() const { return handle_; }
    // Empty unless the software renderer made the texture.
    const std::vector<uint32_t>& Pixels() const { return pixels_; }
    int width() const { return width_; }
    int height() const { return height_; }

private:
    SDL_Texture* handle_;
    std::vector<uint32_t> pixels_;
    int width_;
    int height_;
};

} // namespace engine
