/*
 * Keeps the tutorial flag in the preferences; a missing entry reads as 1, so the tutorial counts
 * as not shown.
 */
#include "flow/ShowTutorialPref.h"

#include "engine/prefs/Preferences.h"

namespace Korvel::Tumbra {

bool ShowTutorialPref::IsShowTutorial() {
    return engine::Preferences::Instance().GetInt(Key, 1) == 0;
}

void ShowTutorialPref::SetIsShowTutorial(bool shown) {
    engine::Preferences::Instance().SetInt(Key, shown ? 0 : 1);
}

} // namespace Korvel::Tumbra
