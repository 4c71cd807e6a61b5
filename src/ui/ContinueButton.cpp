/*
 * Runs the continue offer's countdown as a routine that shrinks the bar frame by frame and then
 * calls back. The bar's horizontal scale is more than display: the loop reads it to decide whether
 * to go on, so Show must refill it before StartPrograss begins a new count. StopPrograss ends the
 * count without the callback.
 */
#include "ui/ContinueButton.h"

#include <algorithm>
#include <string>

#include "core/GameConfigData.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Transform.h"
#include "engine/task/TaskScheduler.h"
#include "engine/time/Time.h"
#include "engine/ui/Text.h"

namespace Korvel::Tumbra {

// The base class goes first, so the references it holds are remapped as well.
void ContinueButton::RemapReferences(const engine::CloneMap& map) {
    engine::Button::RemapReferences(map);
    map.Apply(prograssBar);
    map.Apply(continueCountText);
}

void ContinueButton::SetBarScale(float x) {
    if (engine::GameObject* bar = prograssBar.Get()) {
        engine::Vec3 s = bar->transform().localScale();
        bar->transform().SetLocalScale({x, s.y, s.z});
    }
}

void ContinueButton::Show(int continueCount) {
    gameObject().SetActive(true);
    if (engine::GameObject* bar = prograssBar.Get()) bar->transform().SetLocalScale(engine::Vec3::One());
    if (engine::Text* text = continueCountText.Get()) text->SetText("x" + std::to_string(continueCount));
}

void ContinueButton::StartPrograss(std::function<void()> callBack) {
    StartRoutine([this, callBack = std::move(callBack)] { return Countdown(callBack); });
}

engine::Task<void> ContinueButton::Countdown(std::function<void()> callBack) {
    const GameConfigData* config = GameConfigData::Instance();
    const float total = config ? config->ContinueProgressTime() : 0.0f;
    float timeLeft = total;
    counting = true;
    // A bar with no time to count (or none at all) is empty at once.
    while (total > 0 && prograssBar && prograssBar->transform().localScale().x > 0) {
        timeLeft -= engine::Time::deltaTime();
        // With 5 s in total and 4.5 s left the scale is 0.9. A last frame that overshoots to -0.02
        // s is clamped to exactly 0, which ends the loop.
        SetBarScale(std::max(timeLeft, 0.0f) / total);
        co_await engine::NextFrame({}, engine::TaskPhase::Late);
    }
    // Cleared before the callback, which therefore sees IsCounting as false.
    counting = false;
    if (engine::GameObject* bar = prograssBar.Get()) bar->transform().SetLocalScale(engine::Vec3::Zero());
    if (callBack) callBack();
}

// Stopping the routine skips the end of Countdown, so the counting flag is cleared here. Other
// routines of this button stop too.
void ContinueButton::StopPrograss() {
    StopAllRoutines();
    counting = false;
    if (engine::GameObject* bar = prograssBar.Get()) bar->transform().SetLocalScale(engine::Vec3::One());
}

} // namespace Korvel::Tumbra
