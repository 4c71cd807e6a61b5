/*
 * Turns a sound definition into float samples. Synthesize sets up a silent buffer, has RenderNote
 * add each note of each layer to it and then scales the sum to the wanted peak, so instrument
 * gains only set the balance within a sound. RenderNote works sample by sample through oscillator,
 * filter, envelope, gain and pan. It carries its phase and filter state in local variables, so
 * notes share nothing but the buffer they are added to.
 */
#include "engine/audio/detail/Synthesizer.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace engine {

namespace {

constexpr double kTwoPi = 6.283185307179586;

// Smooths the jump of a square or saw wave over one sample, which keeps high notes free of aliasing.
double PolyBlep(double t, double dt) {
    // Right after the jump: -1 at t = 0, fading to 0 at t = dt, so a square's +1 starts from 0.
    if (t < dt) {
        t /= dt;
        return t + t - t * t - 1.0;
    }
    if (t > 1.0 - dt) {
        t = (t - 1.0) / dt;
        return t * t + t + t + 1.0;
    }
    return 0.0;
}

// The release starts from whatever level the attack and decay had reached at held, so a short note
// does not jump. With an attack of 0.005 and held at 0.0025 the tail starts at 0.5, not at the
// sustain level.
float EnvelopeLevel(const Envelope& e, double t, double held) {
    auto attackDecay = [&](double x) {
        if (x < e.attack) return x / e.attack;
        if (x < e.attack + e.decay) return 1.0 - (1.0 - e.sustain) * (x - e.attack) / e.decay;
        return static_cast<double>(e.sustain);
    };
    if (t < held) return static_cast<float>(attackDecay(t));
    if (e.release <= 0) return 0.0f;
    double r = 1.0 - (t - held) / e.release;
    if (r <= 0) return 0.0f;
    // Squared: the tail dies away like a struck string rather than a ramp.
    return static_cast<float>(attackDecay(held) * r * r);
}

void RenderNote(const Instrument& in, const Note& note, uint32_t seed, std::vector<float>& out, int channels,
                bool wrap) {
    const double rate = AudioClip::kSampleRate;
    const size_t frames = out.size() / static_cast<size_t>(channels);
    // The remainder taken for wrapping needs at least one frame.
    if (frames == 0) return;
    const double total = note.duration + in.envelope.release;
    const size_t count = static_cast<size_t>(total * rate);
    const size_t first = static_cast<size_t>(note.start * rate);
    const double slideTime = in.slideTime > 0 ? in.slideTime : note.duration;
    const bool sweeps = in.filter.type != FilterType::None && in.filter.cutoff != in.filter.cutoffEnd;
    // Equal-power pan: -1..1 becomes an angle of 0..90 degrees. The centre gives 1 on both sides,
    // hard left about 1.41 and 0.
    const double panAngle = (in.pan + 1.0) * kTwoPi / 8.0;
    const float gainL = static_cast<float>(std::cos(panAngle) * std::sqrt(2.0));
    const float gainR = static_cast<float>(std::sin(panAngle) * std::sqrt(2.0));
    double phase = 0;
    double low = 0;
    double alpha = 1.0 - std::exp(-kTwoPi * in.filter.cutoff / rate);
    uint32_t noise = seed * 2654435761u + 1u;
    // The slide, the vibrato and the filter sweep step by constant factors per sample instead of
    // raising powers every sample: synthesis at start-up dominates the game's start otherwise.
    const bool slides = in.slideRatio != 1.0f;
    const size_t slideSamples = static_cast<size_t>(slideTime * rate);
    // The step is a root of the ratio: a ratio of 2 over 4 samples multiplies by 2^(1/4) each time
    // and arrives at 2.
    const double slideStep =
        slides ? std::pow(static_cast<double>(in.slideRatio), 1.0 / (slideTime * rate)) : 1.0;
    double slide = 1.0;
    const double vibratoStep = kTwoPi * in.vibratoRate / rate;
    const double vibratoCos = std::cos(vibratoStep), vibratoSin = std::sin(vibratoStep);
    double vibratoS = 0.0, vibratoC = 1.0; // sin and cos of the vibrato's angle, turned each sample
    const double vibratoOctaves = in.vibratoDepth / 12.0;
    const double sweepStep =
        sweeps ? std::pow(static_cast<double>(in.filter.cutoffEnd / in.filter.cutoff), 1.0 / (total * rate))
               : 1.0;
    double cutoff = in.filter.cutoff;
    for (size_t k = 0; k < count; ++k) {
        double t = static_cast<double>(k) / rate;
        double f = note.frequency * slide;
        if (slides && k < slideSamples) slide *= slideStep;
        if (in.vibratoDepth > 0) {
            f *= std::exp2(vibratoOctaves * vibratoS);
            // Both new values are made from the old pair, so the sine waits in s2 until the cosine
            // is done.
            const double s2 = vibratoS * vibratoCos + vibratoC * vibratoSin;
            vibratoC = vibratoC * vibratoCos - vibratoS * vibratoSin;
            vibratoS = s2;
        }
        double dt = std::min(f / rate, 0.5);
        phase += dt;
        if (phase >= 1.0) phase -= 1.0; // dt is at most half a cycle
        double x = 0;
        switch (in.wave) {
        case Waveform::Sine:
            x = std::sin(kTwoPi * phase);
            break;
        case Waveform::Square: {
            x = phase < in.duty ? 1.0 : -1.0;
            // The fraction of shifted is 0 where phase passes duty, which places the second
            // correction on the falling edge. It is subtracted because that jump goes down.
            double shifted = phase + 1.0 - in.duty;
            x += PolyBlep(phase, dt) - PolyBlep(shifted - std::floor(shifted), dt);
            break;
        }
        case Waveform::Triangle:
            x = 2.0 * std::fabs(2.0 * phase - 1.0) - 1.0;
            break;
        case Waveform::Saw:
            x = 2.0 * phase - 1.0 - PolyBlep(phase, dt);
            break;
        case Waveform::Noise:
            noise = noise * 1664525u + 1013904223u;
            x = static_cast<double>(noise >> 8) / 8388608.0 - 1.0;
            break;
        }
        if (in.filter.type != FilterType::None) {
            if (sweeps) {
                alpha = 1.0 - std::exp(-kTwoPi * cutoff / rate);
                cutoff *= sweepStep;
            }
            low += alpha * (x - low);
            x = in.filter.type == FilterType::LowPass ? low : x - low;
        }
        float s = static_cast<float>(x) * EnvelopeLevel(in.envelope, t, note.duration) * in.gain;
        size_t at = first + k;
        // Frames past the end return to the start in a loop: with 1000 frames, 1010 lands on 10.
        // Otherwise the rest of the note lies past the end too and is dropped.
        if (at >= frames) {
            if (!wrap) break;
            at %= frames;
        }
        if (channels == 2) {
            out[at * 2] += s * gainL;
            out[at * 2 + 1] += s * gainR;
        } else {
            out[at] += s;
        }
    }
}

} // namespace

AudioClipPtr Synthesize(const SoundDefinition& def) {
    const int channels = def.channels == 2 ? 2 : 1;
    const size_t frames = static_cast<size_t>(std::max(0.0f, def.length) * AudioClip::kSampleRate);
    std::vector<float> pcm(frames * static_cast<size_t>(channels), 0.0f);
    uint32_t seed = 1;
    for (const Layer& layer : def.layers)
        for (const Note& note : layer.notes)
            RenderNote(layer.instrument, note, seed++, pcm, channels, def.music);
    float peak = 0;
    for (float s : pcm)
        peak = std::max(peak, std::fabs(s));
    // A silent or empty buffer has no peak to divide by. With a wanted peak of 0.7 and a sum
    // reaching 1.4, the samples are halved.
    if (peak > 0) {
        float scale = def.peak / peak;
        for (float& s : pcm)
            s *= scale;
    }
    return std::make_shared<const AudioClip>(def.name, channels, std::move(pcm));
}

} // namespace engine
