#pragma once
// Mixes every playing voice into the output: resampled by pitch, scaled by volume, summed and kept
// below full scale by a soft limiter. The device thread pulls audio with Mix; without a device the
// engine clock pushes the voices forward with Advance, so playback positions stay true in tests and
// headless runs.
#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "engine/audio/detail/AudioVoice.h"

namespace engine {

class AudioMixer {
public:
    static constexpr int kOutputRate = AudioClip::kSampleRate;
    static constexpr int kOutputChannels = 2;

    AudioMixer() = default;
    AudioMixer(const AudioMixer&) = delete;
    AudioMixer& operator=(const AudioMixer&) = delete;

    std::mutex& mutex() { return mutex_; }
    // Both take the lock.
    void Register(AudioVoice* voice);
    void Unregister(AudioVoice* voice);

    // The loudest a mix can be: 1 dB below full scale, so no converter clips on it.
    static constexpr float kCeiling = 0.8912509f;

    // A clip whose sound began at the start of a mix.
    struct Onset {
        std::string clip;
    };

    // Fills frames of interleaved stereo and moves every playing voice forward; onsets, when given,
    // receive each clip that begins in this mix.
    void Mix(float* out, int frames, std::vector<Onset>* onsets = nullptr);
    // Moves every playing voice forward by seconds of output without producing audio.
    void Advance(double seconds);

    // Set while a real device pulls audio; the clock then leaves the voices alone.
    void SetDeviceDriven(bool on) { deviceDriven_ = on; }
    bool IsDeviceDriven() const { return deviceDriven_; }
    void SetMasterVolume(float volume);
    float masterVolume() const;
    size_t VoiceCount();

private:
    // Frames of the clip one output frame moves by.
    static double Step(const AudioVoice& v);
    // Moves the voice by frames of its clip; stops it at the end unless it loops.
    static void Move(AudioVoice& v, double clipFrames);

    std::mutex mutex_;
    std::vector<AudioVoice*> voices_;
    float master_ = 1.0f;
    std::atomic<bool> deviceDriven_{false};
};

} // namespace engine
