/*
 * Builds buttons as two nested objects of equal size: a holder that carries the position and
 * anchor, and a centred face that takes the clicks and the press scaling. The icon button reuses
 * this construction, then rounds the face and puts a picture on it. Callers get the face back, so
 * moving the whole button means moving its parent.
 */
#include "ui/GameButton.h"

#include "audio/ControlScaleOnClick.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "ui/UIBuilder.h"

namespace Korvel::Tumbra {

namespace UB = UIBuilder;

void AddPressFeedback(engine::Button& button) {
    auto& feedback = button.gameObject().AddComponent<ControlScaleOnClick>();
    // Fixed rather than read at creation: a face may first wake while its holder is scaled to nothing.
    feedback.idleScale = engine::Vec3::One();
}

engine::Button& BuildGameButton(const std::string& name, engine::Transform& parent, const std::string& label,
                                const std::string& colorName, engine::Vec2 size, engine::Vec2 position,
                                engine::Vec2 anchor) {
    engine::RectTransform& holder = UB::CreateRect(name, parent, anchor, size, position);
    engine::Button& face =
        UB::CreateButton(name + "Face", holder.transform(), label, colorName, size, {0, 0});
    AddPressFeedback(face);
    return face;
}

engine::Button& BuildIconButton(const std::string& name, engine::Transform& parent, const std::string& sprite,
                                const std::string& colorName, float diameter, engine::Vec2 position,
                                engine::Vec2 anchor) {
    // Built with an empty label, since the picture added below takes its place.
    engine::Button& button =
        BuildGameButton(name, parent, "", colorName, {diameter, diameter}, position, anchor);
    if (auto* image = dynamic_cast<engine::Image*>(button.targetGraphic()))
        image->shape = engine::ImageShape::Circle;
    // A child of the face, so it shrinks with the press. At a diameter of 200 the icon is 124
    // wide; its diagonal is about 175, so even its corners stay inside the circle.
    engine::RectTransform& icon =
        UB::CreateRect("Icon", button.transform(), {0.5f, 0.5f}, {diameter * 0.62f, diameter * 0.62f});
    engine::Image& picture = UB::AddImage(icon, "textOnColor");
    picture.SetSprite(sprite);
    // The picture lies over the face and must not take the touches meant for the button.
    picture.raycastTarget = false;
    return button;
}

} // namespace Korvel::Tumbra
