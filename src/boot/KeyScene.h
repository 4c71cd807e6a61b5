#pragma once
// The names scenes are loaded by, in build order: the boot scene comes first, then the login scene;
// the game scene is always loaded by its name.
namespace Key::Scene {

inline constexpr const char* Load = "01.Load";
inline constexpr const char* Login = "02.Login";
inline constexpr const char* InGame = "03.InGame";

} // namespace Key::Scene
