/*
 * Reads and writes two device-only switches straight from the shared preferences store, keeping no
 * copy, so each getter shows what the store holds at that moment.
 */
#include "cloud/GlobalDataManager.h"

#include "engine/prefs/Preferences.h"

namespace Korvel {

bool GlobalDataManager::IsShowTutorial() const {
    // A missing key reads as 1, so a fresh device answers false.
    return engine::Preferences::Instance().GetInt(KeyShowTutorial, 1) == 0;
}

void GlobalDataManager::SetIsShowTutorial(bool shown) {
    engine::Preferences::Instance().SetInt(KeyShowTutorial, shown ? 0 : 1);
}

int GlobalDataManager::ActivateHaptic() const {
    return engine::Preferences::Instance().GetInt(KeyActivateHaptic, 0);
}

void GlobalDataManager::SetActivateHaptic(int value) {
    engine::Preferences::Instance().SetInt(KeyActivateHaptic, value);
}

void GlobalDataManager::DeleteAllPlayerPref() {
    engine::Preferences::Instance().DeleteAll();
}

} // namespace Korvel
