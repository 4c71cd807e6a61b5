#include "look/Style.h"

#include <type_traits>

#include "engine/log/Log.h"
#include "engine/resources/Resources.h"
#include "engine/world/World.h"

namespace Korvel::Tumbra {

// Read with the engine's content files and log.
using namespace engine;

namespace {
// Each world's own, read from its content on first use.
struct WorldStyle {
    Style style;
    bool loaded = false;
};

// A field of the wrong kind ("size": "big") is logged once and reads as the stand-in: the library's
// own reading would throw and take the game down over a typo in the file.
template <class T>
T Read(const nlohmann::json& obj, const char* key, T fallback, const std::string& where,
       std::set<std::string>& reported) {
    // An absent key is no fault: it gives the fallback without a log line, so entries may leave
    // fields out.
    auto it = obj.find(key);
    if (it == obj.end()) return fallback;
    bool ok = false;
    if constexpr (std::is_same_v<T, bool>)
        ok = it->is_boolean();
    else if constexpr (std::is_same_v<T, std::string>)
        ok = it->is_string();
    else
        ok = it->is_number();
    if (ok) return it->get<T>();
    // The insert succeeds only for a key not seen before, which is what limits the log to one line
    // even when a screen asks every frame.
    if (reported.insert(where + "." + key).second)
        Log::Error(where + "." + key + " has the wrong kind of value; using a stand-in");
    return fallback;
}
} // namespace

const Style& Style::Get() {
    WorldStyle& kept = World::Current().Local<WorldStyle>();
    if (!kept.loaded) Reload();
    return kept.style;
}

void Style::Reload() {
    WorldStyle& kept = World::Current().Local<WorldStyle>();
    // Set whether or not the load succeeds, so a missing file is not read again at each Get.
    kept.loaded = true;
    kept.style.Load();
}

void Style::Load() {
    // Forgets earlier reports, so faults still in the file after a reload are logged again.
    reported_.clear();
    file_ = Resources::Resolve("style/style", ".json").string();
    auto j = Resources::LoadJson("style/style");
    // Valid JSON that is not an object, such as a list, also counts as not loaded. data_ is then
    // an empty object, so lookups still work and find nothing.
    loaded_ = j && j->is_object();
    data_ = loaded_ ? std::move(*j) : nlohmann::json::object();
    if (!loaded_)
        Log::Error("The visual style could not be read (" + (j ? file_ : j.Error().message) +
                   "); screens use stand-in colours");
}

// The pointer leads into data_ and holds only until the next load; null means the section or the
// name is absent.
const nlohmann::json* Style::Find(const char* section, const std::string& name) const {
    auto s = data_.find(section);
    if (s != data_.end() && s->is_object()) {
        auto it = s->find(name);
        if (it != s->end()) return &*it;
    }
    std::string key = std::string(section) + "." + name;
    // When the whole file failed, Load has already said so, and a line for each name would only
    // bury that message.
    if (loaded_ && reported_.insert(key).second)
        Log::Error(file_ + ": no entry '" + key + "'; using a stand-in");
    return nullptr;
}

Color Style::color(const std::string& name) const {
    const nlohmann::json* v = Find("colors", name);
    if (!v || !v->is_string()) return Color::Magenta();
    return Color::FromHex(v->get<std::string>().c_str());
}

// Each field falls back on its own: an entry with a bad size and a good bold keeps the default
// size and still takes the bold.
TypeRole Style::type(const std::string& role) const {
    TypeRole t;
    if (const nlohmann::json* v = Find("type", role); v && v->is_object()) {
        std::string where = file_ + ": type." + role;
        t.size = Read(*v, "size", t.size, where, reported_);
        t.bold = Read(*v, "bold", t.bold, where, reported_);
    }
    return t;
}

float Style::radius(const std::string& name) const {
    const nlohmann::json* v = Find("radii", name);
    // A missing or non-numeric radius gives 0, square corners.
    return v && v->is_number() ? v->get<float>() : 0.0f;
}

DropShadow Style::shadow(const std::string& name) const {
    DropShadow s;
    if (const nlohmann::json* v = Find("shadows", name); v && v->is_object()) {
        if (v->contains("color") && (*v)["color"].is_string())
            s.color = Color::FromHex((*v)["color"].get<std::string>().c_str());
        // The offset is taken only as a list of exactly two numbers; [0, -4] is used, while [4]
        // leaves the default.
        if (v->contains("offset") && (*v)["offset"].is_array() && (*v)["offset"].size() == 2 &&
            (*v)["offset"][0].is_number() && (*v)["offset"][1].is_number())
            s.offset = {(*v)["offset"][0].get<float>(), (*v)["offset"][1].get<float>()};
        s.softness = Read(*v, "softness", 0.0f, file_ + ": shadows." + name, reported_);
    }
    return s;
}

Motion Style::motion(const std::string& name) const {
    Motion m;
    if (const nlohmann::json* v = Find("motion", name); v && v->is_object()) {
        std::string where = file_ + ": motion." + name;
        m.duration = Read(*v, "duration", m.duration, where, reported_);
        m.scale = Read(*v, "scale", m.scale, where, reported_);
        // The name is read as text first and parsed afterwards, so a wrong kind and an unknown
        // name are reported separately.
        std::string ease = Read(*v, "ease", std::string("OutQuad"), where, reported_);
        if (!ParseEase(ease.c_str(), m.ease))
            Log::Error(file_ + ": motion '" + name + "' has an unknown ease " + ease);
    }
    return m;
}

} // namespace Korvel::Tumbra
