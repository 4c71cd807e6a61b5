// Rendered strings age out of the cache on every backend, not only the drawing ones. The faces are
// the copies scripts/setup makes in data/fonts, or before it has run the files of the Debian
// packages it copies them from.
#include "engine/render/TextCache.h"
#include "RenderFixture.h"
#include "engine/resources/Resources.h"

#include <filesystem>
#include <system_error>

using namespace engine;

namespace {
// The named face in the content, else the same file in the system's fonts; empty when neither has it.
std::filesystem::path FontFile(const std::string& name) {
    const std::filesystem::path copy = Resources::Resolve("fonts") / name;
    if (std::filesystem::exists(copy)) return copy;
    std::error_code ec;
    for (std::filesystem::recursive_directory_iterator it("/usr/share/fonts", ec), end; !ec && it != end;
         it.increment(ec))
        if (it->path().filename() == name) return it->path();
    return {};
}
} // namespace

TEST_F(RenderTest, MeasuredTextsAgeOutWithoutAScreen) {
    auto& texts = RenderSystem::Instance().Texts();
    const auto face = FontFile("DejaVuSans.ttf");
    if (face.empty())
        GTEST_SKIP() << "DejaVuSans.ttf is in neither data/fonts nor /usr/share/fonts (scripts/setup)";
    texts.SetFonts({{face}, {}});
    ASSERT_TRUE(texts.FontAvailable(false)) << face;
    // A wrapped score label measured every frame with a new value, as a headless run does.
    for (int score = 0; score < 300; ++score) {
        texts.Measure("Score\n" + std::to_string(score), 24, false, 200);
        Engine::Instance().Step();
    }
    Engine::Instance().StepFrames(130);
    EXPECT_LE(texts.EntryCount(), 256u);
    texts.UseContentFonts();
}

// A Korean name in the Latin game face: the Hangul comes from the fallback face, on the same line.
TEST_F(RenderTest, CharactersTheGameFaceLacksComeFromTheFallback) {
    auto& texts = RenderSystem::Instance().Texts();
    const auto game = FontFile("Quicksand-Medium.ttf"), korean = FontFile("NanumSquareRoundR.ttf");
    if (game.empty() || korean.empty())
        GTEST_SKIP()
            << "the Quicksand and Nanum faces are in neither data/fonts nor /usr/share/fonts (scripts/setup)";
    texts.SetFonts({{korean}, {}});
    Vec2 hangulAlone = texts.Measure("\xEA\xB9\x80\xEC\xB2\xA0\xEC\x88\x98", 40, false); // three syllables
    texts.SetFonts({{game}, {}});
    Vec2 latin = texts.Measure("Ace ", 40, false);
    Vec2 tofu = texts.Measure("\xEA\xB9\x80\xEC\xB2\xA0\xEC\x88\x98", 40, false);
    texts.SetFonts({{game, korean}, {}});
    Vec2 mixed = texts.Measure("Ace \xEA\xB9\x80\xEC\xB2\xA0\xEC\x88\x98", 40, false);
    const Texture* drawn = texts.Get("Ace \xEA\xB9\x80\xEC\xB2\xA0\xEC\x88\x98", 40, false);
    Vec2 drawnSize = drawn ? Vec2{float(drawn->width()), float(drawn->height())} : Vec2{};
    texts.UseContentFonts();

    ASSERT_GT(hangulAlone.x, 0);
    EXPECT_NE(tofu.x, hangulAlone.x) << "the game face has Hangul itself; pick a test text it lacks";
    EXPECT_FLOAT_EQ(mixed.x, latin.x + hangulAlone.x);
    EXPECT_GE(mixed.y, std::max(latin.y, hangulAlone.y));
    EXPECT_EQ(drawnSize.x, mixed.x);
    EXPECT_EQ(drawnSize.y, mixed.y);
}

// The content names both weights, and every face it names opens: the copy in data/fonts, or the
// file setup copies. The content's own faces draw once setup has copied them.
TEST_F(RenderTest, TheContentNamesFacesThatOpen) {
    auto list = Resources::LoadJson("fonts/fonts");
    ASSERT_TRUE(list) << list.Error().message;
    FontFaces faces;
    bool copied = true;
    for (const char* weight : {"regular", "bold"}) {
        ASSERT_TRUE((*list)[weight].is_array()) << weight;
        ASSERT_FALSE((*list)[weight].empty()) << weight;
        for (const auto& name : (*list)[weight]) {
            const auto file = FontFile(name.get<std::string>());
            EXPECT_FALSE(file.empty())
                << name << " is in neither data/fonts nor /usr/share/fonts (scripts/setup)";
            (std::string(weight) == "bold" ? faces.bold : faces.regular).push_back(file);
            copied = copied && file.parent_path() == Resources::Resolve("fonts");
        }
    }
    auto& texts = RenderSystem::Instance().Texts();
    texts.SetFonts(faces);
    EXPECT_TRUE(texts.FontAvailable(false));
    EXPECT_TRUE(texts.FontAvailable(true));
    texts.UseContentFonts();
    if (copied) {
        EXPECT_TRUE(texts.FontAvailable(false));
        EXPECT_TRUE(texts.FontAvailable(true));
    }
}
