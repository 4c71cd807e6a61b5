/*
 * Adds up the registered voices at the output rate, or only moves their positions when no audio is
 * wanted. Mix and Advance both take a voice's speed from Step, and both loop or finish it at the
 * clip's end. A single mutex covers the voice list, the voices' fields and the master volume, so a
 * setting changes between two mixes and not within one.
 */
#include "engine/audio/detail/AudioMixer.h"

#include <algorithm>
#include <cmath>

namespace engine {

namespace {
// Above this level the limiter bends the signal smoothly toward the ceiling instead of clipping.
constexpr float kKnee = 0.7f;

float Limit(float x) {
    float a = std::fabs(x);
    if (a <= kKnee) return x;
    const float room = AudioMixer::kCeiling - kKnee;
    float bent = kKnee + room * std::tanh((a - kKnee) / room);
    return x < 0 ? -bent : bent;
}
} // namespace

void AudioMixer::Register(AudioVoice* voice) {
    std::lock_guard lock(mutex_);
    voices_.push_back(voice);
}

void AudioMixer::Unregister(AudioVoice* voice) {
    std::lock_guard lock(mutex_);
    voices_.erase(std::remove(voices_.begin(), voices_.end(), voice), voices_.end());
}

void AudioMixer::SetMasterVolume(float volume) {
    if (std::isnan(volume)) return;
    std::lock_guard lock(mutex_);
    master_ = std::clamp(volume, 0.0f, 1.0f);
}

float AudioMixer::masterVolume() const {
    std::lock_guard lock(const_cast<std::mutex&>(mutex_));
    return master_;
}

size_t AudioMixer::VoiceCount() {
    std::lock_guard lock(mutex_);
    return voices_.size();
}

double AudioMixer::Step(const AudioVoice& v) {
    // Needs a clip. One at half the output rate moves 0.5 frames per output frame at pitch 1, and
    // 1 frame at pitch 2.
    return static_cast<double>(std::max(0.0f, v.pitch)) * v.clip->frequency() / kOutputRate;
}

void AudioMixer::Move(AudioVoice& v, double clipFrames) {
    double n = static_cast<double>(v.clip->samples());
    v.position += clipFrames;
    if (v.position < n) return;
    if (v.loop && n > 0) {
        // Keeps the overshoot so that loops stay in time: with 100 frames, 98 plus 5 lands on 3.
        v.position = std::fmod(v.position, n);
    } else {
        v.playing = false;
        v.paused = false;
        v.position = 0;
    }
}

void AudioMixer::Advance(double seconds) {
    if (seconds <= 0) return;
    std::lock_guard lock(mutex_);
    for (AudioVoice* v : voices_) {
        v->started = false;
        if (!v->playing || v->paused || !v->clip) continue;
        Move(*v, Step(*v) * seconds * kOutputRate);
    }
}

void AudioMixer::Mix(float* out, int frames, std::vector<Onset>* onsets) {
    if (frames <= 0) return;
    std::fill(out, out + static_cast<size_t>(frames) * kOutputChannels, 0.0f);
    std::lock_guard lock(mutex_);
    for (AudioVoice* v : voices_) {
        const bool started = v->started;
        v->started = false;
        if (!v->playing || v->paused || !v->clip) continue;
        if (started && onsets) onsets->push_back({v->clip->name()});
        const AudioClip& clip = *v->clip;
        const size_t n = clip.samples();
        if (n == 0) {
            v->playing = false;
            continue;
        }
        const double step = Step(*v);
        // A muted voice is still mixed, at zero gain, so its position keeps moving and unmuting
        // picks it up in time.
        const float gain = v->mute ? 0.0f : v->volume * master_;
        const float* d = clip.data();
        const bool stereo = clip.channels() == 2;
        double pos = v->position;
        bool finished = false;
        for (int f = 0; f < frames; ++f) {
            size_t i = static_cast<size_t>(pos);
            float frac = static_cast<float>(pos - static_cast<double>(i));
            // The neighbour for interpolation. At the last frame a loop blends into frame 0, and a
            // one-shot repeats its last frame instead of reading past the data.
            size_t j = i + 1 < n ? i + 1 : (v->loop ? 0 : i);
            float* o = out + static_cast<size_t>(f) * 2;
            if (stereo) {
                float l = d[i * 2] + (d[j * 2] - d[i * 2]) * frac;
                float r = d[i * 2 + 1] + (d[j * 2 + 1] - d[i * 2 + 1]) * frac;
                o[0] += l * gain;
                o[1] += r * gain;
            } else {
                float s = (d[i] + (d[j] - d[i]) * frac) * gain;
                o[0] += s;
                o[1] += s;
            }
            pos += step;
            if (pos >= static_cast<double>(n)) {
                if (!v->loop) {
                    // The rest of the buffer gets nothing from this voice.
                    finished = true;
                    break;
                }
                pos = std::fmod(pos, static_cast<double>(n));
            }
        }
        if (finished) {
            v->playing = false;
            v->paused = false;
            v->position = 0;
        } else {
            v->position = pos;
        }
    }
    // Limits the sum, since voices that are each quiet enough can still exceed the ceiling
    // together.
    for (size_t k = 0, total = static_cast<size_t>(frames) * kOutputChannels; k < total; ++k)
        out[k] = Limit(out[k]);
}

} // namespace engine
