#pragma once
// Where the mixed sound goes: the SDL audio device of a real run, or the null device that lets the
// engine clock move playback forward (tests, headless runs, machines without sound).
#include <memory>
#include <string>

namespace engine {

enum class AudioOutputKind {
    Auto, // the SDL device when it opens, else the null device
    Null,
};

class SdlAudioDevice;

class AudioOutput {
public:
    static AudioOutput& Instance();
    ~AudioOutput();
    AudioOutput(const AudioOutput&) = delete;
    AudioOutput& operator=(const AudioOutput&) = delete;

    // Returns true when the SDL device runs. Any failure falls back to the null device with a log line.
    bool Open(AudioOutputKind kind);
    // Back to the null device.
    void Close();
    bool IsRealDevice() const { return device_ != nullptr; }
    std::string DeviceName() const;

private:
    AudioOutput() = default;
    std::unique_ptr<SdlAudioDevice> device_;
};

} // namespace engine
