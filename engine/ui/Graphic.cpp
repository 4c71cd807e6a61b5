#include "engine/ui/Graphic.h"

#include "engine/scene/GameObject.h"
#include "engine/ui/RectTransform.h"

namespace engine {

Color Graphic::DrawnColor(float groupAlpha) const {
    return {color_.r * tint_.r, color_.g * tint_.g, color_.b * tint_.b, color_.a * tint_.a * groupAlpha};
}

RectTransform* Graphic::rectTransform() const {
    return GetComponent<RectTransform>();
}

void Graphic::SetAnimatedValue(AnimatedChannel channel, float value) {
    switch (channel) {
    case AnimatedChannel::ColorR:
        color_.r = value;
        break;
    case AnimatedChannel::ColorG:
        color_.g = value;
        break;
    case AnimatedChannel::ColorB:
        color_.b = value;
        break;
    case AnimatedChannel::Alpha:
        color_.a = value;
        break;
    }
}

} // namespace engine
