#pragma once
// The buttons of the game's screens: the style's rounded button with the click sound wired by its
// screen and press feedback on a face of its own. The face sits under a plain holder, so animations
// may scale or switch the holder while the press scales the face.
#include <string>

#include "engine/math/Vector.h"

namespace engine {
class Button;
class Image;
class Transform;
} // namespace engine

namespace Korvel::Tumbra {

// Touch targets are at least this large, with at least this much room between them (canvas units).
inline constexpr float MinTouchTarget = 135;
inline constexpr float MinTouchGap = 24;

// The holder is named name; the returned button is its face, "<name>Face".
engine::Button& BuildGameButton(const std::string& name, engine::Transform& parent, const std::string& label,
                                const std::string& colorName, engine::Vec2 size, engine::Vec2 position,
                                engine::Vec2 anchor = {0.5f, 0.5f});
// Shrinks the button's own object while pressed and springs it back.
void AddPressFeedback(engine::Button& button);
// A round button showing a picture instead of a label.
engine::Button& BuildIconButton(const std::string& name, engine::Transform& parent, const std::string& sprite,
                                const std::string& colorName, float diameter, engine::Vec2 position,
                                engine::Vec2 anchor = {0.5f, 0.5f});

} // namespace Korvel::Tumbra
