/*
 * Enabling the component gathers the arrow images, makes them transparent and starts one routine
 * that launches them in turn. After its launch each arrow runs by itself: the end of one tween
 * sequence builds the next, without going back to the routine or the component. The tweens are
 * targeted at the image as a Graphic, the same pointer that OnEnable uses to kill those left from
 * an earlier enabling.
 */
#include "ui/ArrowAnim.h"

#include "engine/scene/Transform.h"
#include "engine/tween/Tween.h"
#include "engine/ui/Image.h"
#include "engine/ui/UITweens.h"

namespace Korvel::Tumbra {

void ArrowAnim::OnEnable() {
    arrow.clear();
    engine::GameObject& parent = arrowParent ? *arrowParent.Get() : gameObject();
    for (engine::Transform* child : parent.transform().children()) {
        engine::Image* image = child->gameObject().GetComponent<engine::Image>();
        if (!image) continue;
        // A hint enabled again starts over instead of running twice.
        engine::Tweens::Kill(static_cast<engine::Graphic*>(image));
        // White with zero alpha: the arrow stays invisible until its own turn comes.
        image->SetColor(engine::Color{1, 1, 1, 0});
        arrow.emplace_back(image);
    }
    onPlayer = true;
    StartRoutine([this] { return HintRoutine(); });
}

// The pause follows each launch, so arrow 0 starts at once and arrow 3 after about 0.3 s. An image
// destroyed meanwhile is skipped but still takes its pause, which keeps the rhythm.
engine::Task<void> ArrowAnim::HintRoutine() {
    for (size_t i = 0; i < arrow.size(); ++i) {
        if (engine::Image* image = arrow[i].Get()) FirstSequence(*image);
        co_await engine::WaitSeconds(NextArrowPause);
    }
}

void ArrowAnim::FirstSequence(engine::Image& image) {
    engine::Ref<engine::Image> ref(&image);
    engine::Sequence first;
    first.SetTarget(static_cast<engine::Graphic*>(&image), image.Life());
    first.Append(engine::DOFade(image, 1.0f, FadeInSeconds));
    first.Append(engine::DOFade(image, 0.0f, FadeOutSeconds).SetDelay(FadeOutDelay));
    first.OnComplete([ref] {
        if (ref) RepeatSequence(*ref.Get());
    });
}

void ArrowAnim::RepeatSequence(engine::Image& image) {
    engine::Ref<engine::Image> ref(&image);
    engine::Sequence repeat;
    repeat.SetTarget(static_cast<engine::Graphic*>(&image), image.Life());
    repeat.AppendInterval(RepeatPause);
    repeat.Append(engine::DOFade(image, 1.0f, FadeInSeconds));
    repeat.Append(engine::DOFade(image, 0.0f, FadeOutSeconds).SetDelay(FadeOutDelay));
    repeat.OnComplete([ref] {
        if (ref) RepeatSequence(*ref.Get());
    });
}

} // namespace Korvel::Tumbra
