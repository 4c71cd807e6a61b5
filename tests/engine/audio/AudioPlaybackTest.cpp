// Sources on the null device follow the engine's simulated clock in real time.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <memory>
#include <optional>
#include <vector>

#include "engine/audio/AudioOutput.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/detail/AudioMixer.h"
#include "engine/log/Log.h"
#include "engine/scene/Engine.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/SceneManager.h"
#include "engine/time/Time.h"
#include "tests/support/EngineFixture.h"

namespace {

using namespace engine;

AudioClipPtr Tone(const std::string& name, double seconds, int channels = 1, float level = 0.5f) {
    size_t frames = static_cast<size_t>(seconds * AudioClip::kSampleRate);
    return std::make_shared<const AudioClip>(name, channels, std::vector<float>(frames * channels, level));
}

// A world with sound on the null device.
class AudioTest : public EngineTest {
protected:
    void Install(World& w) override { w.Install<AudioOutput>(); }
};

class AudioPlaybackTest : public AudioTest {
protected:
    void SetUp() override {
        AudioTest::SetUp();
        source = &GameObject::Create("Speaker").AddComponent<AudioSource>();
        source->SetClip(Tone("second", 1.0));
    }
    AudioSource* source = nullptr;
};

constexpr float kFrame = 1.0f / 60.0f;

TEST_F(AudioPlaybackTest, PositionFollowsTheClockAndStopsAtTheEnd) {
    source->Play();
    Engine::Instance().StepSeconds(0.5);
    EXPECT_TRUE(source->isPlaying());
    EXPECT_NEAR(source->time(), 0.5f, kFrame * 1.5f);
    Engine::Instance().StepSeconds(0.6);
    EXPECT_FALSE(source->isPlaying());
    EXPECT_EQ(source->time(), 0.0f);
}

TEST_F(AudioPlaybackTest, LoopWrapsAroundAndKeepsPlaying) {
    source->SetLoop(true);
    source->Play();
    Engine::Instance().StepSeconds(1.25);
    EXPECT_TRUE(source->isPlaying());
    EXPECT_NEAR(source->time(), 0.25f, kFrame * 1.5f);
}

TEST_F(AudioPlaybackTest, PitchPauseAndTimeScale) {
    source->SetPitch(2.0f);
    source->Play();
    // Playback is real time: a paused game (time scale 0) still hears its sounds move on.
    Time::SetTimeScale(0);
    Engine::Instance().StepSeconds(0.25);
    EXPECT_NEAR(source->time(), 0.5f, kFrame * 3);
    source->Pause();
    EXPECT_FALSE(source->isPlaying());
    float paused = source->time();
    Engine::Instance().StepSeconds(0.3);
    EXPECT_EQ(source->time(), paused);
    source->UnPause();
    Engine::Instance().StepSeconds(0.3);
    EXPECT_FALSE(source->isPlaying()); // 0.5 s of clip left at double speed
}

TEST_F(AudioPlaybackTest, NewClipStopsAndDisablingStops) {
    source->Play();
    Engine::Instance().StepFrames(5);
    source->SetClip(Tone("other", 0.5));
    EXPECT_FALSE(source->isPlaying());
    EXPECT_EQ(source->time(), 0.0f);
    source->Play();
    source->gameObject().SetActive(false);
    EXPECT_FALSE(source->isPlaying());
    source->gameObject().SetActive(true);
    source->Play();
    EXPECT_TRUE(source->isPlaying());
}

TEST_F(AudioPlaybackTest, PlayWithoutClipDoesNothingAndDestroyedSourcesLeaveTheMixer) {
    auto& silent = GameObject::Create("NoClip").AddComponent<AudioSource>();
    silent.Play();
    EXPECT_FALSE(silent.isPlaying());
    size_t voices = AudioOutput::Instance().Mixer()->VoiceCount();
    DestroyImmediate(&silent.gameObject());
    EXPECT_EQ(AudioOutput::Instance().Mixer()->VoiceCount(), voices - 1);
    Engine::Instance().StepFrames(2);
}

TEST_F(AudioPlaybackTest, NanSettingsAreIgnoredAndTheMixStaysFinite) {
    source->SetVolume(0.5f);
    source->Play();
    source->SetTime(0.25f);
    const float nan = std::nanf("");
    source->SetTime(nan);
    source->SetVolume(nan);
    source->SetPitch(nan);
    AudioOutput::Instance().Mixer()->SetMasterVolume(nan);
    EXPECT_FLOAT_EQ(source->time(), 0.25f);
    EXPECT_FLOAT_EQ(source->volume(), 0.5f);
    EXPECT_FLOAT_EQ(source->pitch(), 1.0f);
    EXPECT_FLOAT_EQ(AudioOutput::Instance().Mixer()->masterVolume(), 1.0f);
    std::vector<float> out(480 * 2);
    AudioOutput::Instance().Mixer()->Mix(out.data(), 480);
    for (float s : out)
        ASSERT_TRUE(std::isfinite(s));
    EXPECT_NEAR(out[0], 0.25f, 1e-6);
}

TEST_F(AudioPlaybackTest, NullDeviceIsChosenHeadless) {
    EXPECT_FALSE(AudioOutput::Instance().IsRealDevice());
    EXPECT_EQ(AudioOutput::Instance().DeviceName(), "null");
    EXPECT_FALSE(AudioOutput::Instance().Mixer()->IsDeviceDriven());
}

} // namespace

