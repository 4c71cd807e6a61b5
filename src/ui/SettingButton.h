#pragma once
// A settings button placed in the scene: opens the settings with the privacy options while the
// consent service offers a form, the plain settings otherwise.
#include "engine/scene/Object.h"
#include "engine/ui/Button.h"

namespace Korvel::Tumbra {

class SettingButton : public engine::Button {
    TUMBRA_COMPONENT(SettingButton)
public:
    SettingButton() = default;
    SettingButton(const SettingButton& o) : engine::Button(o) {}

    void Start() override;
    // The variant a press opens now.
    static const char* PopupName();
};

} // namespace Korvel::Tumbra
