#pragma once
// The game's own consent form: what the game asks and why, in plain words, with "Allow" and
// "Don't allow"; the privacy options show the same question with the current choice. It attaches
// itself to the consent manager's house service.
#include <functional>

#include "engine/scene/Component.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Object.h"
#include "services/ConsentFormView.h"
#include "services/ViewSlot.h"

namespace engine {
class Button;
class Text;
} // namespace engine

namespace Korvel::Tumbra {

class ConsentFormScreen : public engine::Component, public ConsentFormView {
    TUMBRA_COMPONENT(ConsentFormScreen)
public:
    static constexpr const char* ConsentTitle = "Your privacy";
    static constexpr const char* PrivacyOptionsTitle = "Privacy options";
    static constexpr const char* QuestionText =
        "Tumbra shows its own short advertisements, for example to let you continue a run. "
        "May we use your device's identifier to count views and to choose which of them you see? "
        "Either way you can play and continue. You can change this at any time in Settings.";

    ConsentFormScreen() = default;
    ConsentFormScreen(const ConsentFormScreen& o);

    // Set by the builder.
    engine::Ref<engine::GameObject> form;
    engine::Ref<engine::Text> titleText, bodyText, currentText;
    engine::Ref<engine::Button> acceptButton, declineButton;

    void ShowConsentForm(ConsentFormKind kind, ConsentDecision current,
                         std::function<void(ConsentDecision)> onAnswer) override;
    bool IsFormShown() const { return form && form->activeSelf(); }
    bool IsAttached() const { return attachment.IsAttached(); }

    void Start() override;
    void Update() override;
    void RemapReferences(const engine::CloneMap& map) override;

private:
    void Answer(ConsentDecision decision);
    void TryAttach();

    std::function<void(ConsentDecision)> pending;
    ViewSlot<ConsentFormView>::Attachment attachment;
};

} // namespace Korvel::Tumbra
