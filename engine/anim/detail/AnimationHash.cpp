/*
 * Folds each byte of a name into a 32-bit hash by xor, then multiply.
 */
#include "engine/anim/detail/AnimationHash.h"

namespace engine {

std::int32_t AnimationHash(std::string_view name) {
    std::uint32_t h = 2166136261u;
    for (unsigned char c : name) {
        h ^= c;
        h *= 16777619u;
    }
    return static_cast<std::int32_t>(h);
}

} // namespace engine
