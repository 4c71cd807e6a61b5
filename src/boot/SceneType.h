#pragma once
#include <cstdint>

namespace Korvel {

// Lobby has no scene.
enum class SceneType : int32_t { Load = 0, Login = 1, Lobby = 2, InGame = 3 };

} // namespace Korvel
