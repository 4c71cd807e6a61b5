// The mixer's cost per device buffer: ten playing sources (music and effects, some at another pitch)
// mixed into 10 ms of stereo output.
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "engine/audio/detail/AudioMixer.h"

namespace {

engine::AudioClipPtr Sine(const char* name, double seconds, int channels, double hz) {
    size_t frames = static_cast<size_t>(seconds * engine::AudioClip::kSampleRate);
    std::vector<float> pcm(frames * static_cast<size_t>(channels));
    // Samples are interleaved, and the integer division i / channels gives the channels of one
    // frame the same phase: in stereo, samples 6 and 7 both belong to frame 3.
    for (size_t i = 0; i < pcm.size(); ++i)
        pcm[i] = 0.2f *
                 static_cast<float>(std::sin(6.283185307 * hz * static_cast<double>(i / channels) / 48000.0));
    return std::make_shared<const engine::AudioClip>(name, channels, std::move(pcm));
}

void BM_Mix_10Sources(benchmark::State& state) {
    engine::AudioMixer mixer;
    std::vector<engine::AudioVoice> voices(10);
    engine::AudioClipPtr music = Sine("music", 10.0, 2, 220.0);
    engine::AudioClipPtr effect = Sine("effect", 2.0, 1, 880.0);
    for (size_t i = 0; i < voices.size(); ++i) {
        engine::AudioVoice& v = voices[i];
        v.clip = i == 0 ? music : effect;
        // Without looping, the two-second effect would run out after about 200 buffers of 10 ms,
        // and later iterations would mix fewer sources.
        v.loop = true;
        v.playing = true;
        v.volume = 0.8f;
        // Voices 0, 3, 6 and 9 keep pitch 1; the other six run from 1.1 (voice 1) to 1.8 (voice
        // 8).
        v.pitch = i % 3 == 0 ? 1.0f : 1.0f + 0.1f * static_cast<float>(i);
        mixer.Register(&v);
    }
    constexpr int kFrames = engine::AudioMixer::kOutputRate / 100; // 10 ms
    std::vector<float> out(kFrames * engine::AudioMixer::kOutputChannels);
    for (auto _ : state) {
        mixer.Mix(out.data(), kFrames);
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    // The voices are declared after the mixer and so destroyed before it; they are unregistered
    // while their addresses still hold.
    for (auto& v : voices)
        mixer.Unregister(&v);
}
BENCHMARK(BM_Mix_10Sources);

} // namespace
