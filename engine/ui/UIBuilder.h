#pragma once
// Short ways to build UI objects in the game's style: a canvas with the design scaler, rectangles,
// images, texts, buttons and panels already dressed from data/style. Screens are assembled from
// these so they all look alike.
#include <string>

#include "engine/math/Vector.h"

namespace engine {

class Button;
class Canvas;
class GameObject;
class Image;
class RectTransform;
class Text;
class Transform;

namespace UIBuilder {
// A root canvas scaled to the 1080x1920 design.
Canvas& CreateCanvas(const std::string& name, int sortingOrder = 0);
// An object with a layout rectangle under parent: anchored at anchor, of size, at position.
RectTransform& CreateRect(const std::string& name, Transform& parent, Vec2 anchor = {0.5f, 0.5f},
                          Vec2 size = {100, 100}, Vec2 position = {0, 0});
// A rectangle filling the parent.
RectTransform& CreateStretched(const std::string& name, Transform& parent);
Image& AddImage(RectTransform& rt, const std::string& colorName);
// A text of a type role of the style, in the style's ink unless colorName says otherwise.
Text& AddText(RectTransform& rt, const std::string& text, const std::string& role,
              const std::string& colorName = "ink");
// A rounded, shadowed button of a style colour with a centred label; the label's object is the
// button's first child.
Button& CreateButton(const std::string& name, Transform& parent, const std::string& label,
                     const std::string& colorName, Vec2 size, Vec2 position, Vec2 anchor = {0.5f, 0.5f});
// A rounded cream panel with the style's panel shadow.
Image& CreatePanel(const std::string& name, Transform& parent, Vec2 size, Vec2 position = {0, 0});
} // namespace UIBuilder

} // namespace engine
