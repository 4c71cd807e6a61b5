#pragma once
// What an animation state may drive on a component besides its transform: the colour channels and
// the opacity. Render and UI components (shapes, images, texts, groups) implement it; the animator
// finds every implementation on the target object of a colour or opacity track.
namespace engine {

enum class AnimatedChannel { ColorR, ColorG, ColorB, Alpha };

class AnimatedProperty {
public:
    virtual ~AnimatedProperty() = default;
    // Called once per channel a playing state animates, every frame the animator updates. A component
    // that has no such channel (a group has only an opacity) ignores the call.
    virtual void SetAnimatedValue(AnimatedChannel channel, float value) = 0;
};

} // namespace engine
