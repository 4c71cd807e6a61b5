#pragma once
// Typed text and editing keys from the window, waiting for the focused text field. Kept apart from the
// pointer input because only a focused field reads it.
#include <string>
#include <vector>

namespace engine {

enum class EditKey { Backspace, Enter, Escape };

struct TextEntryEvent {
    bool isKey = false;
    EditKey key = EditKey::Enter;
    std::string text; // UTF-8, when not a key
};

// A world's typed text, kept by its rendering (the window delivers it).
struct TextEntryState {
    std::vector<TextEntryEvent> pending;
    bool wanted = false;
};

// The current world's typed text.
class TextEntry {
public:
    static void PushText(const std::string& utf8);
    static void PushKey(EditKey key);
    // Everything typed since the last call.
    static std::vector<TextEntryEvent> Take();
    // A focused field asks the window for text input (the on-screen keyboard on phones).
    static void SetWanted(bool wanted);
    static bool Wanted();
    static void Clear();
};

} // namespace engine
