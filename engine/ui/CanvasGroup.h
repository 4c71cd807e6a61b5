#pragma once
// Settings shared by an element and everything below it: opacity (multiplied down the tree),
// whether the elements are usable, and whether they take the pointer at all.
#include "engine/anim/AnimatedProperty.h"
#include "engine/scene/Component.h"

namespace engine {

class CanvasGroup : public Component, public AnimatedProperty {
    TUMBRA_COMPONENT(CanvasGroup)
public:
    float alpha = 1.0f;
    bool interactable = true;
    bool blocksRaycasts = true;

    void SetAnimatedValue(AnimatedChannel channel, float value) override {
        if (channel == AnimatedChannel::Alpha) alpha = value;
    }
};

} // namespace engine
