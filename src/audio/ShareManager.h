#pragma once
// Hands a text (the game's store address) or an image file to the share sheet. A request the sheet
// refuses is handed over once more; a second refusal is logged and is the answer.
#include <string>

#include "common/Result.h"
#include "core/Singleton.h"
#include "engine/scene/Object.h"

namespace Korvel::Tumbra {

class ShareSheet;

class ShareManager : public Korvel::Singleton<ShareManager> {
    TUMBRA_COMPONENT(ShareManager)
public:
    static constexpr const char* ImageKind = "image/*";

    ShareManager() = default;
    ShareManager(const ShareManager& o) : Singleton(o) {}

    common::Status ShowShareText(const std::string& message, const std::string& shareDialogTitle);
    common::Status ShowShareImage(const std::string& path, const std::string& message,
                                  const std::string& shareDialogTitle);

    // The scene's sheet, found on first use; without one, the desktop sheet is added to this object.
    ShareSheet* Sheet();

private:
    template <class Request> common::Status HandOver(const char* what, Request&& request);

    engine::Ref<ShareSheet> shareSheet;
};

} // namespace Korvel::Tumbra
