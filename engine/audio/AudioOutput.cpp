/*
 * Moves a world's mixer forward from one of two sides: an open SDL device, or a frame hook that
 * follows the unscaled clock. The hook either just advances the voices or, during a capture, mixes
 * them into the capture's buffer. Opening a device ends the capture.
 */
#include "engine/audio/AudioOutput.h"

#include "engine/audio/detail/AudioMixer.h"
#include "engine/audio/detail/SdlAudioDevice.h"
#include "engine/log/Log.h"
#include "engine/time/Time.h"

namespace engine {

AudioOutput::AudioOutput(World& world) : mixer_(std::make_shared<AudioMixer>()) {
    // Without a device, playback follows the clock in real time: sounds keep playing while the game is
    // paused, as they would on a speaker.
    advanceHook_ = world.loop().AddHook(
        FramePhase::Input,
        [this] {
            // A mixer driven by the device must not be advanced by the clock too, or its voices
            // would move on twice.
            if (mixer_->IsDeviceDriven()) return;
            if (capture_)
                CaptureFor(Time::unscaledDeltaTime());
            else
                mixer_->Advance(Time::unscaledDeltaTime());
        },
        100);
}

void AudioOutput::StartCapture() {
    capture_ = std::make_unique<AudioCapture>();
    capture_->rate = AudioMixer::kOutputRate;
    captureCarry_ = 0;
}

void AudioOutput::CaptureFor(double seconds) {
    if (seconds <= 0) return;
    // Whole frames are mixed and the fraction waits for the next call: 800.4 frames mix 800 and
    // carry 0.4, so rounding does not add up to drift.
    const double exact = seconds * AudioMixer::kOutputRate + captureCarry_;
    const int frames = static_cast<int>(exact);
    captureCarry_ = exact - frames;
    if (frames <= 0) return;
    const size_t at = capture_->Frames();
    capture_->samples.resize(capture_->samples.size() + static_cast<size_t>(frames) * 2);
    std::vector<AudioMixer::Onset> begun;
    // Writing starts behind the earlier frames, at two floats per stereo frame. Sounds begun in
    // this block are recorded at its first frame.
    mixer_->Mix(capture_->samples.data() + at * 2, frames, &begun);
    for (AudioMixer::Onset& onset : begun)
        capture_->onsets.push_back({std::move(onset.clip), at});
}

// The device stops pulling before the mixer can go.
AudioOutput::~AudioOutput() {
    device_.reset();
}

common::Status AudioOutput::Open(AudioOutputKind kind) {
    // The old device goes first, so a failed open leaves the null device in place.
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
    // Samples not yet taken with StopCapture() are dropped here.
    capture_.reset();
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
