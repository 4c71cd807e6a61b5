#pragma once
// A world's sound: its mixer, and where the mixed sound goes: the SDL audio device of a real run, or
// the null device that lets the world's clock move playback forward (tests, headless runs, machines
// without sound). A world module; audio sources need it installed. It starts on the null device.
#include <memory>
#include <string>

#include "common/Result.h"
#include "engine/audio/AudioCapture.h"
#include "engine/scene/Engine.h"

namespace engine {

class AudioMixer;

enum class AudioOutputKind {
    Auto, // the SDL device when it opens, else the null device
    Null,
};

class SdlAudioDevice;

class AudioOutput : public WorldModule {
public:
    // The current world's sound.
    static AudioOutput& Instance() { return World::Current().Get<AudioOutput>(); }
    ~AudioOutput() override;
    AudioOutput(const AudioOutput&) = delete;
    AudioOutput& operator=(const AudioOutput&) = delete;

    // The null device always opens. A device that does not open leaves the null device in its place,
    // with a log line, and says why.
    common::Status Open(AudioOutputKind kind);
    // Back to the null device.
    void Close();
    bool IsRealDevice() const { return device_ != nullptr; }
    std::string DeviceName() const;
    // Sources keep a share of it, so it outlives every one of them.
    const std::shared_ptr<AudioMixer>& Mixer() const { return mixer_; }

    // Without a device, the clock mixes the output into a capture instead of only moving the voices
    // on: the same playback, kept to be checked or written out. A device stops the capture.
    void StartCapture();
    const AudioCapture* Capture() const { return capture_.get(); }
    // The capture so far, ending it.
    std::unique_ptr<AudioCapture> StopCapture() { return std::move(capture_); }

private:
    friend class World;
    explicit AudioOutput(World& world);
    void CaptureFor(double seconds);
    std::shared_ptr<AudioMixer> mixer_;
    std::unique_ptr<SdlAudioDevice> device_;
    FrameHook advanceHook_;
    std::unique_ptr<AudioCapture> capture_;
    double captureCarry_ = 0; // the part of an output frame the last advance left over
};

} // namespace engine
