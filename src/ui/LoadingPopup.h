#pragma once
// The full-screen cover of the boot and scene changes: faded in and out by its canvas group, on game
// time, over "duration" seconds (0.2 s when not given).
#include "ui/PopUp.h"

namespace Korvel::Tumbra {

class LoadingPopup : public PopUp {
    TUMBRA_COMPONENT(LoadingPopup)
public:
    static constexpr float DefaultFadeTime = 0.2f;

    LoadingPopup() = default;
    LoadingPopup(const LoadingPopup& o) : PopUp(o) {}

    void Init() override;
    void OpenPopUp(const PopupValues* values = nullptr) override;
    void ClosePopUp(const PopupValues* values = nullptr) override;

    // The fade time the parameters ask for.
    static float FadeTime(const PopupValues* values);
};

} // namespace Korvel::Tumbra
