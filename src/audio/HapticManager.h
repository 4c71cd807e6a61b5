#pragma once
// Plays a vibration preset (the death of the player's runner) unless the player switched vibration
// off. The flag is set by the game flow and the settings screen from the stored preference; the
// component itself stores nothing.
#include <functional>

#include "core/Singleton.h"
#include "engine/app/HapticPresets.h"

namespace Korvel::Tumbra {

class HapticManager : public Korvel::Singleton<HapticManager> {
    TUMBRA_COMPONENT(HapticManager)
public:
    using PresetPlayer = std::function<void(int preset)>;

    HapticManager() = default;
    HapticManager(const HapticManager& o) : Singleton(o), isOnHaptic(o.isOnHaptic), player_(o.player_) {}

    bool isOnHaptic = false;

    void Vibrate(engine::HapticPreset presetType);
    void SetActiveHaptic(bool isActive) { isOnHaptic = isActive; }

    // Where patterns go: the controller rumble of the application by default. Tests listen here.
    void SetPresetPlayer(PresetPlayer player) { player_ = std::move(player); }

private:
    PresetPlayer player_;
};

} // namespace Korvel::Tumbra
