// The effect pool: a free source first, else the non-looping effect furthest through its clip.
#include "SoundFixture.h"

#include "engine/log/Log.h"

namespace {

using namespace soundtest;
using Korvel::GlobalSoundManager;

class EffectPoolTest : public SoundFixture {};

// Eleven sources are expected on the object: one for music and ten for effects. Switching the
// object off and on must leave that count unchanged, so the sources are made once and not at each
// activation.
TEST_F(EffectPoolTest, StartUpMakesOneMusicSourceAndTheFixedPool) {
    engine::Preferences::Instance().SetFloat("volumeBGM", 0.4f);
    auto& m = MakeManager([](GlobalSoundManager& s) { s.maxVolumeSFX = 0.5f; });
    ASSERT_TRUE(m.BgmSource());
    EXPECT_TRUE(m.BgmSource()->loop());
    EXPECT_FALSE(m.BgmSource()->isPlaying());
    EXPECT_FLOAT_EQ(m.BgmSource()->volume(), 0.4f);
    ASSERT_EQ(m.SfxSourceList().size(), 10u);
    // With nothing stored the pool starts at 1, not at maxVolumeSFX; playing uses maxVolumeSFX.
    for (auto* s : m.SfxSourceList())
        EXPECT_FLOAT_EQ(s->volume(), 1.0f);
    EXPECT_FLOAT_EQ(m.GetSFXVolume(), 0.5f);
    m.gameObject().SetActive(false);
    m.gameObject().SetActive(true);
    EXPECT_EQ(m.gameObject().GetComponents<engine::AudioSource>().size(), 11u);
}

// The source's volume is the stored 0.5 times the factor 0.3, giving 0.15, while the second
// argument goes to the pitch unchanged. An unknown key returns null and logs nothing, so a caller
// has to check the result.
TEST_F(EffectPoolTest, PlaySfxUsesStoredVolumeTimesFactorAndSkipsUnknownKeys) {
    auto& m = MakeManager();
    MakeGameTable();
    engine::Preferences::Instance().SetFloat("volumeSFX", 0.5f);
    engine::LogCapture log;
    EXPECT_EQ(m.PlaySFX("no_such_sound"), nullptr);
    EXPECT_TRUE(log.Lines().empty());
    engine::AudioSource* s = m.PlaySFX(Key::Sound::GetCoin, 1.5f, false, 0.3f);
    ASSERT_TRUE(s);
    EXPECT_TRUE(s->isPlaying());
    EXPECT_FLOAT_EQ(s->volume(), 0.15f);
    EXPECT_FLOAT_EQ(s->pitch(), 1.5f);
    EXPECT_EQ(s->clip()->name(), Key::Sound::GetCoin);
    EXPECT_TRUE(m.IsPlayingSFX(Key::Sound::GetCoin));
    m.StopSFX(Key::Sound::GetCoin);
    EXPECT_FALSE(m.IsPlayingSFX(Key::Sound::GetCoin));
}

struct TakeOverCase {
    const char* what;
    std::vector<bool> looping;      // per pool source, in pool order
    double playedSeconds;           // before the eleventh effect
    int expectedSource;             // -1: no source may be taken
    const char* sameClip = nullptr; // every source plays this clip (equal fractions); else "e<i>"
};

// GoogleTest finds this overload by argument lookup and prints the description when a case fails,
// in place of the raw bytes of the struct.
void PrintTo(const TakeOverCase& c, std::ostream* os) {
    *os << c.what;
}

class TakeOverTest : public EffectPoolTest, public ::testing::WithParamInterface<TakeOverCase> {};

// Filling the ten sources in order ties index i of the looping list to source i, which the
// assertion in the loop confirms. The eleventh effect then finds no free source and must take one
// over or give up.
TEST_P(TakeOverTest, EleventhEffect) {
    const TakeOverCase& c = GetParam();
    auto& m = MakeManager();
    MakeGameTable();
    // Source i plays "e<i>", a clip of 1 + i seconds: after t seconds source 0 is furthest through.
    for (int i = 0; i < 10; ++i)
        ASSERT_EQ(m.PlaySFX(c.sameClip ? c.sameClip : "e" + std::to_string(i), 1, c.looping[i]),
                  m.SfxSourceList()[i]);
    // After 0.5 s source 0 stands at 0.5 / 1 = 0.5, source 1 at 0.5 / 2 = 0.25 and source 2 at
    // about 0.17. With source 0 looping, the choice therefore falls on source 1.
    Step(c.playedSeconds);
    engine::AudioSource* taken = m.PlaySFX("e11");
    if (c.expectedSource < 0) {
        EXPECT_EQ(taken, nullptr);
        // A null result alone would not show that the looping effects were left alone, so the
        // clips are checked too.
        for (auto* s : m.SfxSourceList())
            EXPECT_NE(s->clip()->name(), "e11");
        return;
    }
    EXPECT_EQ(taken, m.SfxSourceList()[static_cast<size_t>(c.expectedSource)]);
    EXPECT_EQ(taken->clip()->name(), "e11");
    // The new clip has to start at its beginning and not at the position the replaced clip had
    // reached.
    EXPECT_EQ(taken->time(), 0.0f);
    for (int i = 0; i < 10; ++i) {
        if (i != c.expectedSource) {
            EXPECT_TRUE(m.SfxSourceList()[i]->isPlaying()) << i;
        }
    }
}

const std::vector<bool> kNone(10, false);
const std::vector<bool> kFirstLoops = {true, false, false, false, false, false, false, false, false, false};
const std::vector<bool> kAll(10, true);

// Ties go to the lowest index among the non-looping sources. With "e5" on every source each
// fraction is 0.5 / 6, and with no time played each is 0. The case names use the index because
// test names cannot hold the spaces and punctuation of the descriptions.
INSTANTIATE_TEST_SUITE_P(
    Pool, TakeOverTest,
    ::testing::Values(TakeOverCase{"largest played fraction", kNone, 0.5, 0},
                      TakeOverCase{"a looping effect is never cut", kFirstLoops, 0.5, 1},
                      TakeOverCase{"nothing played yet: first non-looping", kFirstLoops, 0.0, 1},
                      TakeOverCase{"every effect loops: none", kAll, 0.5, -1},
                      TakeOverCase{"equal fractions: the first of them", kNone, 0.5, 0, "e5"},
                      TakeOverCase{"equal fractions after a looping one", kFirstLoops, 0.5, 1, "e5"}),
    [](const auto& info) { return std::string("Case") + std::to_string(info.index); });

TEST_F(EffectPoolTest, FreeSourceBeforeTakeOverAndOnceRule) {
    auto& m = MakeManager();
    MakeGameTable();
    for (int i = 0; i < 10; ++i)
        m.PlaySFX("e" + std::to_string(i));
    Step(1.1); // "e0" (1 s) has ended and its source is free again
    EXPECT_EQ(m.PlaySFX("e11"), m.SfxSourceList()[0]);

    m.StopAllSFX();
    for (auto* s : m.SfxSourceList())
        EXPECT_FALSE(s->clip());
    // The 0.2 s window runs from the last click that sounded, not from the last request. The
    // request at 0.1 s is dropped; the one at 0.25 s plays although only 0.15 s have passed since
    // the dropped one. The first click still sounds then, hence two playing sources.
    m.PlaySFXOnce(Key::Sound::Common_ClickButton);
    Step(0.1);
    m.PlaySFXOnce(Key::Sound::Common_ClickButton); // within 0.2 s: the same click
    int playing = 0;
    for (auto* s : m.SfxSourceList())
        playing += s->isPlaying();
    EXPECT_EQ(playing, 1);
    Step(0.15);
    m.PlaySFXOnce(Key::Sound::Common_ClickButton);
    playing = 0;
    for (auto* s : m.SfxSourceList())
        playing += s->isPlaying();
    EXPECT_EQ(playing, 2);
}

TEST_F(EffectPoolTest, SourcesRemovedFromOutsideAreNeverUsedAgain) {
    auto& m = MakeManager();
    MakeGameTable();
    // A copy of the list, taken before the removal. The two removed pointers serve only for
    // comparing addresses afterwards and must not be dereferenced.
    std::vector<engine::AudioSource*> pool = m.SfxSourceList();
    engine::DestroyImmediate(pool[0]);
    engine::DestroyImmediate(pool[5]);
    ASSERT_EQ(m.SfxSourceList().size(), 8u);
    // Free sources first, then every take-over: the removed ones are skipped each time.
    for (int i = 0; i < 12; ++i) {
        // The first eight effects use up the remaining sources, and the last four need a
        // take-over, so both ways of choosing a source meet the gaps.
        engine::AudioSource* s = m.PlaySFX("e" + std::to_string(i));
        ASSERT_TRUE(s) << i;
        EXPECT_NE(s, pool[0]);
        EXPECT_NE(s, pool[5]);
    }
    m.ChangeSFXVolume(0.3f);
    m.StopAllSFX();
    EXPECT_FALSE(m.IsPlayingSFX("e3"));

    // Without its music source the manager answers a change with a warning and reports no music as
    // playing.
    engine::DestroyImmediate(m.BgmSource());
    engine::LogCapture log;
    m.ChangeBGM(Key::Sound::BGM, false, true);
    EXPECT_TRUE(log.Contains("ChangeBGM without a music source", engine::LogLevel::Warning));
    EXPECT_FALSE(m.IsPlayingBGM(Key::Sound::BGM));
    // Enabled again, the manager does not grow a second pool.
    m.gameObject().SetActive(false);
    // The pool stays at eight: activation neither refills it to ten nor adds another ten.
    m.gameObject().SetActive(true);
    EXPECT_EQ(m.SfxSourceList().size(), 8u);
}

} // namespace
