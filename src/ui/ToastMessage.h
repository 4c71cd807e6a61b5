#pragma once
// A short notice ("Copied to the clipboard"): fades in, holds 2 s of real time, fades out, hides.
#include <string>

#include "engine/scene/Component.h"
#include "engine/scene/Object.h"

namespace engine {
class CanvasGroup;
class Text;
} // namespace engine

namespace Korvel::Tumbra {

class ToastMessage : public engine::Component {
    TUMBRA_COMPONENT(ToastMessage)
public:
    static constexpr float HoldSeconds = 2.0f;

    ToastMessage() = default;
    ToastMessage(const ToastMessage& o)
        : engine::Component(o), canvasGroup(o.canvasGroup), messageText(o.messageText),
          fadeDuration(o.fadeDuration) {}

    engine::Ref<engine::CanvasGroup> canvasGroup;
    // The notice's label, when it has one.
    engine::Ref<engine::Text> messageText;
    float fadeDuration = 1.5f;

    void Show();
    // Puts the text on the label, then shows.
    void Show(const std::string& message);
    void Hide();

    void RemapReferences(const engine::CloneMap& map) override;
};

} // namespace Korvel::Tumbra
