#include "engine/audio/AudioOutput.h"

#include "engine/audio/AudioMixer.h"
#include "engine/audio/SdlAudioDevice.h"
#include "engine/log/Log.h"

namespace engine {

AudioOutput& AudioOutput::Instance() {
    static AudioOutput output;
    return output;
}

AudioOutput::~AudioOutput() = default;

bool AudioOutput::Open(AudioOutputKind kind) {
    device_.reset();
    if (kind == AudioOutputKind::Null) {
        Log::Info("Audio: null device (playback follows the clock, nothing is heard)");
        return false;
    }
    std::string error;
    device_ = SdlAudioDevice::Open(AudioMixer::Shared(), &error);
    if (!device_) {
        Log::Warning("Audio: " + error + "; the game runs silent");
        return false;
    }
    Log::Info("Audio: playing on " + device_->name());
    return true;
}

void AudioOutput::Close() {
    device_.reset();
}

std::string AudioOutput::DeviceName() const {
    return device_ ? device_->name() : "null";
}

} // namespace engine
