/*
 * Keeps the layer names and a symmetric matrix of which layers touch, as one 16-bit row per layer.
 * A layer's index is its position in the name list and also its bit in every mask, so names, rows
 * and query masks must agree on that order. Load checks a whole document in local copies before
 * replacing the table, while SetCollides edits single pairs afterwards. The LayerMask functions
 * look names up in the table of the current PhysicsWorld, so they need a current world.
 */
#include "engine/physics/PhysicsLayers.h"

#include <algorithm>
#include <nlohmann/json.hpp>
#include <set>

#include "engine/log/Log.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/resources/Resources.h"

namespace engine {

namespace {
// LayerToName returns a reference, so its empty answer needs a string that outlives the call.
const std::string kEmpty;

// The game names its layers in its content; the built-in table has only the layer new objects use.
const char* const kDefaultNames[] = {"Default"};

bool InRange(int layer) {
    return layer >= 0 && layer < PhysicsLayers::kMaxLayers;
}
} // namespace

PhysicsLayers::PhysicsLayers() {
    SetDefaults();
}

// Every row starts full, so all 16 indices touch each other, including those without a name.
void PhysicsLayers::SetDefaults() {
    names_.assign(std::begin(kDefaultNames), std::end(kDefaultNames));
    masks_.fill(0xFFFF);
}

// Returns false at the first problem and fills error only if the caller passed one.
bool PhysicsLayers::Load(const nlohmann::json& doc, const std::filesystem::path& file, std::string* error) {
    auto fail = [&](const std::string& field, const std::string& problem) {
        if (error) *error = Resources::FieldError(file, field, problem);
        return false;
    };
    if (!doc.is_object()) return fail("layers", "must be inside a JSON object");
    auto layers = doc.find("layers");
    if (layers == doc.end() || !layers->is_array() || layers->empty())
        return fail("layers", "must be a non-empty list of layer names");
    if (layers->size() > static_cast<size_t>(kMaxLayers))
        return fail("layers", "has " + std::to_string(layers->size()) + " names, at most " +
                                  std::to_string(kMaxLayers) + " fit");
    std::vector<std::string> names;
    std::set<std::string> seen;
    for (auto& n : *layers) {
        if (!n.is_string() || n.get<std::string>().empty())
            return fail("layers", "must hold non-empty strings");
        std::string name = n.get<std::string>();
        // A repeated name would leave its second index unreachable, since NameToLayer stops at the
        // first match.
        if (!seen.insert(name).second) return fail("layers", "names '" + name + "' twice");
        names.push_back(name);
    }
    if (names.front() != "Default")
        return fail("layers", "must start with \"Default\" (new objects use layer 0)");

    std::array<uint16_t, kMaxLayers> masks;
    masks.fill(0xFFFF);
    // The ignore list is optional; without it every pair of layers touches.
    if (auto ignore = doc.find("ignore"); ignore != doc.end()) {
        if (!ignore->is_array()) return fail("ignore", "must be a list of [layer, layer] pairs");
        for (auto& pair : *ignore) {
            if (!pair.is_array() || pair.size() != 2 || !pair[0].is_string() || !pair[1].is_string())
                return fail("ignore", "must be a list of [layer, layer] pairs");
            int ab[2];
            for (int k = 0; k < 2; ++k) {
                auto it = std::find(names.begin(), names.end(), pair[k].get<std::string>());
                if (it == names.end())
                    return fail("ignore", "names the unknown layer '" + pair[k].get<std::string>() + "'");
                // The position in the file's list becomes the layer index; the size check above
                // keeps it within 0..15, so the shifts below fit a row.
                ab[k] = static_cast<int>(it - names.begin());
            }
            // Both rows lose a bit, so the answer is the same whichever layer is asked first.
            // Ignoring layers 0 and 1 turns row 0 into 0xFFFD and row 1 into 0xFFFE; a layer
            // paired with itself just clears its own bit.
            masks[ab[0]] &= static_cast<uint16_t>(~(1u << ab[1]));
            masks[ab[1]] &= static_cast<uint16_t>(~(1u << ab[0]));
        }
    }
    // Nothing below can fail, so names and masks change together or not at all.
    names_ = std::move(names);
    masks_ = masks;
    return true;
}

int PhysicsLayers::NameToLayer(std::string_view name) const {
    for (size_t i = 0; i < names_.size(); ++i)
        if (names_[i] == name) return static_cast<int>(i);
    return -1;
}

const std::string& PhysicsLayers::LayerToName(int layer) const {
    return layer >= 0 && layer < Count() ? names_[static_cast<size_t>(layer)] : kEmpty;
}

bool PhysicsLayers::Collides(int a, int b) const {
    return InRange(a) && InRange(b) && (masks_[static_cast<size_t>(a)] & (1u << b)) != 0;
}

// Changes only the table. Existing fixtures keep their old filter until PhysicsWorld::RefilterAll
// runs.
void PhysicsLayers::SetCollides(int a, int b, bool collide) {
    if (!InRange(a) || !InRange(b)) return;
    auto set = [collide](uint16_t& mask, int bit) {
        mask =
            collide ? static_cast<uint16_t>(mask | (1u << bit)) : static_cast<uint16_t>(mask & ~(1u << bit));
    };
    set(masks_[static_cast<size_t>(a)], b);
    set(masks_[static_cast<size_t>(b)], a);
}

uint16_t PhysicsLayers::CollisionMask(int layer) const {
    return InRange(layer) ? masks_[static_cast<size_t>(layer)] : 0;
}

// ---- LayerMask ----

int LayerMask::NameToLayer(std::string_view name) {
    return PhysicsWorld::Instance().layers().NameToLayer(name);
}

std::string LayerMask::LayerToName(int layer) {
    return PhysicsWorld::Instance().layers().LayerToName(layer);
}

namespace {
// Ors one bit per known name: layers 1 and 3 give 2 | 8 = 10. Repeated names change nothing, and a
// list with no known name gives 0, which matches no layer.
template <class Names> int MaskOf(const Names& names) {
    PhysicsWorld& physics = PhysicsWorld::Instance();
    const PhysicsLayers& layers = physics.layers();
    int mask = 0;
    for (const auto& n : names) {
        int layer = layers.NameToLayer(n);
        if (layer >= 0) {
            mask |= 1 << layer;
        } else if (physics.FirstUnknownLayer(n)) {
            Log::Warning("LayerMask: no physics layer is named '" + std::string(n) + "'");
        }
    }
    return mask;
}
} // namespace

int LayerMask::GetMask(std::initializer_list<std::string_view> names) {
    return MaskOf(names);
}
int LayerMask::GetMask(const std::vector<std::string>& names) {
    return MaskOf(names);
}

} // namespace engine
