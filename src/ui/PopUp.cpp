/*
 * Runs the open and close cycle that dialogs inherit. Init hides the parts and wires the buttons
 * once; OpenPopUp activates the object and tweens the parts in, while ClosePopUp tweens them out
 * and deactivates the object only when that finishes. The object's active flag is thus the open
 * state and stays true during a closing animation. Handlers hear of both ends through
 * InvokeOnOpened and InvokeOnClosed.
 */
#include "ui/PopUp.h"

#include "audio/GlobalSoundManager.h"
#include "audio/KeySound.h"
#include "core/GlobalManagerTable.h"
#include "engine/scene/GameObject.h"
#include "engine/tween/TransformTweens.h"
#include "engine/ui/Button.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "engine/ui/UITweens.h"

namespace Korvel::Tumbra {

namespace {
constexpr float kTweenTime = 0.2f;
constexpr float kBackImageAlpha = 0.7f;
} // namespace

// closeSequence is left at its default, so a copy does not share a close that is running on the
// source.
PopUp::PopUp(const PopUp& o)
    : engine::Component(o), popUpCanvasGroup(o.popUpCanvasGroup), popUpBackImage(o.popUpBackImage),
      backImageButton(o.backImageButton), closeButton(o.closeButton), isInit(o.isInit) {}

void PopUp::RemapReferences(const engine::CloneMap& map) {
    map.Apply(popUpCanvasGroup);
    map.Apply(popUpBackImage);
    map.Apply(backImageButton);
    map.Apply(closeButton);
}

bool PopUp::IsOpen() const {
    return gameObject().activeSelf();
}

void PopUp::Init() {
    if (isInit) return;
    isInit = true;
    // Zero alpha and zero scale are the values the opening tweens start from.
    if (engine::CanvasGroup* group = popUpCanvasGroup.Get()) {
        group->alpha = 0;
        group->transform().SetLocalScale(engine::Vec3::Zero());
    }
    for (engine::Button* button : {backImageButton.Get(), closeButton.Get()}) {
        if (!button) continue;
        // Clearing first leaves two listeners per button, so one click gives one sound and one
        // close request. ClosePopUp is virtual, so a derived popup's own closing runs.
        button->onClick.RemoveAllListeners();
        button->onClick.AddListener([this] { OnClickSound(); });
        button->onClick.AddListener([this] { ClosePopUp(nullptr); });
    }
    // Deactivating directly, not through a close, keeps the OnClosed handlers from running for a
    // popup that never opened.
    gameObject().SetActive(false);
}

void PopUp::OpenPopUp(const PopupValues*) {
    if (IsOpen()) return;
    gameObject().SetActive(true);
    engine::Sequence sequence;
    sequence.SetUpdate(true).SetTarget(*this);
    if (engine::Image* back = popUpBackImage.Get()) {
        engine::Tweens::Kill(static_cast<engine::Graphic*>(back));
        sequence.Append(engine::DOFade(*back, kBackImageAlpha, kTweenTime));
    }
    if (engine::CanvasGroup* group = popUpCanvasGroup.Get()) {
        engine::Tweens::Kill(&group->transform());
        // Append starts the body after the dim has finished and Join runs its fade alongside: with
        // a dim, opening takes 0.2 + 0.2 = 0.4 seconds, without one 0.2.
        sequence.Append(engine::DOScale(group->transform(), 1.0f, kTweenTime).SetEase(engine::Ease::OutBack));
        engine::Tweens::Kill(group);
        sequence.Join(engine::DOFade(*group, 1.0f, kTweenTime));
    }
    // Must precede InvokeOnOpened: the controller's handler then sets the final sibling index from
    // its stack.
    transform().SetAsLastSibling();
    InvokeOnOpened();
}

void PopUp::ClosePopUp(const PopupValues*) {
    // The object is still active while it animates out, so IsOpen alone would let a second request
    // start another sequence.
    if (!IsOpen() || closeSequence.IsActive()) return;
    engine::Sequence sequence;
    sequence.SetUpdate(true).SetTarget(*this);
    // Everything is joined here, so dim and body leave together in 0.2 seconds.
    if (engine::Image* back = popUpBackImage.Get()) sequence.Join(engine::DOFade(*back, 0.0f, kTweenTime));
    if (engine::CanvasGroup* group = popUpCanvasGroup.Get()) {
        sequence.Join(engine::DOScale(group->transform(), 0.0f, kTweenTime).SetEase(engine::Ease::InBack));
        sequence.Join(engine::DOFade(*group, 0.0f, kTweenTime));
    }
    // Deactivation comes before the report, so handlers already see IsOpen() as false.
    sequence.OnComplete([this] {
        gameObject().SetActive(false);
        InvokeOnClosed();
    });
    closeSequence = sequence;
}

// Unlike ClosePopUp this has no open check: each call reports a close, so it is meant for a popup
// that is open. Killing the running sequence first keeps its completion from reporting the same
// close again.
void PopUp::ImmediatelyClosePopup() {
    closeSequence.Kill();
    closeSequence = {};
    gameObject().SetActive(false);
    InvokeOnClosed();
}

void PopUp::OnClickSound() {
    if (GlobalSoundManager* sound = GlobalManagerTable::SoundManager())
        sound->PlaySFX(Key::Sound::Common_ClickButton, 1.0f, false, 1.0f);
}

void PopUp::InvokeOnOpened() {
    // Iterating over a copy lets a handler add further handlers without invalidating the loop;
    // those run from the next report on.
    auto handlers = OnOpened;
    for (auto& handler : handlers)
        if (handler) handler(*this);
}

void PopUp::InvokeOnClosed() {
    auto handlers = OnClosed;
    for (auto& handler : handlers)
        if (handler) handler(*this);
}

} // namespace Korvel::Tumbra
