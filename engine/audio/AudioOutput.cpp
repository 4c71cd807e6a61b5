#include "engine/audio/AudioOutput.h"

#include "engine/audio/AudioMixer.h"
#include "engine/audio/SdlAudioDevice.h"
#include "engine/log/Log.h"
#include "engine/time/Time.h"

namespace engine {

AudioOutput::AudioOutput(World& world) : mixer_(std::make_shared<AudioMixer>()) {
    // Without a device, playback follows the clock in real time: sounds keep playing while the game is
    // paused, as they would on a speaker.
    advanceHook_ = world.loop().AddHook(
        FramePhase::Input,
        [this] {
            if (!mixer_->IsDeviceDriven()) mixer_->Advance(Time::unscaledDeltaTime());
        },
        100);
}

// The device stops pulling before the mixer can go.
AudioOutput::~AudioOutput() {
    device_.reset();
}

common::Status AudioOutput::Open(AudioOutputKind kind) {
    device_.reset();
    if (kind == AudioOutputKind::Null) {
        Log::Info("Audio: null device (playback follows the clock, nothing is heard)");
        return {};
    }
    auto device = SdlAudioDevice::Open(mixer_);
    if (!device) {
        Log::Warning("Audio: " + device.Error().message + "; the game runs silent");
        return device.Error();
    }
    device_ = std::move(*device);
    Log::Info("Audio: playing on " + device_->name());
    return {};
}

void AudioOutput::Close() {
    device_.reset();
}

std::string AudioOutput::DeviceName() const {
    return device_ ? device_->name() : "null";
}

} // namespace engine
