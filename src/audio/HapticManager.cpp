#include "audio/HapticManager.h"

#include "engine/app/Application.h"

namespace Korvel::Tumbra {

void HapticManager::Vibrate(engine::HapticPreset presetType) {
    if (!isOnHaptic || presetType == engine::HapticPreset::None) return;
    const int preset = static_cast<int>(presetType);
    if (player_) {
        player_(preset);
    } else {
        // Without a controller (desktop, headless) this does nothing, as a phone without a motor would.
        engine::Application::Rumble(preset);
    }
}

} // namespace Korvel::Tumbra
