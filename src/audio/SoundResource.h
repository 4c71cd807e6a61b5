#pragma once
// One sound of a table: its key, its clip and, for music, its volume.
#include <string>

#include "engine/audio/AudioClip.h"

namespace Korvel {

struct SoundResource {
    std::string key;
    engine::AudioClipPtr audio;
    float volume = 1.0f;
};

} // namespace Korvel
