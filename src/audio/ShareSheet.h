#pragma once
// The system's share sheet. On the desktop there is none, so sharing copies what would be shared to
// the clipboard and confirms it; this sheet confirms in the log, the interface's ToastShareSheet on
// screen. A platform with a real sheet derives from it.
#include <string>

#include "common/Result.h"
#include "engine/scene/Component.h"

namespace Korvel::Tumbra {

class ShareSheet : public engine::Component {
    TUMBRA_COMPONENT(ShareSheet)
public:
    static constexpr const char* CopiedTextNotice = "Copied to the clipboard";
    static constexpr const char* CopiedFileNotice = "File location copied to the clipboard";

    ShareSheet() = default;
    ShareSheet(const ShareSheet& o) : engine::Component(o) {}

    // Both fail, saying why, when the request cannot be handed over.
    virtual common::Status ShareText(const std::string& message, const std::string& shareDialogTitle);
    // One file of the given kind ("image/*") with a message.
    virtual common::Status ShareFile(const std::string& path, const std::string& mimeType,
                                     const std::string& message, const std::string& shareDialogTitle);

protected:
    virtual void Confirm(const std::string& notice);
};

} // namespace Korvel::Tumbra
