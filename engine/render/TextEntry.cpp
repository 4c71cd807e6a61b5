#include "engine/render/TextEntry.h"

namespace engine {

namespace {
std::vector<TextEntryEvent> pending;
bool wanted = false;
} // namespace

void TextEntry::PushText(const std::string& utf8) {
    pending.push_back({false, EditKey::Enter, utf8});
}
void TextEntry::PushKey(EditKey key) {
    pending.push_back({true, key, {}});
}
std::vector<TextEntryEvent> TextEntry::Take() {
    std::vector<TextEntryEvent> out;
    out.swap(pending);
    return out;
}
void TextEntry::SetWanted(bool w) {
    wanted = w;
}
bool TextEntry::Wanted() {
    return wanted;
}
void TextEntry::Clear() {
    pending.clear();
    wanted = false;
}

} // namespace engine
