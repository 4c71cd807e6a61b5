#pragma once
// The settings: music, effects and vibration switches (each showing an "off" picture while off), the
// player's user id with a copy button and a notice, and, where the consent service offers one, the
// privacy options button. It comes in two variants, with and without that button. Its animations
// report the opening and the closing; once open, the animator is switched off so the switches are
// the popup's own.
#include <functional>
#include <string>

#include "engine/anim/AnimationEventReceiver.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Object.h"
#include "engine/task/Task.h"
#include "ui/PopUp.h"

namespace engine {
class Animator;
class Button;
class Text;
} // namespace engine

namespace Korvel::Tumbra {

class ToastMessage;

class SettingPopUp : public PopUp, public engine::IAnimationEventReceiver {
    TUMBRA_COMPONENT(SettingPopUp)
public:
    static constexpr const char* ShowAnimation = "Show";
    static const int32_t Hash_Show;
    static const int32_t Hash_Hide;

    SettingPopUp() = default;
    SettingPopUp(const SettingPopUp& o);

    // Set in the scene; privacyOptionButton may be absent.
    engine::Ref<engine::Button> sfxButton;
    engine::Ref<engine::GameObject> sfxOffImage;
    engine::Ref<engine::Button> hapticButton;
    engine::Ref<engine::GameObject> hapticOffImage;
    engine::Ref<engine::Button> bgmButton;
    engine::Ref<engine::GameObject> bgmOffImage;
    engine::Ref<engine::Text> uidText;
    engine::Ref<engine::Button> copyButton;
    engine::Ref<engine::Button> privacyOptionButton;
    engine::Ref<ToastMessage> toastMessage;
    // The signed-in player's id, empty when nobody is signed in. Until sign-in is wired in, nobody is.
    std::function<std::string()> userId;

    void Init() override;
    void OpenPopUp(const PopupValues* values = nullptr) override;
    void ClosePopUp(const PopupValues* values = nullptr) override;

    // Called from the ends of the "Show" and "Hide" animations.
    void OnEndOpenPopup() { InvokeOnOpened(); }
    void OnEndClosePopup() { InvokeOnClosed(); }
    bool OnAnimationEvent(const std::string& name) override;

    void RemapReferences(const engine::CloneMap& map) override;

private:
    engine::Task<void> SwitchAnimatorOffAfterShow();
    void RefreshSwitches();
    void OnBgm();
    void OnSfx();
    void OnHaptic();
    void OnCopy();
    void OnPrivacyOption();
    std::string UserId() const { return userId ? userId() : std::string(); }

    engine::Ref<engine::Animator> animator;
};

} // namespace Korvel::Tumbra
