#pragma once
// Holds the user record for the rest of the game, and the device-only switches: whether the
// tutorial has been shown and whether vibration is off.
#include "cloud/UserData.h"
#include "engine/scene/Component.h"

namespace Korvel {

class GlobalDataManager : public engine::Component {
public:
    static constexpr const char* KeyShowTutorial = "showTutorial";
    static constexpr const char* KeyActivateHaptic = "activateHaptic";

    UserData& GetUserData() { return userData; }
    const UserData& GetUserData() const { return userData; }

    // True once the tutorial has been shown (the store then holds 0).
    bool IsShowTutorial() const;
    void SetIsShowTutorial(bool shown);
    // Non-zero: vibration off.
    int ActivateHaptic() const;
    void SetActivateHaptic(int value);
    // Every key of the preferences store, the sign-in's included.
    void DeleteAllPlayerPref();

private:
    UserData userData;
};

} // namespace Korvel
