/*
 * Passes share requests to a sheet found once and then remembered. Both public methods wrap their
 * sheet call in a lambda for HandOver, which holds the retry and the logging.
 */
#include "audio/ShareManager.h"

#include "audio/ShareSheet.h"
#include "engine/log/Log.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/SceneManager.h"

namespace Korvel::Tumbra {

ShareSheet* ShareManager::Sheet() {
    // The Ref reads null once the sheet is destroyed, and the search then runs again.
    if (ShareSheet* sheet = shareSheet.Get()) return sheet;
    ShareSheet* found = engine::SceneManager::Instance().FindObjectOfType<ShareSheet>(true);
    if (!found) found = &gameObject().AddComponent<ShareSheet>();
    shareSheet = engine::Ref<ShareSheet>(found);
    return found;
}

// The request may run twice on the same sheet, so it must be repeatable. A missing image file, for
// example, gives one warning, then one error, and the second status is returned.
template <class Request> common::Status ShareManager::HandOver(const char* what, Request&& request) {
    ShareSheet* sheet = Sheet();
    common::Status first = request(*sheet);
    if (first) return first;
    engine::Log::Warning(std::string(what) + " failed, handing it over once more: " + first.Error().message);
    common::Status second = request(*sheet);
    if (!second) engine::Log::Error(std::string(what) + " failed twice: " + second.Error().message);
    return second;
}

common::Status ShareManager::ShowShareText(const std::string& message, const std::string& shareDialogTitle) {
    return HandOver("Sharing a text",
                    [&](ShareSheet& sheet) { return sheet.ShareText(message, shareDialogTitle); });
}

common::Status ShareManager::ShowShareImage(const std::string& path, const std::string& message,
                                            const std::string& shareDialogTitle) {
    return HandOver("Sharing an image", [&](ShareSheet& sheet) {
        return sheet.ShareFile(path, ImageKind, message, shareDialogTitle);
    });
}

} // namespace Korvel::Tumbra
