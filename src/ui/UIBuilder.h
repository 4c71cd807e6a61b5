#pragma once
// Short ways to build UI objects in the game's style: a canvas with the design scaler, rectangles,
// images, texts, buttons and panels already dressed from data/style. Screens are assembled from
// these so they all look alike.
#include <string>

#include "engine/math/Vector.h"

namespace engine {
class Button;
class Canvas;
class Image;
class RectTransform;
class Text;
class Transform;
} // namespace engine

namespace Korvel::Tumbra::UIBuilder {

// A root canvas scaled to the 1080x1920 design.
engine::Canvas& CreateCanvas(const std::string& name, int sortingOrder = 0);
// An object with a layout rectangle under parent: anchored at anchor, of size, at position.
engine::RectTransform& CreateRect(const std::string& name, engine::Transform& parent,
                                  engine::Vec2 anchor = {0.5f, 0.5f}, engine::Vec2 size = {100, 100},
                                  engine::Vec2 position = {0, 0});
// A rectangle filling the parent.
engine::RectTransform& CreateStretched(const std::string& name, engine::Transform& parent);
engine::Image& AddImage(engine::RectTransform& rt, const std::string& colorName);
// A text of a type role of the style, in the style's ink unless colorName says otherwise.
engine::Text& AddText(engine::RectTransform& rt, const std::string& text, const std::string& role,
                      const std::string& colorName = "ink");
// A rounded, shadowed button of a style colour with a centred label; the label's object is the
// button's first child.
engine::Button& CreateButton(const std::string& name, engine::Transform& parent, const std::string& label,
                             const std::string& colorName, engine::Vec2 size, engine::Vec2 position,
                             engine::Vec2 anchor = {0.5f, 0.5f});
// A rounded cream panel with the style's panel shadow.
engine::Image& CreatePanel(const std::string& name, engine::Transform& parent, engine::Vec2 size,
                           engine::Vec2 position = {0, 0});
// The red pill with a screen's title at the top edge of a window.
engine::RectTransform& CreateRibbon(engine::Transform& window, const std::string& text);
} // namespace Korvel::Tumbra::UIBuilder
