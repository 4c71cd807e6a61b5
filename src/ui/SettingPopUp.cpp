/*
 * Runs the settings popup: Init connects the buttons and hides it, OpenPopUp refreshes what may
 * have changed and plays the show animation, and ClosePopUp plays the hide one. With an animator,
 * the end of either is reported by an animation event through OnAnimationEvent; without one,
 * opened and closed are reported at once. The animator is switched off when the show animation is
 * nearly over, so both paths switch it on again before they play. The switch handlers change the
 * manager's setting, then redraw the pictures from it.
 */
#include "ui/SettingPopUp.h"

#include "audio/GlobalSoundManager.h"
#include "audio/HapticManager.h"
#include "audio/HelperButton.h"
#include "cloud/GlobalDataManager.h"
#include "core/GlobalManagerTable.h"
#include "engine/anim/Animator.h"
#include "engine/app/Application.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "services/GDPRManager.h"
#include "ui/ToastMessage.h"

namespace Korvel::Tumbra {

const int32_t SettingPopUp::Hash_Show = engine::Animator::StringToHash("Show");
const int32_t SettingPopUp::Hash_Hide = engine::Animator::StringToHash("Hide");

// The copied references still name the original's parts until RemapReferences turns them to the
// clone's.
SettingPopUp::SettingPopUp(const SettingPopUp& o)
    : PopUp(o), sfxButton(o.sfxButton), sfxOffImage(o.sfxOffImage), hapticButton(o.hapticButton),
      hapticOffImage(o.hapticOffImage), bgmButton(o.bgmButton), bgmOffImage(o.bgmOffImage),
      uidText(o.uidText), copyButton(o.copyButton), privacyOptionButton(o.privacyOptionButton),
      toastMessage(o.toastMessage), userId(o.userId) {}

void SettingPopUp::RemapReferences(const engine::CloneMap& map) {
    PopUp::RemapReferences(map);
    map.Apply(sfxButton);
    map.Apply(sfxOffImage);
    map.Apply(hapticButton);
    map.Apply(hapticOffImage);
    map.Apply(bgmButton);
    map.Apply(bgmOffImage);
    map.Apply(uidText);
    map.Apply(copyButton);
    map.Apply(privacyOptionButton);
    map.Apply(toastMessage);
}

void SettingPopUp::Init() {
    // A second call must not get through: it would hide a popup that is open.
    if (isInit) return;
    isInit = true;
    animator = engine::Ref<engine::Animator>(GetComponent<engine::Animator>());
    if (engine::Button* back = backImageButton.Get()) {
        back->onClick.RemoveAllListeners();
        back->onClick.AddListener([this] { ClosePopUp(); });
    }
    auto clickSound = [this] { OnClickSound(); };
    SafeOneAddListener(
        closeButton.Get(), [this] { ClosePopUp(); }, clickSound);
    SafeOneAddListener(
        bgmButton.Get(), [this] { OnBgm(); }, clickSound);
    SafeOneAddListener(
        sfxButton.Get(), [this] { OnSfx(); }, clickSound);
    SafeOneAddListener(
        hapticButton.Get(), [this] { OnHaptic(); }, clickSound);
    SafeOneAddListener(
        copyButton.Get(), [this] { OnCopy(); }, clickSound);
    SafeOneAddListener(
        privacyOptionButton.Get(), [this] { OnPrivacyOption(); }, clickSound);
    RefreshSwitches();
    gameObject().SetActive(false);
}

void SettingPopUp::RefreshSwitches() {
    const GlobalSoundManager* sound = GlobalManagerTable::SoundManager();
    // With no sound manager the off picture is hidden, so the row reads ON.
    if (engine::GameObject* off = sfxOffImage.Get()) off->SetActive(sound && !sound->IsOnSFX());
    if (engine::GameObject* off = bgmOffImage.Get()) off->SetActive(sound && !sound->IsOnBGM());
    const GlobalDataManager* data = GlobalManagerTable::DataManager();
    // The stored flag runs backwards: 0 means vibration is on, anything else off.
    if (engine::GameObject* off = hapticOffImage.Get()) off->SetActive(data && data->ActivateHaptic() != 0);
}

void SettingPopUp::OpenPopUp(const PopupValues*) {
    if (engine::Button* privacy = privacyOptionButton.Get()) {
        const GDPRManager* consent = GlobalManagerTable::GDPRManager();
        privacy->gameObject().SetActive(consent && consent->CanOpenPrivacyOptionForm());
    }
    RefreshSwitches();
    if (engine::Text* text = uidText.Get()) text->SetText(UserId());
    gameObject().SetActive(true);
    engine::Animator* anim = animator.Get();
    if (!anim) return InvokeOnOpened(); // no animation to report the opening
    anim->SetEnabled(true);
    anim->Play(Hash_Show);
    // Stops the watcher of an earlier opening, which could switch the animator off during this
    // one.
    StopAllRoutines();
    StartRoutine([this] { return SwitchAnimatorOffAfterShow(); });
}

engine::Task<void> SettingPopUp::SwitchAnimatorOffAfterShow() {
    auto isShow = [this] {
        engine::Animator* anim = animator.Get();
        return anim && anim->GetCurrentAnimatorStateInfo(0).IsName(ShowAnimation);
    };
    // The state may not be Show yet right after Play; without this wait the next one would end at
    // once and the animator would go off too soon.
    auto entered = engine::WaitUntil(isShow);
    co_await entered;
    // Still waits at 0.85 and is done at 0.95; it also ends if the state leaves Show.
    auto played = engine::WaitWhile([this, isShow] {
        return isShow() && animator->GetCurrentAnimatorStateInfo(0).normalizedTime <= 0.9f;
    });
    co_await played;
    if (engine::Animator* anim = animator.Get()) anim->SetEnabled(false);
}

void SettingPopUp::ClosePopUp(const PopupValues*) {
    engine::Animator* anim = animator.Get();
    if (!anim) {
        gameObject().SetActive(false);
        return InvokeOnClosed();
    }
    // The watcher must go first, or it could switch the animator off during the hide animation.
    StopAllRoutines();
    anim->SetEnabled(true);
    anim->Play(Hash_Hide);
}

bool SettingPopUp::OnAnimationEvent(const std::string& name) {
    if (name == "OnEndOpenPopup") {
        OnEndOpenPopup();
    } else if (name == "OnEndClosePopup") {
        OnEndClosePopup();
    } else {
        // False tells the caller that the event is not one this popup handles.
        return false;
    }
    return true;
}

void SettingPopUp::OnBgm() {
    // A level between 0 and the maximum is not remembered: off sets 0, on sets full volume.
    if (GlobalSoundManager* sound = GlobalManagerTable::SoundManager())
        sound->ChangeBGMVolume(sound->IsOnBGM() ? 0.0f : sound->maxVolumeBGM);
    RefreshSwitches();
}

void SettingPopUp::OnSfx() {
    if (GlobalSoundManager* sound = GlobalManagerTable::SoundManager())
        sound->ChangeSFXVolume(sound->IsOnSFX() ? 0.0f : sound->maxVolumeSFX);
    RefreshSwitches();
}

void SettingPopUp::OnHaptic() {
    GlobalDataManager* data = GlobalManagerTable::DataManager();
    if (!data) return;
    // Turning vibration off stores 1, and the haptic manager is then told false, because 1 == 0
    // fails.
    data->SetActivateHaptic(data->ActivateHaptic() == 0 ? 1 : 0);
    if (HapticManager* haptic = HapticManager::Instance())
        haptic->SetActiveHaptic(data->ActivateHaptic() == 0);
    RefreshSwitches();
}

void SettingPopUp::OnCopy() {
    engine::Application::SetClipboardText(UserId());
    if (ToastMessage* toast = toastMessage.Get()) toast->Show("User ID copied");
}

void SettingPopUp::OnPrivacyOption() {
    if (GDPRManager* consent = GlobalManagerTable::GDPRManager()) consent->OpenPrivacyOptionForm();
}

} // namespace Korvel::Tumbra
