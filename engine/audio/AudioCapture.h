#pragma once
// What a world's sound put out while it was captured: the mixer's stereo output as the clock moved
// it, and where each clip's sound began in it. Nobody has to hear a run to check its sound.
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace engine {

struct AudioCapture {
    struct Onset {
        std::string clip;
        size_t frame = 0; // the output frame its sound begins at
    };

    int rate = 48000;
    std::vector<float> samples; // interleaved stereo
    std::vector<Onset> onsets;

    size_t Frames() const { return samples.size() / 2; }
    double Seconds() const { return static_cast<double>(Frames()) / rate; }
    // The largest magnitude of the frames [from, to).
    float Peak(size_t from = 0, size_t to = static_cast<size_t>(-1)) const {
        float peak = 0;
        for (size_t i = from * 2, end = std::min(to, Frames()) * 2; i < end; ++i)
            peak = std::max(peak, std::fabs(samples[i]));
        return peak;
    }
    static double Dbfs(float level) { return level > 0 ? 20.0 * std::log10(level) : -1e9; }
    // The first onset of the clip at or after the frame.
    std::optional<size_t> OnsetOf(const std::string& clip, size_t from = 0) const {
        for (const Onset& o : onsets)
            if (o.clip == clip && o.frame >= from) return o.frame;
        return std::nullopt;
    }
};

} // namespace engine
