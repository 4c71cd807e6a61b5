/*
 * A panel's life runs through Open and Close, with an optional opening routine between them. Open
 * hands over the data, activates the object and either starts the routine or completes at once;
 * Close cancels whatever still runs before it deactivates the object. The routine's cancellation
 * handle and the playing flag are shared by the start, stop and end of an opening, so each of them
 * checks whose handle is stored before clearing it. The component getters look up on first use and
 * keep the result.
 */
#include "ui/BasePanel.h"

#include "audio/HelperButton.h"
#include "engine/anim/Animator.h"
#include "engine/log/Log.h"
#include "engine/scene/GameObject.h"
#include "engine/task/TaskScheduler.h"
#include "engine/ui/Button.h"
#include "engine/ui/CanvasScaler.h"
#include "engine/ui/RectTransform.h"
#include "util/Utils.h"

namespace Korvel::Tumbra {

using LogCategory = Utils::LogCategory;

// Copies only the scene settings. The open state, the routine handle and the cached components
// stay at their defaults, so a clone finds its own components instead of using the source's.
BasePanel::BasePanel(const BasePanel& o)
    : engine::Component(o), Korvel::EventListener(o), panelBeginAnimationType(o.panelBeginAnimationType),
      isOnEditorChangingParameter(o.isOnEditorChangingParameter) {}

// Init comes before activation, so code that runs on activation already sees the new data.
// PlayAnimation comes after it, because it refuses a panel that is inactive in the hierarchy.
// Opening an open panel is only logged: the new data still replaces the old and done still runs.
void BasePanel::Open(const std::any& data, std::function<void()> done) {
    if (gameObject().activeSelf())
        Utils::MakeLog(LogCategory::COMMON, "Already Panel Opened - " + gameObject().name());
    Init(data);
    isNowOpen = true;
    gameObject().SetActive(true);
    if (panelBeginAnimationType != PanelBeginAnimationType::None) {
        PlayAnimation(std::move(done));
    } else if (done) {
        done();
    }
    Localization();
}

// The completion action runs while the object is still active and IsNowOpen still true, so it can
// read the panel's state. Reopening the panel from inside it has no lasting effect, since the
// lines after it close the panel again.
void BasePanel::Close(std::function<void()> done) {
    if (!gameObject().activeSelf()) Utils::MakeLog(LogCategory::COMMON, "Already Panel Closed");
    if (panelBeginAnimationType != PanelBeginAnimationType::None) StopAnimation();
    StopAllRoutines();
    // A stopped opening never reaches its end, so it cannot clear the flag itself.
    isPlayingAnimation = false;
    if (done) done();
    isNowOpen = false;
    gameObject().SetActive(false);
}

engine::Task<void> BasePanel::PlayAnimationCor() {
    co_await engine::NextFrame();
}

void BasePanel::PlayAnimation(std::function<void()> done) {
    if (!gameObject().activeInHierarchy()) {
        // Under an inactive parent the panel gets no frames, so its opening could never end.
        engine::Log::Warning("Panel " + gameObject().name() +
                             " is under an inactive parent: its opening does not run");
        // The completion action is dropped here, so a caller that depends on it must have the
        // parents active first.
        return;
    }
    // A state of its own, linked to the panel's destroy token: it can be cancelled alone, and it
    // is cancelled along with the panel. It is stored before the routine starts, so that the
    // routine can recognise its own handle when it ends.
    auto routine = std::make_shared<engine::CancellationState>();
    routine->parent = GetCancellationTokenOnDestroy().State();
    playAnimationCor = routine;
    engine::RunInRoutine(
        routine, [this, self = routine.get(), done = std::move(done)] { return OpeningRoutine(self, done); });
}

void BasePanel::StopAnimation() {
    if (!playAnimationCor) return;
    // Taken out of the member before Cancel, so the routine's catch block finds the member empty;
    // the local pointer keeps the state alive during the call.
    auto routine = std::move(playAnimationCor);
    playAnimationCor.reset();
    if (!routine->IsCancelled()) isPlayingAnimation = false;
    routine->Cancel();
}

// self is only compared with the stored handle, never dereferenced. If opening A is cancelled
// after opening B has started, the handle is B's, so A leaves the playing flag set for B.
engine::Task<void> BasePanel::OpeningRoutine(const engine::CancellationState* self,
                                             std::function<void()> done) {
    isPlayingAnimation = true;
    try {
        co_await PlayAnimationCor();
    } catch (const engine::OperationCanceled&) {
        // Stopped by Close, or by the panel's object going inactive on its own: no longer playing.
        if (playAnimationCor.get() == self || !playAnimationCor) {
            isPlayingAnimation = false;
            playAnimationCor.reset();
        }
        // Passed on so that a cancelled opening ends as cancelled and never reaches done.
        throw;
    }
    isPlayingAnimation = false;
    // An opening started later keeps its own handle.
    if (playAnimationCor.get() == self) playAnimationCor.reset();
    // Called last, when the flag and handle are already cleared, so the action may itself start
    // another opening.
    if (done) done();
}

// Waits in two steps, first for layer 0 to enter the state, then for it to pass 0.9 or leave. The
// first step has no time limit, so animName must be a state the animator will really enter. The
// name is taken by value because the coroutine outlives the caller's argument.
engine::Task<void> BasePanel::WaitAnimationEnd(std::string animName) {
    engine::Animator* anim = Animator();
    if (!anim) co_return;
    engine::Ref<engine::Animator> ref(anim);
    auto isState = [&ref, &animName] { return ref && ref->GetCurrentAnimatorStateInfo(0).IsName(animName); };
    while (ref && !isState())
        co_await engine::NextFrame();
    while (isState() && ref->GetCurrentAnimatorStateInfo(0).normalizedTime <= 0.9f)
        co_await engine::NextFrame();
}

void BasePanel::SafeOneAddListener(engine::Button& button, std::function<void()> action,
                                   std::function<void()> soundAction) {
    // The qualified name reaches the free function; unqualified, it would find this member
    // instead.
    Korvel::SafeOneAddListener(button, std::move(action), std::move(soundAction));
}

engine::RectTransform* BasePanel::LayoutRect() {
    if (!layoutRect) layoutRect = engine::Ref<engine::RectTransform>(GetComponent<engine::RectTransform>());
    return layoutRect.Get();
}

// A failed lookup is not remembered, so a panel placed under a canvas later finds its scaler on
// the next call.
engine::CanvasScaler* BasePanel::ScreenScaler() {
    if (!screenScaler)
        screenScaler = engine::Ref<engine::CanvasScaler>(GetComponentInParent<engine::CanvasScaler>());
    if (!screenScaler) {
        Utils::MakeLog(LogCategory::WARNING, "Scene에서 Canvas내에 배치한 후에 작업히세요");
        return nullptr;
    }
    return screenScaler.Get();
}

engine::Animator* BasePanel::Animator() {
    if (!animator) animator = engine::Ref<engine::Animator>(GetComponentInChildren<engine::Animator>(true));
    return animator.Get();
}

} // namespace Korvel::Tumbra
