// Our own sounds: every definition renders to an audible, unclipped clip; music loops without a seam;
// a broken or missing definition is named in the log and a silent clip stands in.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <set>

#include "engine/audio/SoundDefinition.h"
#include "engine/audio/SoundLibrary.h"
#include "engine/audio/Synthesizer.h"
#include "engine/log/Log.h"
#include "engine/resources/Resources.h"
#include "tests/support/EngineFixture.h"

namespace {

using namespace engine;

TEST(SoundSynthesisTest, NoteNames) {
    EXPECT_NEAR(*NoteFrequency("A4"), 440.0f, 1e-3);
    EXPECT_NEAR(*NoteFrequency("C4"), 261.626f, 1e-2);
    // Two spellings of the same key have to agree in pitch.
    EXPECT_NEAR(*NoteFrequency("C#5"), *NoteFrequency("Db5"), 1e-3);
    EXPECT_NEAR(*NoteFrequency("A1"), 55.0f, 1e-3);
    // Besides unknown letters, this refuses a name without an octave, an octave of two digits and
    // Cb, which also lacks its octave.
    for (const char* bad : {"", "H2", "A", "A#", "C10", "x", "Cb"})
        EXPECT_FALSE(NoteFrequency(bad)) << bad;
}

// A world with a sound library.
class SoundLibraryTest : public EngineTest {
protected:
    void Install(World& w) override { w.Install<SoundLibrary>(); }
};

// Loads each definition the library lists and measures the rendered clip. The bounds are on
// loudness (Rms), Peak and length, so a sound that renders to near silence or too hot fails under
// its own name.
TEST_F(SoundLibraryTest, EveryShippedSoundIsAudibleDistinctAndUnclipped) {
    LogCapture log;
    auto& library = SoundLibrary::Instance();
    std::vector<std::string> names = library.DefinitionNames();
    // Guards against an empty or partly found folder, with which the loop below would pass without
    // checking much.
    ASSERT_GE(names.size(), 11u);
    EXPECT_EQ(library.LoadAll(), 0);
    std::set<std::pair<size_t, int>> shapes;
    for (const std::string& name : names) {
        AudioClipPtr clip = library.Get(name);
        SCOPED_TRACE(name);
        EXPECT_EQ(clip->name(), name);
        EXPECT_GT(clip->Rms(), 0.05f);
        EXPECT_LE(clip->Peak(), 0.8f);
        EXPECT_GT(clip->length(), 0.03f);
        // A clip's shape is its sample count with its loudness in whole thousandths, so an Rms of
        // 0.1234 is stored as 123. Two sounds alike in both collapse into one entry, and the size
        // check after the loop fails.
        shapes.insert({clip->samples(), static_cast<int>(clip->Rms() * 1000)});
        // Stereo is what marks a clip as music here; mono clips skip the seam and minimum length
        // checks.
        if (clip->channels() == 2) {
            // Music: the loop's end runs into its start like any other two neighbouring samples.
            const auto& pcm = clip->pcm();
            // With interleaved samples, the last left sample sits at size - 2, and it is compared
            // with the first left sample at 0.
            float seam = std::fabs(pcm[0] - pcm[pcm.size() - 2]);
            EXPECT_LT(seam, 0.2f);
            EXPECT_GT(clip->length(), 5.0f);
        }
    }
    EXPECT_EQ(shapes.size(), names.size());
    EXPECT_FALSE(log.Contains("silent clip"));
}

TEST(SoundSynthesisTest, SlideAndFilterShapeTheSound) {
    SoundDefinition def;
    def.name = "sweep";
    def.length = 0.5f;
    Layer layer;
    layer.instrument.wave = Waveform::Sine;
    // The pitch ends at four times its start, so the 200 Hz note below finishes near 800 Hz.
    layer.instrument.slideRatio = 4.0f;
    layer.instrument.envelope = {0.0f, 0.0f, 1.0f, 0.0f};
    layer.notes.push_back({0.0f, 0.5f, 200.0f});
    def.layers.push_back(layer);
    AudioClipPtr clip = Synthesize(def);
    // Counts sign changes as a measure of pitch, since a sine crosses zero twice per cycle. A
    // steady 200 Hz over 4800 samples, 0.1 s, would give 2 * 200 * 0.1 = 40. Starting at from + 1
    // keeps each compared pair inside the range.
    auto crossings = [&](size_t from, size_t to) {
        int n = 0;
        for (size_t i = from + 1; i < to; ++i)
            n += (clip->pcm()[i - 1] < 0) != (clip->pcm()[i] < 0);
        return n;
    };
    // 0.1 s near 200 Hz at the start, near 800 Hz at the end.
    EXPECT_NEAR(crossings(0, 4800), 2 * 200 * 0.1 * 1.07, 12);
    EXPECT_GT(crossings(19200, 24000), 3 * crossings(0, 4800));
    // Rendering scales the result so that its loudest sample meets the peak the definition asks
    // for.
    EXPECT_NEAR(clip->Peak(), def.peak, 1e-3);
}

// Points the library at a temporary content folder, so that a test can write a definition and then
// ask for it by name. The definitions are read from the sounds folder below the root.
class BrokenDefinitionTest : public SoundLibraryTest {
protected:
    void SetUp() override {
        SoundLibraryTest::SetUp();
        // The process id keeps test runs at the same time from sharing a folder.
        root = std::filesystem::temp_directory_path() / ("tumbra-sounds-" + std::to_string(::getpid()));
        std::filesystem::create_directories(root / "sounds");
        // Has to follow the base SetUp, because the content root belongs to the world created
        // there.
        Resources::SetContentRoot(root);
    }
    void TearDown() override {
        SoundLibraryTest::TearDown(); // the content folder was the world's
        std::filesystem::remove_all(root);
    }
    void Write(const std::string& name, const std::string& text) {
        std::ofstream(root / "sounds" / (name + ".json")) << text;
    }
    std::filesystem::path root;
};

TEST_F(BrokenDefinitionTest, EachProblemIsNamedAndASilentClipStandsIn) {
    struct Case {
        const char* name;
        const char* text;
        const char* expected; // in the log line besides the file name
    };
    // Each text breaks one rule, and the expected word must point to it. In too_long, 1024 steps
    // at one step per beat and 30 beats a minute last 1024 * 2 = 2048 seconds, well over the 240
    // allowed.
    const Case cases[] = {
        {"not_json", "{ \"layers\": [ ", "unreadable"},
        {"bad_wave", "{ \"layers\": [ { \"wave\": \"organ\" } ] }", "wave"},
        {"bad_note", "{ \"layers\": [ { \"note\": \"Q9\" } ] }", "note"},
        {"no_layers", "{ \"layers\": [] }", "layers"},
        {"bad_step", "{ \"music\": true, \"tracks\": [ { \"pattern\": \"C4 . zz\" } ] }", "zz"},
        {"bad_range", "{ \"layers\": [ { \"envelope\": { \"sustain\": 3 } } ] }", "sustain"},
        {"too_long",
         "{ \"music\": true, \"bpm\": 30, \"stepsPerBeat\": 1, \"steps\": 1024,"
         " \"tracks\": [ { \"pattern\": \"C4\" } ] }",
         "at most 240 seconds"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The file must exist before Get asks for it, and each case needs its own name because Get
        // hands back the same clip for a name it has already answered.
        Write(c.name, c.text);
        // A fresh capture per case keeps an earlier case's error from satisfying this one.
        LogCapture log;
        AudioClipPtr clip = SoundLibrary::Instance().Get(c.name);
        ASSERT_TRUE(clip);
        EXPECT_EQ(clip->name(), c.name);
        EXPECT_TRUE(clip->isSilent());
        EXPECT_GT(clip->length(), 0.0f);
        EXPECT_TRUE(log.Contains(std::string(c.name) + ".json", LogLevel::Error));
        EXPECT_TRUE(log.Contains(c.expected, LogLevel::Error));
    }
}

// The 50 notes of 30 seconds make 1500 seconds of rendering, over the limit of 1200. They all
// start at 0, so the sound would span just 30 seconds: the limit has to count the notes' lengths
// together, not the length of the clip.
TEST_F(BrokenDefinitionTest, TooManyLongNotesAreRefusedBeforeRendering) {
    std::string notes;
    for (int i = 0; i < 50; ++i)
        notes += std::string(i ? ", " : "") + "{ \"at\": 0, \"len\": 30 }";
    Write("crowd", "{ \"layers\": [ { \"notes\": [ " + notes + " ] } ] }");
    LogCapture log;
    EXPECT_TRUE(SoundLibrary::Instance().Get("crowd")->isSilent());
    EXPECT_TRUE(log.Contains("seconds of notes; at most 1200 fit", LogLevel::Error));
}

TEST_F(BrokenDefinitionTest, MissingDefinitionIsReportedOnce) {
    LogCapture log;
    AudioClipPtr clip = SoundLibrary::Instance().Get("Get_Coin_02");
    EXPECT_TRUE(clip->isSilent());
    EXPECT_TRUE(log.Contains("Sound definition missing: " + (root / "sounds" / "Get_Coin_02.json").string(),
                             LogLevel::Error));
    // Clearing the log here lets the check below show that the second request adds no line.
    log.Clear();
    // Compares pointers: the second request must return the very same silent clip.
    EXPECT_EQ(SoundLibrary::Instance().Get("Get_Coin_02"), clip);
    EXPECT_TRUE(log.Lines().empty());
    // A name that is not a plain file name never reaches the file system.
    EXPECT_TRUE(SoundLibrary::Instance().Get("../etc/passwd")->isSilent());
}

} // namespace
