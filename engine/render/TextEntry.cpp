/*
 * Queues typed text and keys in arrival order in the state held by the render system, until Take
 * empties the queue.
 */
#include "engine/render/TextEntry.h"

#include "engine/render/RenderSystem.h"

namespace engine {

namespace {
TextEntryState& S() {
    return RenderSystem::Instance().TextEntries();
}
} // namespace

void TextEntry::PushText(const std::string& utf8) {
    // The key is a filler here, since isKey is false.
    S().pending.push_back({false, EditKey::Enter, utf8});
}
void TextEntry::PushKey(EditKey key) {
    S().pending.push_back({true, key, {}});
}
std::vector<TextEntryEvent> TextEntry::Take() {
    std::vector<TextEntryEvent> out;
    out.swap(S().pending);
    return out;
}
void TextEntry::SetWanted(bool w) {
    S().wanted = w;
}
bool TextEntry::Wanted() {
    return S().wanted;
}
// Drops the request for text input along with the queue.
void TextEntry::Clear() {
    S() = TextEntryState{};
}

} // namespace engine
