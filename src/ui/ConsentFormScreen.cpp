/*
 * Connects the house consent service to the form's two buttons. The screen attaches itself as the
 * service's view; the service then calls ShowConsentForm with a callback, which waits in pending
 * until a button passes its decision to Answer. Attaching is tried at the start and again on every
 * frame without an attachment, so the consent manager may appear after the screen or be replaced.
 */
#include "ui/ConsentFormScreen.h"

#include <utility>

#include "audio/HelperButton.h"
#include "core/GlobalManagerTable.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "services/GDPRManager.h"
#include "services/HouseConsentService.h"

namespace Korvel::Tumbra {

// The pending callback and the attachment are left out: an unanswered question belongs to the
// source screen, and an attachment can only be moved. A clone attaches itself in Start.
ConsentFormScreen::ConsentFormScreen(const ConsentFormScreen& o)
    : engine::Component(o), form(o.form), titleText(o.titleText), bodyText(o.bodyText),
      currentText(o.currentText), acceptButton(o.acceptButton), declineButton(o.declineButton) {}

void ConsentFormScreen::RemapReferences(const engine::CloneMap& map) {
    map.Apply(form);
    map.Apply(titleText);
    map.Apply(bodyText);
    map.Apply(currentText);
    map.Apply(acceptButton);
    map.Apply(declineButton);
}

void ConsentFormScreen::Start() {
    if (engine::Button* b = acceptButton.Get()) b->onClick.AddListener(DefaultClickSoundAction());
    if (engine::Button* b = acceptButton.Get())
        b->onClick.AddListener([this] { Answer(ConsentDecision::Accepted); });
    if (engine::Button* b = declineButton.Get()) b->onClick.AddListener(DefaultClickSoundAction());
    if (engine::Button* b = declineButton.Get())
        b->onClick.AddListener([this] { Answer(ConsentDecision::Declined); });
    TryAttach();
}

void ConsentFormScreen::Update() {
    if (!attachment.IsAttached()) TryAttach();
}

void ConsentFormScreen::TryAttach() {
    GDPRManager* consent = GlobalManagerTable::GDPRManager();
    if (!consent) return;
    // With another kind of consent service the cast gives null and the screen stays unattached.
    if (auto* service = dynamic_cast<HouseConsentService*>(&consent->Service()))
        attachment = service->AttachView(*this);
}

void ConsentFormScreen::ShowConsentForm(ConsentFormKind kind, ConsentDecision current,
                                        std::function<void(ConsentDecision)> onAnswer) {
    // A form asked again while one is up: the first one ends without an answer.
    if (auto earlier = std::exchange(pending, {})) earlier(ConsentDecision::Unknown);
    pending = std::move(onAnswer);
    if (engine::Text* t = titleText.Get())
        t->SetText(kind == ConsentFormKind::Consent ? ConsentTitle : PrivacyOptionsTitle);
    if (engine::Text* t = bodyText.Get()) t->SetText(QuestionText);
    if (engine::Text* t = currentText.Get()) {
        const char* now = current == ConsentDecision::Accepted   ? "Your choice now: allowed"
                          : current == ConsentDecision::Declined ? "Your choice now: not allowed"
                                                                 : "";
        // Set for an unknown decision too, where the empty text clears the choice shown by an
        // earlier form.
        t->SetText(now);
    }
    // Shown last, once its texts are in place.
    if (engine::GameObject* f = form.Get()) f->SetActive(true);
}

// The form is hidden before the callback runs, so a callback that shows a form again does not have
// it hidden straight away. Emptying pending first means that a second click finds nothing to
// answer and each question gets one decision.
void ConsentFormScreen::Answer(ConsentDecision decision) {
    if (engine::GameObject* f = form.Get()) f->SetActive(false);
    if (auto answer = std::exchange(pending, {})) answer(decision);
}

} // namespace Korvel::Tumbra
