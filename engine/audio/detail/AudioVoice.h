#pragma once
// The playback state of one source as the mixer sees it. Every field is read and written under the
// mixer's lock: the game thread changes settings, the device thread moves the position.
#include "engine/audio/AudioClip.h"

namespace engine {

struct AudioVoice {
    AudioClipPtr clip;
    float volume = 1.0f;
    float pitch = 1.0f;
    bool loop = false;
    bool mute = false;
    bool playing = false; // started and not stopped or finished (also while paused)
    bool paused = false;
    double position = 0;  // in frames of the clip
    bool started = false; // played since the mixer last moved it: its sound begins in the next mix
};

} // namespace engine
