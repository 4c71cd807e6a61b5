// Small scenes drawn in the software renderer, checked pixel by pixel at known places.
#include <SDL.h>
#include <SDL_image.h>

#include <filesystem>

#include "RenderFixture.h"
#include "engine/render/CameraLetterbox.h"
#include "engine/render/RenderTweens.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/render/TextureCache.h"

using namespace engine;

namespace {
const Color kSky{0, 0, 1, 1};
const Color kRed{1, 0, 0, 1};
const Color kGreen{0, 1, 0, 1};
} // namespace

// 90x160 pixels, camera size 8: ten pixels a world unit, the origin at pixel (45, 80).
TEST_F(RenderTest, WorldUnitsLandOnKnownPixels) {
    Offscreen(90, 160);
    MakeCamera(8, kSky);
    Box({0, 0}, {2, 2}, kRed);
    Box({3, 4}, {1, 1}, kGreen);
    Engine::Instance().Step();
    EXPECT_TRUE(SameColor(Pixel(45, 80), kRed));
    EXPECT_TRUE(SameColor(Pixel(36, 71), kRed));   // inside the 2x2 box: pixels 35..54, 70..89
    EXPECT_TRUE(SameColor(Pixel(33, 80), kSky));   // just left of it
    EXPECT_TRUE(SameColor(Pixel(75, 40), kGreen)); // (3, 4) world -> (75, 40), y down
    EXPECT_TRUE(SameColor(Pixel(75, 52), kSky));
}

TEST_F(RenderTest, SortingLayerThenOrderDecidesWhatIsOnTop) {
    Offscreen(90, 160);
    MakeCamera(8, kSky);
    struct Case {
        int redLayer, redOrder, greenLayer, greenOrder;
        Color top;
    } cases[] = {
        {0, 0, 0, 1, kGreen},
        {0, 2, 0, 1, kRed},
        {1, -5, 0, 10, kRed}, // a higher layer wins whatever the order
        {0, 0, 0, 0, kGreen}, // a tie: the later one is drawn last
    };
    for (const auto& c : cases) {
        auto& red = Box({0, 0}, {2, 2}, kRed);
        red.SetSortingLayer(c.redLayer);
        red.SetSortingOrder(c.redOrder);
        auto& green = Box({0.5f, 0}, {2, 2}, kGreen);
        green.SetSortingLayer(c.greenLayer);
        green.SetSortingOrder(c.greenOrder);
        Engine::Instance().Step();
        EXPECT_TRUE(SameColor(Pixel(48, 80), c.top)) << c.redLayer << "/" << c.redOrder;
        DestroyImmediate(&red.gameObject());
        DestroyImmediate(&green.gameObject());
    }
}

TEST_F(RenderTest, OpacityBlendsOverWhatIsBehind) {
    Offscreen(90, 160);
    MakeCamera(8, Color::Black());
    auto& white = Box({0, 0}, {2, 2}, Color::White());
    white.SetOpacity(0.5f);
    Engine::Instance().Step();
    EXPECT_TRUE(SameColor(Pixel(45, 80), {0.5f, 0.5f, 0.5f, 1}, 3.0f / 255));
    // A fade on game time reaches its end and the box disappears.
    DOFade(white, 0.0f, 0.5f);
    Engine::Instance().StepSeconds(0.6);
    EXPECT_TRUE(SameColor(Pixel(45, 80), Color::Black()));
}

TEST_F(RenderTest, RotationAndParentsMoveTheShape) {
    Offscreen(90, 160);
    MakeCamera(8, kSky);
    auto& parent = GameObject::Create("Parent");
    parent.transform().SetPosition({2, 0, 0});
    parent.transform().SetLocalEulerAngles({0, 0, 90});
    auto& bar = Box({0, 0}, {4, 0.6f}, kRed);
    bar.transform().SetParent(&parent.transform(), false);
    Engine::Instance().Step();
    // Turned upright about (2, 0): pixels along x = 65 are red above and below the centre.
    EXPECT_TRUE(SameColor(Pixel(65, 62), kRed));
    EXPECT_TRUE(SameColor(Pixel(65, 98), kRed));
    EXPECT_TRUE(SameColor(Pixel(82, 80), kSky));
}

TEST_F(RenderTest, LetterboxBarsFrameTheDesign) {
    // A 200x160 output keeps a 90x160 portrait viewport in the middle (x 55..144).
    Offscreen(200, 160);
    RenderSystem::Instance().SetBarColor(kGreen);
    auto& cam = MakeCamera(8, kSky);
    Engine::Instance().Step();
    EXPECT_TRUE(SameColor(Pixel(10, 80), kGreen));
    EXPECT_TRUE(SameColor(Pixel(190, 80), kGreen));
    EXPECT_TRUE(SameColor(Pixel(100, 80), kSky));
    // The camera's own bars frame a square of the viewport while their object is active.
    auto& box = cam.gameObject().AddComponent<CameraLetterbox>();
    box.aspect = 1;
    box.barColor = kRed;
    Engine::Instance().Step();
    EXPECT_TRUE(SameColor(Pixel(100, 10), kRed));
    EXPECT_TRUE(SameColor(Pixel(100, 80), kSky));
    box.bars().SetActive(false);
    Engine::Instance().Step();
    EXPECT_TRUE(SameColor(Pixel(100, 10), kSky));
    RenderSystem::Instance().SetBarColor({0.06f, 0.07f, 0.12f, 1});
}

