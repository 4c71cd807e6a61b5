#pragma once
// The desktop share sheet of the game's screens: what it copies to the clipboard is confirmed with
// the scene's toast.
#include "audio/ShareSheet.h"

namespace Korvel::Tumbra {

class ToastShareSheet : public ShareSheet {
    TUMBRA_COMPONENT(ToastShareSheet)
public:
    ToastShareSheet() = default;
    ToastShareSheet(const ToastShareSheet& o) : ShareSheet(o) {}

protected:
    void Confirm(const std::string& notice) override;
};

} // namespace Korvel::Tumbra