namespace {

// The SDL device path, on SDL's own drivers: "dummy" always opens (a real run), an unknown driver
// fails the way a machine without sound does.
// The capture hears what a device would: every frame's share of the clock, each sound from the
// frame it was played in, and the same playback as without the capture.
TEST_F(AudioPlaybackTest, TheCaptureKeepsTheOutputAndWhereEachSoundBegins) {
    auto& output = AudioOutput::Instance();
    output.StartCapture();
    auto& other = GameObject::Create("Other").AddComponent<AudioSource>();
    other.SetClip(Tone("short", 0.05, 1, 0.15f));
    Engine::Instance().StepFrames(3);
    ASSERT_NE(output.Capture(), nullptr);
    EXPECT_EQ(output.Capture()->Peak(), 0.0f); // nothing played yet: silence, kept all the same
    source->Play();
    const size_t played = output.Capture()->Frames();
    Engine::Instance().StepFrames(1);
    other.Play();
    const size_t otherPlayed = output.Capture()->Frames();
    Engine::Instance().StepSeconds(1.0);

    std::unique_ptr<AudioCapture> capture = output.StopCapture();
    ASSERT_NE(capture, nullptr);
    EXPECT_EQ(output.Capture(), nullptr);
    // A frame's share of the clock in every frame: 800 output frames at 60 frames a second.
    EXPECT_NEAR(capture->Seconds(), 4.0 / 60 + 1.0, 1e-3);
    EXPECT_EQ(capture->OnsetOf("second"), played);
    EXPECT_EQ(capture->OnsetOf("short"), otherPlayed);
    EXPECT_EQ(capture->OnsetOf("short", otherPlayed + 1), std::nullopt); // played once, begun once
    EXPECT_EQ(capture->Peak(0, played), 0.0f);
    EXPECT_NEAR(capture->Peak(played, otherPlayed), 0.5f, 1e-6);
    EXPECT_NEAR(capture->Peak(otherPlayed, otherPlayed + 100), 0.5f + 0.15f, 1e-6) << "mixed together";
    // The one-second clip ends a second after its frame, and silence follows.
    const size_t end = played + AudioMixer::kOutputRate;
    EXPECT_NEAR(capture->Peak(end - 10, end), 0.5f, 1e-6);
    EXPECT_EQ(capture->Peak(end, capture->Frames()), 0.0f);
    EXPECT_FALSE(source->isPlaying());
}

class AudioDeviceChoiceTest : public AudioTest {
protected:
    void TearDown() override {
        AudioTest::TearDown();
        ::unsetenv("SDL_AUDIODRIVER");
    }
};

TEST_F(AudioDeviceChoiceTest, SdlDeviceDrivesTheMixerAndCloseGoesBackToTheClock) {
    ::setenv("SDL_AUDIODRIVER", "dummy", 1);
    auto& output = engine::AudioOutput::Instance();
    auto opened = output.Open(engine::AudioOutputKind::Auto);
    ASSERT_TRUE(opened) << opened.Error().message;
    EXPECT_TRUE(output.IsRealDevice());
    EXPECT_NE(output.DeviceName().find("dummy"), std::string::npos);
    EXPECT_TRUE(output.Mixer()->IsDeviceDriven());
    output.Close();
    EXPECT_FALSE(output.Mixer()->IsDeviceDriven());
}

TEST_F(AudioDeviceChoiceTest, NoSoundHardwareFallsBackToTheNullDeviceWithALogLine) {
    ::setenv("SDL_AUDIODRIVER", "no_such_driver", 1);
    engine::LogCapture log;
    EXPECT_FALSE(engine::AudioOutput::Instance().Open(engine::AudioOutputKind::Auto));
    EXPECT_FALSE(engine::AudioOutput::Instance().IsRealDevice());
    EXPECT_TRUE(log.Contains("the game runs silent", engine::LogLevel::Warning));
    EXPECT_FALSE(engine::AudioOutput::Instance().Mixer()->IsDeviceDriven());
}

} // namespace
