#pragma once
// The named physics layers and which pairs of them touch. An object's layer index selects its
// fixtures' category bit (1 << index), so a layer mask for queries is the same bit set.
#include <array>
#include <cstdint>
#include <filesystem>
#include <initializer_list>
#include <nlohmann/json_fwd.hpp>
#include <string>
#include <string_view>
#include <vector>

#include "common/Result.h"

namespace engine {

class PhysicsLayers {
public:
    // Box2D's category bits are 16 wide.
    static constexpr int kMaxLayers = 16;

    PhysicsLayers();

    // Reads {"layers": [names...], "ignore": [[a, b], ...]}. On a bad file nothing changes and the
    // failure names the file and the field.
    common::Status Load(const nlohmann::json& doc, const std::filesystem::path& file);
    // The table the game is built for, used when the content file cannot be read.
    void SetDefaults();

    int Count() const { return static_cast<int>(names_.size()); }
    // -1 for an unknown name.
    int NameToLayer(std::string_view name) const;
    // Empty for an unused index.
    const std::string& LayerToName(int layer) const;
    bool Collides(int a, int b) const;
    void SetCollides(int a, int b, bool collide);
    // Category bits of the layers a fixture on this layer touches.
    uint16_t CollisionMask(int layer) const;

private:
    std::vector<std::string> names_;
    std::array<uint16_t, kMaxLayers> masks_{};
};

// Layer lookups against the engine's single physics world.
class LayerMask {
public:
    static int NameToLayer(std::string_view name);
    static std::string LayerToName(int layer);
    // Bits of the named layers; unknown names add nothing (and are logged once each).
    static int GetMask(std::initializer_list<std::string_view> names);
    static int GetMask(const std::vector<std::string>& names);
};

} // namespace engine
