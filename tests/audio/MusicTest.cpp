// Music changes: a linear fade-out on real time, then the new tune at the stored volume.
#include "SoundFixture.h"

#include "engine/log/Log.h"

namespace {

using namespace soundtest;
using Korvel::GlobalSoundManager;

class MusicTest : public SoundFixture {
protected:
    // The speed divides the fade time: at 1 a fade lasts one second, at 2 half a second. The step
    // lengths in the tests below depend on this.
    GlobalSoundManager& Start(float speed = 1.0f) {
        speed_ = speed;
        auto& m = MakeManager();
        m.changingSpeed = speed_;
        MakeGameTable();
        return m;
    }
    float speed_ = 1.0f;
};

// The fade runs down from the stored 0.8, not from the cap of 0.6: halfway through its half second
// the volume is near 0.4. The tolerance is one and a half frames of fading, 0.04. A time scale of
// 0 would freeze the fade if it ran on game time.
TEST_F(MusicTest, SmoothChangeFadesOnRealTimeWhileTheGameIsPaused) {
    engine::Preferences::Instance().SetFloat("volumeBGM", 0.8f);
    auto& m = Start(2.0f);
    m.maxVolumeBGM = 0.6f;
    m.ChangeBGM(Key::Sound::BGM, false, true);
    EXPECT_TRUE(m.IsPlayingBGM(Key::Sound::BGM));
    engine::Time::SetTimeScale(0);
    m.ChangeBGM(Key::Sound::FeverBGM, true, true);
    EXPECT_TRUE(m.IsBgmChanging());
    Step(0.25);
    EXPECT_EQ(m.BgmSource()->clip()->name(), Key::Sound::BGM); // the old tune fades out
    EXPECT_NEAR(m.BgmSource()->volume(), 0.4f, 0.8f / 60 * 2 * 1.5f);
    Step(0.27);
    EXPECT_FALSE(m.IsBgmChanging());
    EXPECT_EQ(m.BgmSource()->clip()->name(), Key::Sound::FeverBGM);
    EXPECT_TRUE(m.BgmSource()->isPlaying());
    EXPECT_FLOAT_EQ(m.BgmSource()->volume(), 0.6f); // the stored 0.8, capped
    EXPECT_TRUE(m.BgmSource()->loop());
    // A part of the clip name is enough.
    EXPECT_TRUE(m.IsPlayingBGM("clone"));
}

TEST_F(MusicTest, TheTuneAlreadyPlayingIsNotRestarted) {
    auto& m = Start();
    m.ChangeBGM(Key::Sound::BGM, true, true);
    // Slightly more than the one-second fade, so the tune has started even though the change was a
    // smooth one.
    Step(1.05);
    ASSERT_TRUE(m.IsPlayingBGM(Key::Sound::BGM));
    Step(1.0);
    float before = m.BgmSource()->time();
    m.ChangeBGM(Key::Sound::BGM, true, true);
    EXPECT_FALSE(m.IsBgmChanging());
    Step(0.5);
    // A restart would put the position back to the beginning; instead it must simply have advanced
    // by the half second that passed.
    EXPECT_NEAR(m.BgmSource()->time(), before + 0.5f, 0.05f);
}

TEST_F(MusicTest, MutedMusicStaysSilentAfterAnyChange) {
    engine::Preferences::Instance().SetFloat("volumeBGM", 0.0f);
    auto& m = Start();
    m.ChangeBGM(Key::Sound::BGM, false, true);
    EXPECT_TRUE(m.IsPlayingBGM(Key::Sound::BGM));
    EXPECT_EQ(m.BgmSource()->volume(), 0.0f);
    m.ChangeBGM(Key::Sound::FeverBGM, true, true);
    // Seventy frames are about 1.17 s, which covers the whole fade and the switch to the new tune.
    // Checking each frame catches even a single audible one.
    for (int i = 0; i < 70; ++i) {
        Step(1.0 / 60);
        ASSERT_EQ(m.BgmSource()->volume(), 0.0f) << i;
    }
    EXPECT_TRUE(m.IsPlayingBGM(Key::Sound::FeverBGM));
    EXPECT_FALSE(m.IsOnBGM());
}

// The resource's volume of 0.9 times the stored 0.5 gives 0.45.
TEST_F(MusicTest, NonSmoothChangeUsesTheResourceVolumeScaledByThePlayers) {
    engine::Preferences::Instance().SetFloat("volumeBGM", 0.5f);
    auto& m = Start();
    m.ChangeBGM(Key::Sound::FeverBGM, false, false);
    EXPECT_FLOAT_EQ(m.BgmSource()->volume(), 0.45f);
    EXPECT_FALSE(m.BgmSource()->loop());
}

// An unknown key and a known resource without a clip are separate failures with their own
// messages. Neither may stop the music that is playing or leave a change pending.
TEST_F(MusicTest, FailuresAreLogged) {
    auto& m = Start();
    MakeTable({"NoClip"}, {}, {Korvel::SoundResource{"empty", nullptr, 0.7f}});
    m.ChangeBGM(Key::Sound::BGM, false, true);
    engine::LogCapture log;
    m.ChangeBGM("no_such_tune", true, true);
    EXPECT_TRUE(log.Contains("Bgm clip sound is null", engine::LogLevel::Error));
    m.ChangeBGM("empty", true, false);
    EXPECT_TRUE(log.Contains("changeBgmClip is null", engine::LogLevel::Error));
    // The loop flag has been changed already; the music plays on.
    EXPECT_FALSE(m.BgmSource()->loop());
    EXPECT_TRUE(m.IsPlayingBGM(Key::Sound::BGM));
    EXPECT_FALSE(m.IsBgmChanging());
    // During a fade the tune on its way in still comes in.
    m.ChangeBGM(Key::Sound::FeverBGM, true, true);
    // The failed request comes in mid-fade and must not clear the pending tune. The remaining time
    // is long enough for that tune to start.
    Step(0.3);
    m.ChangeBGM("empty", true, true);
    Step(1.0);
    EXPECT_TRUE(m.IsPlayingBGM(Key::Sound::FeverBGM));
}

// A second request replaces the pending tune and resets the clock. At 1.1 s the first fade would
// be over, yet the old tune still plays; 1.1 s after the second request "other" is on.
TEST_F(MusicTest, ASecondChangeDuringAFadeRestartsItWithTheNewTune) {
    auto& m = Start();
    MakeTable({"More"}, {}, {Resource("other", 5.0)});
    m.ChangeBGM(Key::Sound::BGM, false, true);
    m.ChangeBGM(Key::Sound::FeverBGM, true, true);
    Step(0.5);
    m.ChangeBGM("other", true, true);
    Step(0.6); // 1.1 s after the first change: the fade began again at the second
    EXPECT_TRUE(m.IsBgmChanging());
    EXPECT_EQ(m.BgmSource()->clip()->name(), Key::Sound::BGM);
    Step(0.5);
    EXPECT_EQ(m.BgmSource()->clip()->name(), "other");
}

TEST_F(MusicTest, GoingBackToThePlayingTuneDuringAFadeKeepsIt) {
    // A run that ends just after the fever began: the fever music must not start on the title.
    auto& m = Start();
    m.ChangeBGM(Key::Sound::BGM, false, true);
    m.ChangeBGM(Key::Sound::FeverBGM, true, true);
    // By now the volume has dropped to about 0.6. Asking for the old tune again cancels the fade
    // and restores the full volume at once.
    Step(0.4);
    m.ChangeBGM(Key::Sound::BGM, true, true);
    EXPECT_FALSE(m.IsBgmChanging());
    EXPECT_FLOAT_EQ(m.BgmSource()->volume(), 1.0f);
    Step(2.0);
    EXPECT_TRUE(m.IsPlayingBGM(Key::Sound::BGM));
    EXPECT_FALSE(m.IsPlayingBGM(Key::Sound::FeverBGM));
}

// The wait of 1.5 s goes well past the 0.7 s left of the fade, so a change that was still pending
// would show up as a playing source. Stopping also removes the clip.
TEST_F(MusicTest, StopBgmDropsAPendingChange) {
    auto& m = Start();
    m.ChangeBGM(Key::Sound::BGM, false, true);
    m.ChangeBGM(Key::Sound::FeverBGM, true, true);
    Step(0.3);
    m.StopBGM();
    Step(1.5);
    EXPECT_FALSE(m.BgmSource()->isPlaying());
    EXPECT_FALSE(m.BgmSource()->clip());
}

struct FadingInCase {
    const char* what;
    bool isSmooth;
};

void PrintTo(const FadingInCase& c, std::ostream* os) {
    *os << c.what;
}

class FadingInTest : public MusicTest, public ::testing::WithParamInterface<FadingInCase> {};

// Shared by both cases: the new loop flag applies at once, even when the source is still playing
// the old tune. After that, the smooth case waits for a new fade, while the other switches
// immediately.
TEST_P(FadingInTest, AskingForTheTuneAlreadyFadingInIsAnOrdinaryChange) {
    auto& m = Start();
    m.ChangeBGM(Key::Sound::BGM, false, true);
    m.ChangeBGM(Key::Sound::FeverBGM, true, true);
    Step(0.5);
    m.ChangeBGM(Key::Sound::FeverBGM, GetParam().isSmooth, false);
    EXPECT_FALSE(m.BgmSource()->loop());
    if (!GetParam().isSmooth) {
        EXPECT_FALSE(m.IsBgmChanging());
        EXPECT_TRUE(m.IsPlayingBGM(Key::Sound::FeverBGM));
        EXPECT_FLOAT_EQ(m.BgmSource()->volume(), 0.9f); // the resource's volume
        // Outlasts the fade that was under way, to show that nothing left of it disturbs the tune.
        Step(1.0);
        EXPECT_TRUE(m.IsPlayingBGM(Key::Sound::FeverBGM));
        return;
    }
    // The fade starts again from the stored volume and runs a whole second from the new request.
    Step(1.0 / 60);
    // One frame into the new fade the volume is about 0.98; had the old fade gone on, it would be
    // near 0.48.
    EXPECT_NEAR(m.BgmSource()->volume(), 1.0f, 0.05f);
    // About 0.82 s after the new request but 1.32 s after the first, so only a restarted fade is
    // still running here. The next 0.3 s carry it past its full second.
    Step(0.8);
    EXPECT_TRUE(m.IsBgmChanging());
    EXPECT_EQ(m.BgmSource()->clip()->name(), Key::Sound::BGM);
    Step(0.3);
    EXPECT_FALSE(m.IsBgmChanging());
    EXPECT_TRUE(m.IsPlayingBGM(Key::Sound::FeverBGM));
}

// The suffixes are written out because test names accept only letters, digits and underscores,
// which the descriptions break.
INSTANTIATE_TEST_SUITE_P(Music, FadingInTest,
                         ::testing::Values(FadingInCase{"smooth: the fade starts again", true},
                                           FadingInCase{"not smooth: the tune starts at once", false}),
                         [](const auto& info) { return info.param.isSmooth ? "Smooth" : "NotSmooth"; });

} // namespace
