/*
 * Hooks into the frame's Animators phase and turns each start, touch or continue input that is due
 * on the tape into the call a press would make on the title popup, touch panel or result popup.
 */
#include "flow/RunReplayer.h"

#include "core/RunTape.h"
#include "engine/ui/Button.h"
#include "engine/ui/EventHandlers.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiSystem.h"
#include "ui/ResultPopup.h"
#include "ui/TitlePopup.h"
#include "ui/TouchAlarmPanel.h"

namespace Korvel::Tumbra {

void RunReplayer::Awake() {
    hook_ = engine::Engine::Instance().AddHook(
        engine::FramePhase::Animators, [this] { PressDueInputs(); }, engine::UiSystem::ClickOrder - 1);
}

void RunReplayer::PressDueInputs() {
    RunTape& tape = RunTape::Current();
    // Without a replaying tape that is inside a run nothing is pressed, so the hook does nothing.
    if (!tape.Replaying() || !tape.InRun()) return;
    if (tape.Take(RunInput::Start) && scene.titlePopup)
        if (engine::Button* play = scene.titlePopup->playButton.Get()) play->onClick.Invoke();
    if (tape.Take(RunInput::Touch) && scene.touchPanel) {
        engine::PointerEventData click;
        scene.touchPanel->OnPointerClick(click);
    }
    if (tape.Take(RunInput::Continue) && scene.resultPopup) scene.resultPopup->OnContinueRewarded();
}

} // namespace Korvel::Tumbra
