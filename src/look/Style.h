#pragma once
// The game's one visual style (data/style/style.json): named colours, type roles, corner radii,
// shadows and motion. A missing file or name is logged once with the file and the name, and a
// visible stand-in is used (magenta for a colour) so the fault shows on screen, never a crash.
#include <map>
#include <nlohmann/json.hpp>
#include <set>
#include <string>

#include "engine/tween/Ease.h"
#include "engine/ui/Graphic.h"

namespace Korvel::Tumbra {

struct TypeRole {
    float size = 48;
    bool bold = false;
};

struct Motion {
    float duration = 0.2f;
    engine::Ease ease = engine::Ease::OutQuad;
    float scale = 1.0f; // for motions that scale (press, punch)
};

class Style {
public:
    // The current world's, loaded from its content on first use.
    static const Style& Get();
    // Reads the current world's file again (tests, content changes).
    static void Reload();

    engine::Color color(const std::string& name) const;
    TypeRole type(const std::string& role) const;
    float radius(const std::string& name) const;
    engine::DropShadow shadow(const std::string& name) const;
    Motion motion(const std::string& name) const;
    bool loaded() const { return loaded_; }

private:
    void Load();
    const nlohmann::json* Find(const char* section, const std::string& name) const;
    nlohmann::json data_;
    bool loaded_ = false;
    std::string file_;
    mutable std::set<std::string> reported_;
};

} // namespace Korvel::Tumbra
