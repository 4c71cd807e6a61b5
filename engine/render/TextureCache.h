#pragma once
// Pictures from data/pictures by name ("star" -> pictures/star.png), loaded once per backend. A
// missing or broken file is logged once with its path and reads as null (drawn as a magenta box).
#include <filesystem>
#include <map>
#include <memory>
#include <string>

#include "engine/render/Texture.h"

namespace engine {

class RenderBackend;

class TextureCache {
public:
    const Texture* Get(const std::string& name);
    static std::filesystem::path PathOf(const std::string& name);
    void Clear() { textures_.clear(); }
    void SetBackend(RenderBackend* backend) {
        Clear();
        backend_ = backend;
    }

private:
    RenderBackend* backend_ = nullptr;
    std::map<std::string, std::unique_ptr<Texture>> textures_;
};

} // namespace engine
