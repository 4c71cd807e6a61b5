/*
 * Runs the title popup from wiring to hiding. Init connects the buttons and hides the object,
 * OpenPopUp shows it and fades it in, and ClosePopUp fades it out and hides it when the fade ends.
 * Play starts a run and closes the popup; the other two buttons ask the popup controller for
 * another popup and leave this one open.
 */
#include "ui/TitlePopup.h"

#include "audio/HelperButton.h"
#include "core/ManagerTable.h"
#include "engine/log/Log.h"
#include "engine/scene/GameObject.h"
#include "engine/tween/TransformTweens.h"
#include "engine/ui/Button.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/UITweens.h"
#include "ui/KeyPopup.h"
#include "ui/PopupController.h"
#include "ui/RunControls.h"

namespace Korvel::Tumbra {

// Points a clone's references at the clone's own buttons. A new button field needs a line here and
// one in the copy constructor.
void TitlePopup::RemapReferences(const engine::CloneMap& map) {
    PopUp::RemapReferences(map);
    map.Apply(settingButton);
    map.Apply(playButton);
    map.Apply(rankingButton);
}

void TitlePopup::Init() {
    // A repeated call must not attach the listeners twice.
    if (isInit) return;
    isInit = true;
    auto clickSound = [this] { OnClickSound(); };
    if (engine::Button* button = settingButton.Get())
        SafeOneAddListener(
            *button, [this] { OnSetting(); }, clickSound);
    if (engine::Button* button = playButton.Get())
        SafeOneAddListener(
            *button, [this] { OnPlay(); }, clickSound);
    if (engine::Button* button = rankingButton.Get())
        SafeOneAddListener(
            *button, [this] { OnRanking(); }, clickSound);
    gameObject().SetActive(false);
}

void TitlePopup::OpenPopUp(const PopupValues* values) {
    if (IsOpen()) return;
    // A mark in the log for the time from start-up to play.
    engine::Log::Info("The title is up");
    gameObject().SetActive(true);
    const bool* reStart = PopupValue<bool>(values, IsReStart);
    if (engine::Button* play = playButton.Get(); play && reStart && *reStart) {
        engine::Transform& t = play->transform();
        // Stops an earlier pop, which would otherwise go on changing the scale set here.
        engine::Tweens::Kill(&t);
        t.SetLocalScale(engine::Vec3::Zero());
        engine::DOScale(t, 1.0f, PlayPopSeconds).SetEase(engine::Ease::OutBack);
    }
    if (engine::CanvasGroup* group = popUpCanvasGroup.Get()) {
        engine::Tweens::Kill(group);
        engine::DOFade(*group, 1.0f, FadeSeconds).SetUpdate(true);
    }
    // Reported at once, while the fade may still be running.
    InvokeOnOpened();
}

void TitlePopup::ClosePopUp(const PopupValues*) {
    // A second request during the fade is dropped, so one closing is reported once.
    if (!IsOpen() || isClosing) return;
    engine::CanvasGroup* group = popUpCanvasGroup.Get();
    if (!group) {
        isClosing = false;
        gameObject().SetActive(false);
        InvokeOnClosed();
        return;
    }
    engine::Tweens::Kill(group);
    isClosing = true;
    // The popup may be destroyed before the fade ends; the reference lets the callback notice
    // that.
    engine::Ref<TitlePopup> self(this);
    engine::DOFade(*group, 0.0f, FadeSeconds)
        .SetUpdate(true)
        .SetEase(engine::Ease::InQuad)
        .OnComplete([self] {
            if (!self) return;
            // Cleared before the report, so a listener that reopens the popup finds the closing
            // finished.
            self->isClosing = false;
            self->gameObject().SetActive(false);
            self->InvokeOnClosed();
        });
}

void TitlePopup::OnPlay() {
    // One press starts one run: a second press during the fade-out finds the popup closing.
    if (isClosing) return;
    // The start is not awaited, and the popup closes even when no run controls are found.
    if (RunControls* flow = RunControls::Find()) flow->StartGame().Forget();
    ClosePopUp();
}

void TitlePopup::OnSetting() {
    engine::Log::Info("Open SettingPopup");
    if (PopupController* controller = ManagerTable::PopupController())
        controller->OpenPopUp(Key::Popup::Setting);
}

void TitlePopup::OnRanking() {
    if (PopupController* controller = ManagerTable::PopupController())
        controller->OpenPopUp(Key::Popup::RankingList);
}

} // namespace Korvel::Tumbra
