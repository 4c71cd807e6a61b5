/*
 * Blends a graphic's own colour with its state tint and group opacity; animation writes to the own
 * colour, leaving the tint alone.
 */
#include "engine/ui/Graphic.h"

#include "engine/render/detail/AnimatedColor.h"
#include "engine/scene/GameObject.h"
#include "engine/ui/RectTransform.h"

namespace engine {

Color Graphic::DrawnColor(float groupAlpha) const {
    // Alpha 1, tint alpha 0.5 and group 0.5 give 0.25.
    return {color_.r * tint_.r, color_.g * tint_.g, color_.b * tint_.b, color_.a * tint_.a * groupAlpha};
}

RectTransform* Graphic::rectTransform() const {
    return GetComponent<RectTransform>();
}

void Graphic::SetAnimatedValue(AnimatedChannel channel, float value) {
    SetAnimatedColorChannel(color_, channel, value);
}

} // namespace engine
