/*
 * Turns pointer events into a pressed state, a tint and clicks. The pressed look needs the pointer
 * both down and inside.
 */
#include "engine/ui/Button.h"

#include "engine/scene/GameObject.h"
#include "engine/ui/CanvasGroup.h"

namespace engine {

Graphic* Button::targetGraphic() const {
    if (Graphic* g = target_.Get()) return g;
    return GetComponent<Graphic>();
}

bool Button::IsInteractable() const {
    if (!interactable) return false;
    for (const Transform* t = &transform(); t; t = t->parent())
        for (auto* g : t->gameObject().GetComponents<CanvasGroup>())
            if (g->enabled() && !g->interactable) return false;
    return true;
}

void Button::ApplyTint() {
    Graphic* g = targetGraphic();
    if (!g) return;
    if (!IsInteractable())
        g->SetStateTint(disabledColor);
    else
        g->SetStateTint(IsPressed() ? pressedColor : normalColor);
}

void Button::OnPointerDown(PointerEventData&) {
    if (!IsInteractable()) return;
    pressed_ = true;
    // Shows the press even if no enter event came first.
    inside_ = true;
    ApplyTint();
}

void Button::OnPointerUp(PointerEventData&) {
    pressed_ = false;
    ApplyTint();
}

void Button::OnPointerClick(PointerEventData&) {
    // Checked again, as a group may have switched the button off since the press.
    if (!IsInteractable() || !isActiveAndEnabled()) return;
    onClick.Invoke();
}

void Button::OnPointerEnter(PointerEventData&) {
    inside_ = true;
    ApplyTint();
}

// The press itself is kept, so coming back in before release shows it again.
void Button::OnPointerExit(PointerEventData&) {
    inside_ = false;
    ApplyTint();
}

// Groups above can change whether the button is usable at any time; the look follows each frame.
void Button::LateUpdate() {
    ApplyTint();
}

void Button::OnDisable() {
    // Otherwise a button disabled during a press would look pressed when enabled again.
    pressed_ = false;
    inside_ = false;
    ApplyTint();
}

} // namespace engine
