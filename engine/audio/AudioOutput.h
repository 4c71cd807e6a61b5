#pragma once
// A world's sound: its mixer, and where the mixed sound goes: the SDL audio device of a real run, or
// the null device that lets the world's clock move playback forward (tests, headless runs, machines
// without sound). A world module; audio sources need it installed. It starts on the null device.
#include <memory>
#include <string>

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

    // Returns true when the SDL device runs. Any failure falls back to the null device with a log line.
    bool Open(AudioOutputKind kind);
    // Back to the null device.
    void Close();
    bool IsRealDevice() const { return device_ != nullptr; }
    std::string DeviceName() const;
    // Sources keep a share of it, so it outlives every one of them.
    const std::shared_ptr<AudioMixer>& Mixer() const { return mixer_; }

private:
    friend class World;
    explicit AudioOutput(World& world);
    std::shared_ptr<AudioMixer> mixer_;
    std::unique_ptr<SdlAudioDevice> device_;
    FrameHook advanceHook_;
};

} // namespace engine
