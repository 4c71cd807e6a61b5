#pragma once
// The title screen's popup: the play button, which starts a run, the settings button and the button
// of today's top ten. Opened
// when the scene is ready, and again with "isReStart" after each return from a result, when the play
// button pops in.
#include "engine/scene/Object.h"
#include "ui/PopUp.h"

namespace Korvel::Tumbra {

class TitlePopup : public PopUp {
    TUMBRA_COMPONENT(TitlePopup)
public:
    static constexpr const char* IsReStart = "isReStart";
    static constexpr float PlayPopSeconds = 0.25f;
    static constexpr float FadeSeconds = 0.2f;

    TitlePopup() = default;
    TitlePopup(const TitlePopup& o)
        : PopUp(o), settingButton(o.settingButton), playButton(o.playButton), rankingButton(o.rankingButton) {
    }

    // Set in the scene.
    engine::Ref<engine::Button> settingButton;
    engine::Ref<engine::Button> playButton;
    // Opens today's top ten; may be absent.
    engine::Ref<engine::Button> rankingButton;

    void Init() override;
    void OpenPopUp(const PopupValues* values = nullptr) override;
    void ClosePopUp(const PopupValues* values = nullptr) override;

    void RemapReferences(const engine::CloneMap& map) override;

private:
    void OnPlay();
    void OnSetting();
    void OnRanking();

    bool isClosing = false; // between a close request and the end of its fade
};

} // namespace Korvel::Tumbra
