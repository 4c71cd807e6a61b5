#pragma once
// A sound held in memory: float PCM, interleaved when stereo. Clips never change after creation, so the
// mixer thread and the game share them without a lock.
#include <memory>
#include <string>
#include <vector>

namespace engine {

class AudioClip {
public:
    static constexpr int kSampleRate = 48000;

    // channels is 1 or 2; samples holds frames × channels values.
    AudioClip(std::string name, int channels, std::vector<float> samples, int frequency = kSampleRate);
    // A clip of silence, the stand-in for a sound whose definition is missing or broken.
    static std::shared_ptr<const AudioClip> Silent(std::string name, double seconds = 0.25);

    const std::string& name() const { return name_; }
    int channels() const { return channels_; }
    int frequency() const { return frequency_; }
    // Frames (samples per channel).
    size_t samples() const { return frames_; }
    // Seconds.
    float length() const {
        return frequency_ > 0 ? static_cast<float>(frames_) / static_cast<float>(frequency_) : 0.0f;
    }
    const float* data() const { return data_.data(); }
    const std::vector<float>& pcm() const { return data_; }
    bool isSilent() const;
    float Peak() const;
    float Rms() const;

private:
    std::string name_;
    int channels_;
    int frequency_;
    std::vector<float> data_;
    size_t frames_;
};

using AudioClipPtr = std::shared_ptr<const AudioClip>;

} // namespace engine
