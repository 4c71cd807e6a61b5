/*
 * Shows a prompt that waits for a tap or a jump key, in a tutorial or a restart mode. Both inputs
 * end in OnTap, which posts EndTutorial in the first mode and starts RestartTap in the second.
 * RestartTap posts RestartGame, plays the end animation and hides the panel, which ContinueGame
 * brings back.
 */
#include "ui/TouchAlarmPanel.h"

#include <exception>
#include <string>

#include "audio/GlobalSoundManager.h"
#include "audio/KeySound.h"
#include "core/GlobalEventManager.h"
#include "core/GlobalManagerTable.h"
#include "core/ManagerTable.h"
#include "engine/anim/Animator.h"
#include "engine/input/Input.h"
#include "engine/log/Log.h"
#include "engine/scene/GameObject.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiSystem.h"

namespace Korvel::Tumbra {

TouchAlarmPanel::TouchAlarmPanel() : idleEnd(engine::Animator::StringToHash("IdleEnd")) {}

void TouchAlarmPanel::Start() {
    // Registered before the panel is hidden, because ContinueGame is the event that activates it
    // again.
    AddEvents();
    gameObject().SetActive(false);
}

void TouchAlarmPanel::AddEvents() {
    AddEvent(EventType::ContinueGame, [this] { OnContinueGame(); });
    RegisterEventTable();
}

void TouchAlarmPanel::SetMode(bool tutorial) {
    isShowTutorial = tutorial;
    if (engine::Text* text = contentText.Get()) text->SetText(tutorial ? TutorialText : RestartText);
}

void TouchAlarmPanel::Open(const std::any& data, std::function<void()> done) {
    BasePanel::Open(data, std::move(done));
    // The pointer form of any_cast gives null for an empty or different value instead of throwing,
    // so wrong data falls back to the restart prompt.
    if (const Data* record = std::any_cast<Data>(&data)) {
        SetMode(record->isShowTutorial);
    } else {
        engine::Log::Error(
            "TouchAlarmPanel opened without its TouchAlarmPanel.Data; showing the restart prompt");
        SetMode(false);
    }
}

void TouchAlarmPanel::OnContinueGame() {
    SetMode(false);
    gameObject().SetActive(true);
}

// The keys that jump in play answer the prompt as a tap does, at the point of the frame where a tap's
// click would act, so that a run plays the same whichever of the two started it.
void TouchAlarmPanel::OnEnable() {
    // The hook lasts while the panel is enabled; OnDisable removes it, so the keys do nothing on a
    // hidden prompt.
    keyHook_ = engine::Engine::Instance().AddHook(
        engine::FramePhase::Animators, [this] { AnswerKeys(); }, engine::UiSystem::ClickOrder);
}

void TouchAlarmPanel::OnDisable() {
    keyHook_.Remove();
}

void TouchAlarmPanel::AnswerKeys() {
    // Both keys pressed in one frame still count as one tap.
    if (engine::Input::GetKeyDown(engine::KeyCode::Space) ||
        engine::Input::GetKeyDown(engine::KeyCode::UpArrow))
        OnTap();
}

void TouchAlarmPanel::OnPointerClick(engine::PointerEventData&) {
    OnTap();
}

void TouchAlarmPanel::OnTap() {
    // The tap is heard on its frame, whatever it starts.
    if (GlobalSoundManager* sound = GlobalManagerTable::SoundManager())
        sound->PlaySFX(Key::Sound::Common_ClickButton, 1, false, 1);
    // This branch neither hides the panel nor sets the guard, so a further tap posts the event
    // again.
    if (isShowTutorial) {
        if (GlobalEventManager* bus = ManagerTable::EventManager())
            bus->PostNotification(EventType::EndTutorial, this);
        return;
    }
    // One restart at a time: the flag holds until RestartTap has finished.
    if (isOnPointerClick) return;
    isOnPointerClick = true;
    StartRoutine([this] { return RestartTap(); });
}

engine::Task<void> TouchAlarmPanel::RestartTap() {
    engine::Ref<TouchAlarmPanel> self(this);
    if (GlobalEventManager* bus = ManagerTable::EventManager())
        bus->PostNotification(EventType::RestartGame, this);
    // A handler of RestartGame may have destroyed the panel, so it is checked before its members
    // are used.
    if (!self) co_return;
    if (engine::Animator* anim = Animator()) anim->Play(idleEnd);
    try {
        co_await engine::WaitSeconds(IdleEndSeconds, GetCancellationTokenOnDestroy());
    } catch (const std::exception& e) {
        // A failed wait is logged and the routine goes on, so a panel that still exists is hidden
        // and accepts taps next time.
        engine::Log::Error(std::string("Error OnPointerClick : ") + e.what());
    }
    if (!self) co_return;
    isOnPointerClick = false;
    gameObject().SetActive(false);
}

} // namespace Korvel::Tumbra
