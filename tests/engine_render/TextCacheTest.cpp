// Rendered strings age out of the cache on every backend, not only the drawing ones.
#include "engine/render/TextCache.h"
#include "RenderFixture.h"
#include "engine/resources/Resources.h"

#include <filesystem>

using namespace engine;

TEST_F(RenderTest, MeasuredTextsAgeOutWithoutAScreen) {
    auto& texts = RenderSystem::Instance().Texts();
    ASSERT_TRUE(texts.FontAvailable(false)) << "scripts/setup copies the fonts into data/fonts";
    // A wrapped score label measured every frame with a new value, as a headless run does.
    for (int score = 0; score < 300; ++score) {
        texts.Measure("Score\n" + std::to_string(score), 24, false, 200);
        Engine::Instance().Step();
    }
    Engine::Instance().StepFrames(130);
    EXPECT_LE(texts.EntryCount(), 256u);
}

namespace {
std::filesystem::path FontFile(const char* name) {
    return Resources::Resolve("fonts") / name;
}
} // namespace

// A Korean name in the Latin game face: the Hangul comes from the fallback face, on the same line.
TEST_F(RenderTest, CharactersTheGameFaceLacksComeFromTheFallback) {
    auto& texts = RenderSystem::Instance().Texts();
    const auto game = FontFile("Quicksand-Medium.ttf"), korean = FontFile("NanumSquareRoundR.ttf");
    if (!std::filesystem::exists(game) || !std::filesystem::exists(korean))
        GTEST_SKIP() << "scripts/setup has not copied the fonts";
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

// The content names both weights and every named file is there.
TEST_F(RenderTest, TheContentNamesFacesThatOpen) {
    auto list = Resources::LoadJson("fonts/fonts");
    ASSERT_TRUE(list) << list.Error().message;
    for (const char* weight : {"regular", "bold"}) {
        ASSERT_TRUE((*list)[weight].is_array()) << weight;
        for (const auto& name : (*list)[weight])
            EXPECT_TRUE(std::filesystem::exists(FontFile(name.get<std::string>().c_str())))
                << name << " (scripts/setup copies it)";
    }
    auto& texts = RenderSystem::Instance().Texts();
    texts.UseContentFonts();
    EXPECT_TRUE(texts.FontAvailable(false));
    EXPECT_TRUE(texts.FontAvailable(true));
}
