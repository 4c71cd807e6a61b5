#pragma once
// The SDL audio device: SDL's own thread calls back for each buffer and the mixer fills it.
#include <memory>
#include <string>

#include "common/Result.h"
#include "engine/audio/detail/AudioMixer.h"

namespace engine {

class SdlAudioDevice {
public:
    // Opens and starts the default output device.
    static common::Result<std::unique_ptr<SdlAudioDevice>> Open(std::shared_ptr<AudioMixer> mixer);
    SdlAudioDevice() = default; // closed; Open makes a running one
    ~SdlAudioDevice();
    SdlAudioDevice(const SdlAudioDevice&) = delete;
    SdlAudioDevice& operator=(const SdlAudioDevice&) = delete;

    const std::string& name() const { return name_; }

private:
    static void Callback(void* user, unsigned char* stream, int bytes);

    std::shared_ptr<AudioMixer> mixer_;
    unsigned int device_ = 0;
    std::string name_;
};

} // namespace engine
