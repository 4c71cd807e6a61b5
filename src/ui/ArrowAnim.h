#pragma once
// A looping hint of arrows that light up one after another: each child picture of arrowParent
// flashes about every 2.2 s, offset from its neighbour by 0.1 s, for as long as the component lives.
#include <vector>

#include "engine/scene/Component.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Object.h"
#include "engine/task/Task.h"

namespace engine {
class Image;
}

namespace Korvel::Tumbra {

class ArrowAnim : public engine::Component {
    TUMBRA_COMPONENT(ArrowAnim)
public:
    static constexpr float FadeInSeconds = 0.2f;
    static constexpr float FadeOutDelay = 0.3f;
    static constexpr float FadeOutSeconds = 1.0f;
    static constexpr float RepeatPause = 2.0f;
    static constexpr float NextArrowPause = 0.1f;

    ArrowAnim() = default;
    ArrowAnim(const ArrowAnim& o) : engine::Component(o), arrowParent(o.arrowParent) {}

    bool onPlayer = false;
    // The object whose children are the arrows; the own object when left empty.
    engine::Ref<engine::GameObject> arrowParent;
    std::vector<engine::Ref<engine::Image>> arrow;

    void OnEnable() override;
    void RemapReferences(const engine::CloneMap& map) override { map.Apply(arrowParent); }

private:
    engine::Task<void> HintRoutine();
    static void FirstSequence(engine::Image& image);
    static void RepeatSequence(engine::Image& image);
};

} // namespace Korvel::Tumbra
