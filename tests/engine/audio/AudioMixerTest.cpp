// What the device hears: volume, mute, pitch, stereo, the end of a clip, and no clipping.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/audio/detail/AudioMixer.h"

namespace {

using namespace engine;

// Samples are interleaved, so in a stereo clip the odd indices hold the right channel. The right
// argument is ignored for mono.
AudioClipPtr Constant(size_t frames, float level, int channels = 1, float right = 0) {
    std::vector<float> pcm(frames * channels, level);
    if (channels == 2)
        for (size_t i = 1; i < pcm.size(); i += 2)
            pcm[i] = right;
    return std::make_shared<const AudioClip>("c", channels, std::move(pcm));
}

// The mixer is handed pointers into voices, so that vector has its full size from the start and
// must not grow while voices are registered. out holds 480 stereo frames, the most Mix may be
// asked for here.
struct MixerFixture : ::testing::Test {
    AudioMixer mixer;
    std::vector<AudioVoice> voices = std::vector<AudioVoice>(12);
    std::vector<float> out = std::vector<float>(480 * 2);

    AudioVoice& Voice(size_t i, AudioClipPtr clip) {
        AudioVoice& v = voices[i];
        v.clip = std::move(clip);
        v.playing = true;
        mixer.Register(&v);
        return v;
    }
    void Mix(int frames = 480) { mixer.Mix(out.data(), frames); }
};

TEST_F(MixerFixture, VolumeMuteAndStereo) {
    Voice(0, Constant(4800, 0.5f)).volume = 0.5f;
    Voice(1, Constant(4800, 0.2f, 2, -0.2f));
    Mix();
    // The mono voice gives 0.5 * 0.5 = 0.25 on both sides; the stereo one adds 0.2 on the left and
    // -0.2 on the right.
    EXPECT_NEAR(out[0], 0.25f + 0.2f, 1e-6);
    EXPECT_NEAR(out[1], 0.25f - 0.2f, 1e-6);
    voices[0].mute = true;
    voices[1].paused = true;
    Mix();
    EXPECT_EQ(out[100], 0.0f);
    // Still the 480 frames of the first mix: a paused voice does not move on.
    EXPECT_EQ(voices[1].position, 480.0);
}

TEST_F(MixerFixture, ClipEndingMidBufferStopsAndLeavesSilence) {
    AudioVoice& v = Voice(0, Constant(100, 0.5f));
    // At double speed the 100 clip frames last 100 / 2 = 50 output frames, so frame 49 is the last
    // with sound.
    v.pitch = 2.0f; // 50 output frames
    Mix();
    EXPECT_NEAR(out[2 * 49], 0.5f, 1e-6);
    EXPECT_EQ(out[2 * 50], 0.0f);
    EXPECT_FALSE(v.playing);
    EXPECT_EQ(v.position, 0.0);
}

TEST_F(MixerFixture, LoopingVoiceIsSeamless) {
    AudioVoice& v = Voice(0, Constant(300, 0.5f));
    v.loop = true;
    Mix();
    for (int f = 0; f < 480; ++f)
        ASSERT_NEAR(out[2 * f], 0.5f, 1e-6) << f;
    EXPECT_TRUE(v.playing);
    // 480 frames played from a clip of 300 wrap once, which leaves 480 - 300 = 180.
    EXPECT_NEAR(v.position, 180.0, 1e-9);
}

TEST_F(MixerFixture, LoudSumsAreLimitedNotWrapped) {
    // Ten voices at 0.6 add up to 6.0, far beyond full scale.
    for (size_t i = 0; i < 10; ++i)
        Voice(i, Constant(4800, 0.6f));
    Mix();
    // Bent below the ceiling, 1 dB under full scale, and still loud.
    for (float s : out) {
        ASSERT_LE(std::fabs(s), AudioMixer::kCeiling);
        ASSERT_GT(s, AudioMixer::kCeiling - 0.01f);
    }
    // Quiet material passes untouched.
    for (size_t i = 1; i < 10; ++i)
        voices[i].playing = false;
    Mix();
    EXPECT_NEAR(out[0], 0.6f, 1e-6);
}

TEST_F(MixerFixture, AdvanceMovesLikeMixing) {
    AudioVoice& a = Voice(0, Constant(48000, 0.1f));
    a.pitch = 1.5f;
    mixer.Advance(0.1);
    // 0.1 s at 48000 frames a second and pitch 1.5 is 0.1 * 48000 * 1.5 = 7200 frames.
    EXPECT_NEAR(a.position, 7200.0, 1e-6);
    // Once unregistered, the voice must stay where it is, though it is still marked as playing.
    mixer.Unregister(&a);
    mixer.Advance(0.1);
    EXPECT_NEAR(a.position, 7200.0, 1e-6);
}

} // namespace
