#pragma once
// Base of the game scene's panels (score display, touch prompt, title curtain, tuning panel). A panel
// is opened and closed by the UIManager by its type, takes one opening parameter of any type and a
// completion action, and may listen to the event bus through its own handler table.
#include <any>
#include <functional>
#include <memory>
#include <string>

#include "core/EventListener.h"
#include "engine/scene/Component.h"
#include "engine/scene/Object.h"
#include "engine/task/Task.h"
#include "ui/PanelBeginAnimationType.h"

namespace engine {
class Animator;
class Button;
class CanvasScaler;
class RectTransform;
} // namespace engine

namespace Korvel::Tumbra {

// The panel's subscriptions are its EventListener's: it leaves the bus when it is destroyed, since
// the bus outlives the game scene.
class BasePanel : public engine::Component, public Korvel::EventListener {
public:
    // Set in the scene.
    PanelBeginAnimationType panelBeginAnimationType = PanelBeginAnimationType::Animator;
    bool isOnEditorChangingParameter = false;

    virtual void ApplyBeginParameters() {}
    virtual void Init(const std::any& newData) { (void)newData; }
    // The first-activation hook: runs before the panel's first frame.
    void Start() override { AddEvents(); }
    // A listening panel fills its table here and then calls RegisterEventTable().
    void AddEvents() override {}
    virtual void Open(const std::any& data = {}, std::function<void()> done = {});
    virtual void Localization() {}
    virtual void Close(std::function<void()> done = {});
    // The body of the opening routine: one frame.
    virtual engine::Task<void> PlayAnimationCor();
    virtual void OnFocusScroll() {}
    virtual void OnUnfocusScroll() {}

    void PlayAnimation(std::function<void()> done);
    void StopAnimation();
    // Ends once the named state of the panel's animator has passed 90 % of its length, or has been
    // left after it started. Ends at once when the panel has no animator.
    engine::Task<void> WaitAnimationEnd(std::string animName);
    void SafeOneAddListener(engine::Button& button, std::function<void()> action,
                            std::function<void()> soundAction = {});

    engine::RectTransform* LayoutRect();
    engine::CanvasScaler* ScreenScaler();
    engine::Animator* Animator();
    bool IsPlayingAnimation() const { return isPlayingAnimation; }
    bool IsNowOpen() const { return isNowOpen; }
    bool IsOnEditorChangingParameter() const { return isOnEditorChangingParameter; }

protected:
    BasePanel() = default;
    BasePanel(const BasePanel& o);

private:
    engine::Task<void> OpeningRoutine(const engine::CancellationState* self, std::function<void()> done);

    bool isNowOpen = false;
    engine::Ref<engine::RectTransform> layoutRect;
    engine::Ref<engine::CanvasScaler> screenScaler;
    engine::Ref<engine::Animator> animator;
    // Cancelling it stops the opening routine alone; it is linked to the panel's own routines, so
    // deactivating the panel stops it too.
    std::shared_ptr<engine::CancellationState> playAnimationCor;
    bool isPlayingAnimation = false;
};

} // namespace Korvel::Tumbra
