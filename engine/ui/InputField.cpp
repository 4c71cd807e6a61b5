#include "engine/ui/InputField.h"

#include <cmath>

#include "engine/render/TextEntry.h"
#include "engine/scene/GameObject.h"
#include "engine/time/Time.h"
#include "engine/ui/EventSystem.h"

namespace engine {

namespace {
size_t CodePoints(const std::string& s) {
    size_t n = 0;
    for (unsigned char c : s)
        if ((c & 0xC0) != 0x80) ++n;
    return n;
}
void PopCodePoint(std::string& s) {
    while (!s.empty()) {
        unsigned char c = static_cast<unsigned char>(s.back());
        s.pop_back();
        if ((c & 0xC0) != 0x80) break;
    }
}
// Only whole UTF-8 sequences are kept, so a limit never cuts a character in half.
std::string TakeCodePoints(const std::string& s, size_t n) {
    size_t count = 0, i = 0;
    for (; i < s.size(); ++i) {
        unsigned char c = static_cast<unsigned char>(s[i]);
        if ((c & 0xC0) != 0x80) {
            if (count == n) break;
            ++count;
        }
    }
    return s.substr(0, i);
}
} // namespace

void InputField::SetText(std::string t) {
    if (characterLimit > 0) t = TakeCodePoints(t, static_cast<size_t>(characterLimit));
    text_ = std::move(t);
    Refresh();
}

void InputField::ActivateInputField() {
    if (focused_ || !interactable) return;
    focused_ = true;
    before_ = text_;
    TextEntry::Take(); // keys typed before the focus are not for this field
    TextEntry::SetWanted(true);
    EventSystem::SetSelected(&gameObject());
    Refresh();
}

void InputField::DeactivateInputField() {
    EndEdit(false);
}

void InputField::OnPointerClick(PointerEventData&) {
    ActivateInputField();
}
void InputField::OnDeselect() {
    EndEdit(false);
}
void InputField::OnDisable() {
    if (focused_) EndEdit(false);
}

void InputField::EndEdit(bool revert) {
    if (!focused_) return;
    focused_ = false;
    TextEntry::SetWanted(false);
    if (EventSystem::selected() == &gameObject()) EventSystem::SetSelected(nullptr);
    // A listener may destroy this field at once (a name popup closing on submit).
    Ref<InputField> self(this);
    if (revert && text_ != before_) {
        text_ = before_;
        onValueChanged.Invoke(std::string(text_));
        if (!self) return;
    }
    Refresh();
    std::string endText = text_; // the listener may change or free the field
    onEndEdit.Invoke(endText);
}

void InputField::Update() {
    if (!focused_) return;
    Ref<InputField> self(this); // the editing events may destroy this field at once
    for (auto& e : TextEntry::Take()) {
        if (!self) return;
        if (!focused_) break;
        if (e.isKey) {
            if (e.key == EditKey::Backspace && !text_.empty()) {
                PopCodePoint(text_);
                onValueChanged.Invoke(std::string(text_));
            } else if (e.key == EditKey::Enter) {
                EndEdit(false);
            } else if (e.key == EditKey::Escape) {
                EndEdit(true);
            }
            continue;
        }
        std::string add = e.text;
        if (characterLimit > 0) {
            size_t room = static_cast<size_t>(characterLimit) -
                          std::min(CodePoints(text_), static_cast<size_t>(characterLimit));
            add = TakeCodePoints(add, room);
        }
        if (add.empty()) continue;
        text_ += add;
        onValueChanged.Invoke(std::string(text_));
    }
    if (!self) return;
    Refresh();
}

void InputField::Refresh() {
    if (Text* t = textComponent_.Get()) {
        // A caret blinking twice a second on real time, so it blinks in a paused game too.
        bool caret = focused_ && std::fmod(Time::unscaledTime(), 1.0) < 0.5;
        t->SetText(text_ + (caret ? "|" : ""));
    }
    if (Graphic* p = placeholder_.Get()) p->SetEnabled(text_.empty() && !focused_);
}

} // namespace engine
