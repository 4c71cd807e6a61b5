// The game's own mix of a run, captured from the mixer as a speaker would take it: every action sounds
// from the frame it happens on, the mix stays 1 dB under full scale with the music on, and the music
// loops without a click.
#include <cmath>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "audio/HapticManager.h"
#include "audio/KeySound.h"
#include "core/Const.h"
#include "core/EventType.h"
#include "engine/audio/AudioOutput.h"
#include "engine/audio/detail/AudioMixer.h"
#include "tests/flow/SceneFixture.h"

using namespace Korvel::Tumbra;

namespace {

class RunSoundTest : public SceneTest {
protected:
    void SetUp() override {
        SceneTest::SetUp();
        engine::AudioOutput::Instance().StartCapture();
        HapticManager::Instance()->SetActiveHaptic(true);
        HapticManager::Instance()->SetPresetPlayer([this](int) { vibratedAt = Frames(); });
    }
    static const engine::AudioCapture& Capture() { return *engine::AudioOutput::Instance().Capture(); }
    static size_t Frames() { return Capture().Frames(); }
    // The clip's sound begins where the output stood when the action happened, and is heard there.
    static void ExpectSoundsFrom(const std::string& clip, size_t at, const char* action) {
        Step(3); // the frames after the action mix what it started
        EXPECT_EQ(Capture().OnsetOf(clip, at), std::optional<size_t>(at)) << action;
        EXPECT_GT(Capture().Peak(at, at + engine::AudioMixer::kOutputRate / 10), 0.01f)
            << action << " is silent";
    }
    // Frames until the condition holds; the output's position at the end of that frame.
    static size_t StepUntil(const std::function<bool()>& condition, int limit = 600) {
        for (int i = 0; i < limit && !condition(); ++i)
            Step();
        EXPECT_TRUE(condition());
        return Frames();
    }
    // A press and, a frame later, its release at the middle of the screen; the output's position at
    // the end of the press's frame and of the release's.
    static std::pair<size_t, size_t> Tap() {
        const engine::Vec2 centre{540, 960};
        engine::Input::PushPointerMove(centre);
        engine::Input::PushPointerDown(centre);
        Step();
        const size_t pressed = Frames();
        engine::Input::PushPointerUp(centre);
        Step();
        return {pressed, Frames()};
    }
    std::optional<size_t> vibratedAt;
};

TEST_F(RunSoundTest, EveryActionSoundsFromItsOwnFrame) {
    // Each sound is muted in the music's favour; the effects alone are checked.
    auto* sound = Korvel::GlobalManagerTable::SoundManager();
    sound->ChangeBGMVolume(0);
    Step(3);

    size_t at = Frames();
    StartRun(); // the play button pressed first thing
    ExpectSoundsFrom(Key::Sound::Common_ClickButton, at, "the play button");
    StepUntil([&] { return scene.player->PlayerState() == PlayerState::Move; });

    const auto [pressed, released] = Tap();
    (void)released;
    ExpectSoundsFrom(Key::Sound::Jump, pressed, "a tap that jumps");
    at = StepUntil([&] { return scene.player->PlayerState() == PlayerState::Move; });
    ExpectSoundsFrom(Key::Sound::Landing, at, "the landing");

    at = Frames();
    Post(EventType::GetCoin);
    ExpectSoundsFrom(Key::Sound::GetCoin, at, "a coin");
    at = Frames();
    Post(EventType::UseItem, UseItemData{ItemType::Gigantism});
    ExpectSoundsFrom(Key::Sound::GetItem, at, "an item");

    // The death is heard and felt at the hit, and a beat passes before the result comes with its own
    // sound.
    at = Frames();
    Post(EventType::DeadPlayer, DeadPlayerData{Const::PlayerId});
    EXPECT_EQ(vibratedAt, std::optional<size_t>(at)) << "the vibration";
    ExpectSoundsFrom(Key::Sound::Die, at, "the death");
    const size_t opened = StepUntil([&] { return scene.resultPopup->IsOpen(); });
    EXPECT_GE(opened - at, static_cast<size_t>(0.9 * engine::AudioMixer::kOutputRate)) << "no beat";
    ExpectSoundsFrom(Key::Sound::OpenResult, opened, "the result popup");

    // The continue's prompt answers its tap with a sound as it starts the run again.
    scene.resultPopup->continueButton->onClick.Invoke();
    ASSERT_NO_FATAL_FAILURE(WatchRewardedAd());
    Seconds(0.5);
    ASSERT_TRUE(scene.touchPanel->gameObject().activeSelf());
    const auto [down, up] = Tap();
    (void)down;
    ExpectSoundsFrom(Key::Sound::Common_ClickButton, up, "the tap on the prompt");
}

TEST_F(RunSoundTest, TheMixStaysOneDecibelUnderFullScaleWithTheMusicOn) {
    StartRun();
    // Everything at once over the music: a pile of coins, an item, a jump, the death.
    for (int i = 0; i < 12; ++i)
        Post(EventType::GetCoin);
    Post(EventType::UseItem, UseItemData{ItemType::FeverTime});
    Tap();
    Post(EventType::DeadPlayer, DeadPlayerData{Const::PlayerId});
    Seconds(3);
    const engine::AudioCapture& capture = Capture();
    ASSERT_GT(capture.Seconds(), 3.0);
    EXPECT_GT(capture.Peak(), 0.3f) << "the run is hardly heard";
    EXPECT_LE(engine::AudioCapture::Dbfs(capture.Peak()), -1.0 + 1e-4);
}

TEST_F(RunSoundTest, TheMusicLoopsWithoutAClick) {
    auto* sound = Korvel::GlobalManagerTable::SoundManager();
    for (const char* key : {Key::Sound::BGM, Key::Sound::FeverBGM}) {
        SCOPED_TRACE(key);
        const Korvel::SoundResource* music = sound->GetBGMResource(key);
        ASSERT_TRUE(music && music->audio);
        const engine::AudioClip& clip = *music->audio;
        const int channels = clip.channels();
        const size_t n = clip.samples();
        ASSERT_GT(n, 1000u);
        const float* d = clip.data();
        // The step across the seam is no larger than the steps the music takes on either side of it.
        float around = 0;
        for (size_t i = 1; i < 64; ++i)
            for (int c = 0; c < channels; ++c) {
                around = std::max(around, std::fabs(d[i * channels + c] - d[(i - 1) * channels + c]));
                around =
                    std::max(around, std::fabs(d[(n - i) * channels + c] - d[(n - i - 1) * channels + c]));
            }
        for (int c = 0; c < channels; ++c)
            EXPECT_LE(std::fabs(d[c] - d[(n - 1) * channels + c]), around * 1.5f + 1e-3f) << "channel " << c;
    }
}

} // namespace
