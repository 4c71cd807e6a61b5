// The player's volumes live in the preferences; an advertisement silences everything until it ends.
#include "SoundFixture.h"

namespace {

using namespace soundtest;

class VolumeAndAdsTest : public SoundFixture {};

TEST_F(VolumeAndAdsTest, VolumesAreStoredAppliedAndReadBackAfterARestart) {
    {
        auto& m = MakeManager();
        MakeGameTable();
        m.ChangeBGM(Key::Sound::BGM, false, true);
        // Started before the volumes change, so that the loop below covers a source already in use
        // as well as idle ones.
        m.PlaySFX(Key::Sound::GetCoin, 1, false, 0.3f);
        m.ChangeBGMVolume(0.3f);
        // Zero is what counts as off: IsOnSFX turns false, while music at 0.3 still counts as on.
        m.ChangeSFXVolume(0.0f);
        EXPECT_FLOAT_EQ(m.BgmSource()->volume(), 0.3f);
        for (auto* s : m.SfxSourceList())
            EXPECT_EQ(s->volume(), 0.0f);
        EXPECT_TRUE(m.IsOnBGM());
        EXPECT_FALSE(m.IsOnSFX());
    }
    // The new world has new preferences, which must open the file before the manager is made,
    // because the manager takes its volumes from them when it is enabled.
    NewWorld();
    engine::Preferences::Instance().Open(prefsFile); // read back from the file
    EXPECT_FLOAT_EQ(engine::Preferences::Instance().GetFloat("volumeBGM"), 0.3f);
    auto& again = MakeManager();
    EXPECT_FLOAT_EQ(again.BgmSource()->volume(), 0.3f);
    EXPECT_EQ(again.SfxSourceList()[0]->volume(), 0.0f);
    EXPECT_FALSE(again.IsOnSFX());
}

TEST_F(VolumeAndAdsTest, AnAdSilencesEverythingAndRestoresTheStoredVolumes) {
    // With nothing stored, music plays at this maximum, so finding 0.7 after the ad, and not 1,
    // shows where the restored volume came from.
    auto& m = MakeManager([](Korvel::GlobalSoundManager& s) { s.maxVolumeBGM = 0.7f; });
    MakeGameTable();
    m.ChangeBGM(Key::Sound::BGM, false, true);
    m.PlaySFX(Key::Sound::GetCoin);
    auto& prefs = engine::Preferences::Instance();
    // Without this, the HasKey checks during the ad would not show that silencing leaves the
    // preferences alone.
    ASSERT_FALSE(prefs.HasKey("volumeBGM"));

    m.OnAdsStartSound();
    EXPECT_EQ(m.BgmSource()->volume(), 0.0f);
    for (auto* s : m.SfxSourceList())
        EXPECT_EQ(s->volume(), 0.0f);
    EXPECT_FALSE(prefs.HasKey("volumeBGM"));
    EXPECT_FALSE(prefs.HasKey("volumeSFX"));
    EXPECT_TRUE(m.IsOnBGM()); // the settings still show the player's choice
    // Nothing started during the ad is heard: an effect, nor a music change finishing its fade.
    EXPECT_EQ(m.PlaySFX(Key::Sound::Common_ClickButton)->volume(), 0.0f);
    m.ChangeBGM(Key::Sound::FeverBGM, true, true);
    // 80 steps of 1/60 second make about 1.33 seconds. The volume is checked after each, so a fade
    // that lets the music through for a single frame fails the test.
    for (int i = 0; i < 80; ++i) {
        Step(1.0 / 60);
        ASSERT_EQ(m.BgmSource()->volume(), 0.0f) << i;
    }
    EXPECT_TRUE(m.IsPlayingBGM(Key::Sound::FeverBGM));

    // Ending the ad also writes both volumes, so keys that were absent until now exist afterwards.
    m.OnAdsEndSound();
    EXPECT_FLOAT_EQ(m.BgmSource()->volume(), 0.7f);
    for (auto* s : m.SfxSourceList())
        EXPECT_FLOAT_EQ(s->volume(), 1.0f);
    EXPECT_TRUE(prefs.HasKey("volumeBGM"));
    EXPECT_TRUE(prefs.HasKey("volumeSFX"));
    EXPECT_FLOAT_EQ(prefs.GetFloat("volumeBGM"), 0.7f);
}

} // namespace
