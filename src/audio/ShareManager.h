#pragma once
// Hands a text (the game's store address) or an image file to the share sheet. A request the sheet
// refuses is handed over once more; a second refusal is logged and answered with false.
#include <string>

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

    bool ShowShareText(const std::string& message, const std::string& shareDialogTitle);
    bool ShowShareImage(const std::string& path, const std::string& message,
                        const std::string& shareDialogTitle);

    // The scene's sheet, found on first use; without one, the desktop sheet is added to this object.
    ShareSheet* Sheet();

private:
    template <class Request> bool HandOver(const char* what, Request&& request);

    engine::Ref<ShareSheet> shareSheet;
};

} // namespace Korvel::Tumbra
