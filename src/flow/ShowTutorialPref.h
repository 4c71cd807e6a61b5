#pragma once
// Whether this device's player has had the tutorial jump, kept in the preference "showTutorial" (1
// while it is still to be shown, 0 afterwards). Runners cannot jump by touch until it has been shown.
namespace Korvel::Tumbra {

class ShowTutorialPref {
public:
    static constexpr const char* Key = "showTutorial";
    static bool IsShowTutorial();
    static void SetIsShowTutorial(bool shown);
};

} // namespace Korvel::Tumbra
