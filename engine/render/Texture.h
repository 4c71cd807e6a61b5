#pragma once
// A picture held by the active backend. The null backend keeps only the size.
#include <memory>

struct SDL_Texture;

namespace engine {

class Texture {
public:
    Texture(SDL_Texture* handle, int width, int height);
    ~Texture();
    Texture(const Texture&) = delete;
    Texture& operator=(const Texture&) = delete;

    SDL_Texture* Handle() const { return handle_; }
    int width() const { return width_; }
    int height() const { return height_; }

private:
    SDL_Texture* handle_;
    int width_;
    int height_;
};

} // namespace engine
