#pragma once
// A one-line text entry: a press focuses it and typed text goes in; Enter, Escape (which puts the
// text back as it was) or a press elsewhere ends the editing and calls onEndEdit with the text.
#include <string>

#include "engine/scene/Object.h"
#include "engine/ui/EventHandlers.h"
#include "engine/ui/Text.h"
#include "engine/ui/UIEvent.h"

namespace engine {

class InputField : public Component, public IPointerClickHandler, public IDeselectHandler {
    TUMBRA_COMPONENT(InputField)
public:
    UIEvent<const std::string&> onValueChanged;
    UIEvent<const std::string&> onEndEdit;
    // Characters (not bytes) kept at most; 0: no limit.
    int characterLimit = 0;
    bool interactable = true;

    const std::string& text() const { return text_; }
    // Sets the text without the editing events.
    void SetText(std::string t);
    bool isFocused() const { return focused_; }
    void ActivateInputField();
    void DeactivateInputField();

    // The text that shows the value, and the one shown while it is empty (both optional).
    void SetTextComponent(Text* t) { textComponent_ = Ref<Text>(t); }
    void SetPlaceholder(Graphic* g) { placeholder_ = Ref<Graphic>(g); }
    Text* textComponent() const { return textComponent_.Get(); }

    void OnPointerClick(PointerEventData& e) override;
    void OnDeselect() override;
    void Update() override;
    void OnDisable() override;
    void RemapReferences(const CloneMap& map) override {
        map.Apply(textComponent_);
        map.Apply(placeholder_);
    }

private:
    void EndEdit(bool revert);
    void Refresh();
    std::string text_;
    std::string before_;
    bool focused_ = false;
    Ref<Text> textComponent_;
    Ref<Graphic> placeholder_;
};

} // namespace engine
