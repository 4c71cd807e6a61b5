#pragma once
// Stable identifiers of animation states and clips: the same name gives the same number in every run
// and on every machine, so game code may keep them in constants.
#include <cstdint>
#include <string_view>

namespace engine {

// 32-bit FNV-1a of the name's bytes, read as a signed integer.
std::int32_t AnimationHash(std::string_view name);

} // namespace engine
