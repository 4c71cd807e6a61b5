/*
 * Turns a share request into a yes or no answer for the caller. Both public methods wrap their
 * arguments in a lambda and give it to HandOver, which gets the sheet from Sheet and runs the
 * lambda at most twice.
 */
#include "audio/ShareManager.h"

#include <exception>

#include "audio/ShareSheet.h"
#include "engine/log/Log.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/SceneManager.h"

namespace Korvel::Tumbra {

ShareSheet* ShareManager::Sheet() {
    // The Ref reads as null once the sheet is gone, so the next request searches again.
    if (ShareSheet* sheet = shareSheet.Get()) return sheet;
    ShareSheet* found = engine::SceneManager::Instance().FindObjectOfType<ShareSheet>(true);
    if (!found) found = &gameObject().AddComponent<ShareSheet>();
    shareSheet = engine::Ref<ShareSheet>(found);
    return found;
}

// The request is called as a plain reference and not moved from, because it may run twice. Its
// captures by reference hold, since both tries end before the caller returns. With a missing image
// file, ShareSheet throws twice: one warning, one error, then false.
template <class Request> bool ShareManager::HandOver(const char* what, Request&& request) {
    ShareSheet* sheet = Sheet();
    try {
        request(*sheet);
        return true;
    } catch (const std::exception& first) {
        engine::Log::Warning(std::string(what) + " failed, handing it over once more: " + first.what());
    }
    // The share button's handler is the caller: an error escaping it would end the program, so the
    // second refusal is reported here instead.
    try {
        request(*sheet);
        return true;
    } catch (const std::exception& second) {
        engine::Log::Error(std::string(what) + " failed twice: " + second.what());
        return false;
    }
}

bool ShareManager::ShowShareText(const std::string& message, const std::string& shareDialogTitle) {
    return HandOver("Sharing a text", [&](ShareSheet& sheet) { sheet.ShareText(message, shareDialogTitle); });
}

bool ShareManager::ShowShareImage(const std::string& path, const std::string& message,
                                  const std::string& shareDialogTitle) {
    return HandOver("Sharing an image",
                    [&](ShareSheet& sheet) { sheet.ShareFile(path, ImageKind, message, shareDialogTitle); });
}

} // namespace Korvel::Tumbra
