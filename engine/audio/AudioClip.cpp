/*
 * Builds a clip so that its sample count is a whole number of frames, and measures its loudness.
 * Any channel count other than 2 becomes mono.
 */
#include "engine/audio/AudioClip.h"

#include <algorithm>
#include <cmath>

namespace engine {

AudioClip::AudioClip(std::string name, int channels, std::vector<float> samples, int frequency)
    : name_(std::move(name)), channels_(channels == 2 ? 2 : 1),
      frequency_(frequency > 0 ? frequency : kSampleRate), data_(std::move(samples)) {
    // A stereo clip with an odd count would read past its end in the mixer.
    data_.resize(data_.size() - data_.size() % static_cast<size_t>(channels_));
    frames_ = data_.size() / static_cast<size_t>(channels_);
}

// The default 0.25 seconds gives 12000 zero frames at 48000 Hz; a negative length gives an empty
// clip.
AudioClipPtr AudioClip::Silent(std::string name, double seconds) {
    size_t frames = static_cast<size_t>(std::max(0.0, seconds) * kSampleRate);
    return std::make_shared<const AudioClip>(std::move(name), 1, std::vector<float>(frames, 0.0f));
}

bool AudioClip::isSilent() const {
    return Peak() == 0.0f;
}

float AudioClip::Peak() const {
    float peak = 0;
    for (float s : data_)
        peak = std::max(peak, std::fabs(s));
    return peak;
}

// Summed in double, so that small squares are not lost in the sum of a long clip.
float AudioClip::Rms() const {
    if (data_.empty()) return 0;
    double sum = 0;
    for (float s : data_)
        sum += static_cast<double>(s) * s;
    return static_cast<float>(std::sqrt(sum / static_cast<double>(data_.size())));
}

} // namespace engine