TEST_F(RenderTest, ShapesAndGradients) {
    Offscreen(90, 160);
    MakeCamera(8, Color::Black());
    auto& grad = Box({0, 0}, {6, 6}, Color::White());
    grad.SetGradient(GradientDirection::Vertical, kRed, kGreen); // red at the top
    auto& disc = Box({0, -6}, {2, 2}, Color::White());
    disc.shape = ShapeKind::Circle;
    Engine::Instance().Step();
    Color top = Pixel(45, 52), bottom = Pixel(45, 108);
    EXPECT_GT(top.r, 0.85f);
    EXPECT_LT(top.g, 0.15f);
    EXPECT_GT(bottom.g, 0.85f);
    EXPECT_LT(bottom.r, 0.15f);
    EXPECT_TRUE(SameColor(Pixel(45, 140), Color::White())); // the disc's centre
    EXPECT_TRUE(SameColor(Pixel(36, 131), Color::Black())); // its box's corner stays empty
}

TEST_F(RenderTest, MissingPictureIsMagentaAndLoggedOnce) {
    Offscreen(90, 160);
    MakeCamera(8, Color::Black());
    LogCapture log;
    auto& go = GameObject::Create("Sprite");
    auto& sprite = go.AddComponent<SpriteRenderer>();
    sprite.SetSprite("no_such_picture");
    sprite.size = {2, 2};
    Engine::Instance().StepFrames(3);
    EXPECT_TRUE(SameColor(Pixel(45, 80), Color::Magenta()));
    int lines = 0;
    for (auto& l : log.Lines())
        if (l.text.find(TextureCache::PathOf("no_such_picture").string()) != std::string::npos) ++lines;
    EXPECT_EQ(lines, 1);
}

TEST_F(RenderTest, PictureIsDrawnFromDataPictures) {
    Offscreen(90, 160);
    MakeCamera(8, Color::Black());
    auto& sprite = GameObject::Create("Coin").AddComponent<SpriteRenderer>();
    sprite.SetSprite("coin");
    EXPECT_NEAR(sprite.DrawnSize().x, 1.28f, 1e-4f); // 128 pixels at 100 a unit
    sprite.size = {4, 4};
    Engine::Instance().Step();
    Color c = Pixel(45, 72); // the coin's face, above its engraved star
    EXPECT_GT(c.r, 0.8f);
    EXPECT_GT(c.g, 0.6f);
    EXPECT_LT(c.b, 0.4f);
}

TEST_F(RenderTest, ScreenshotsAreNumberedPngsOfTheFrame) {
    Offscreen(90, 160);
    MakeCamera(8, kRed);
    auto dir = std::filesystem::path(TUMBRA_TEST_BINARY_DIR) / "render_shots";
    std::filesystem::remove_all(dir);
    RenderSystem::Instance().ScreenshotEvery(0.5, dir);
    Engine::Instance().StepSeconds(1.05);
    ASSERT_TRUE(std::filesystem::exists(dir / "shot_0001.png"));
    ASSERT_TRUE(std::filesystem::exists(dir / "shot_0002.png"));
    EXPECT_FALSE(std::filesystem::exists(dir / "shot_0003.png"));
    SDL_Surface* s = IMG_Load((dir / "shot_0001.png").string().c_str());
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->w, 90);
    EXPECT_EQ(s->h, 160);
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_RGBA32, 0);
    auto* px = static_cast<unsigned char*>(rgba->pixels);
    EXPECT_EQ(px[0], 255);
    EXPECT_EQ(px[1], 0);
    EXPECT_EQ(px[3], 255); // opaque
    SDL_FreeSurface(rgba);
    SDL_FreeSurface(s);
}

// A headless run draws only what it saves, and the saved frame shows the fade where the clock has it.
TEST_F(RenderTest, OnlySavedFramesAreDrawnAndShowTheClocksState) {
    Offscreen(90, 160);
    MakeCamera(8, kSky);
    auto& white = Box({0, 0}, {2, 2}, Color::White());
    DOFade(white, 0.0f, 1.0f);
    auto dir = std::filesystem::path(TUMBRA_TEST_BINARY_DIR) / "render_saved_only";
    std::filesystem::remove_all(dir);
    RenderSystem::Instance().DrawOnlySavedFrames(true);
    RenderSystem::Instance().ScreenshotEvery(0.5, dir);
    Engine::Instance().StepSeconds(0.25);
    EXPECT_FALSE(SameColor(Pixel(10, 10), kSky)) << "a frame nobody saves is not drawn";
    for (int frame = 0; frame < 60 && RenderSystem::Instance().ScreenshotsWritten() == 0; ++frame)
        Engine::Instance().Step();
    ASSERT_TRUE(std::filesystem::exists(dir / "shot_0001.png"));
    float a = white.opacity();
    EXPECT_GT(a, 0.05f);
    EXPECT_LT(a, 0.95f);
    EXPECT_TRUE(SameColor(Pixel(10, 10), kSky));
    EXPECT_TRUE(SameColor(Pixel(45, 80), {a, a, 1, 1}, 3.0f / 255));
}

TEST_F(RenderTest, NullBackendDrawsNothingAndSaysSo) {
    MakeCamera(8, kRed);
    Box({0, 0}, {2, 2}, kGreen);
    Engine::Instance().Step();
    auto saved = RenderSystem::Instance().Backend().SavePNG("x.png");
    ASSERT_FALSE(saved);
    EXPECT_NE(saved.Error().message.find("null"), std::string::npos);
}
