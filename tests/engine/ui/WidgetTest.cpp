// Text fields, tweens of widgets, and what the widgets look like on screen.
#include <filesystem>

#include "UiFixture.h"
#include "engine/render/TextEntry.h"
#include "engine/time/Time.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/InputField.h"
#include "engine/ui/Text.h"
#include "engine/ui/UITweens.h"

using namespace engine;

class InputFieldTest : public UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        auto& rt = Element("Name", {100, 100}, {600, 120});
        rt.gameObject().AddComponent<Image>();
        // The field shares its object with the image, so a press inside the rectangle, x 100 to
        // 700 and y 100 to 220, focuses it.
        field = &rt.gameObject().AddComponent<InputField>();
        auto& label = ui_test::MakeStretched("Label", rt.transform());
        field->SetTextComponent(&ui_test::AddText(label, ""));
        // Keeps every end of editing in order, so tests can check how often it was reported as
        // well as the text.
        field->onEndEdit.AddListener([this](const std::string& t) { ended.push_back(t); });
    }
    InputField* field = nullptr;
    std::vector<std::string> ended;
};

TEST_F(InputFieldTest, TypingThenEnterEndsWithTheText) {
    Press({200, 150});
    Release({200, 150});
    ASSERT_TRUE(field->isFocused());
    EXPECT_TRUE(TextEntry::Wanted());
    TextEntry::PushText("Kim");
    TextEntry::PushText("\xED\x95\x9C"); // one three-byte character
    // Must remove the whole character, not its last byte, or stray bytes would be left between
    // "Kim" and "o". It also shows that text and keys pushed in one frame are applied in the order
    // they came.
    TextEntry::PushKey(EditKey::Backspace);
    TextEntry::PushText("o");
    Engine::Instance().Step();
    EXPECT_EQ(field->text(), "Kimo");
    TextEntry::PushKey(EditKey::Enter);
    Engine::Instance().Step();
    EXPECT_FALSE(field->isFocused());
    EXPECT_FALSE(TextEntry::Wanted());
    EXPECT_EQ(ended, std::vector<std::string>{"Kimo"});
    // The label on screen must show the same text as the field.
    EXPECT_EQ(field->textComponent()->text(), "Kimo");
}

TEST_F(InputFieldTest, LimitEscapeAndPressingElsewhere) {
    field->characterLimit = 4;
    field->SetText("ab");
    field->ActivateInputField();
    // With "ab" already there only two more characters fit: "cd" goes in, and the accented letter
    // and "xyz" are dropped.
    TextEntry::PushText("cd\xC3\xA9xyz");
    Engine::Instance().Step();
    EXPECT_EQ(field->text(), "abcd");
    TextEntry::PushKey(EditKey::Escape); // puts the text back as it was
    Engine::Instance().Step();
    EXPECT_EQ(field->text(), "ab");
    // Escape still reports an end of editing, with the restored text. A single entry also proves
    // that SetText reported nothing.
    EXPECT_EQ(ended, std::vector<std::string>{"ab"});

    field->ActivateInputField();
    TextEntry::PushText("c");
    Engine::Instance().Step();
    Press({900, 1500}); // outside the field
    EXPECT_FALSE(field->isFocused());
    // Pressing elsewhere keeps the typed text, unlike Escape: "ab" plus "c".
    EXPECT_EQ(ended.back(), "abc");
}

TEST_F(UiTest, WidgetTweensAreBoundToTheirWidget) {
    auto& rt = Element("Box", {0, 0}, {100, 100});
    auto& group = rt.gameObject().AddComponent<CanvasGroup>();
    auto& img = rt.gameObject().AddComponent<Image>();
    group.alpha = 0;
    DOFade(group, 1.0f, 0.5f).SetUpdate(true);
    DOSizeDelta(rt, {300, 50}, 0.5f);
    DOAnchorPos(rt, {40, 80}, 0.5f);
    DOFade(img, 0.0f, 1.0f);
    // Just past the end of the three half-second tweens, but only about halfway through the
    // image's one-second fade, so its opacity is still above 0.
    Engine::Instance().StepSeconds(0.55);
    EXPECT_FLOAT_EQ(group.alpha, 1.0f);
    EXPECT_EQ(rt.sizeDelta, (Vec2{300, 50}));
    EXPECT_EQ(rt.anchoredPosition, (Vec2{40, 80}));
    EXPECT_GT(img.opacity(), 0.0f);
    // Tweens are found by the widget they are bound to, so this stops the fade without a handle to
    // it.
    Tweens::Kill(&img);
    float left = img.opacity();
    // 0.55 + 0.6 goes past the fade's full second, so an unchanged opacity means that it was
    // stopped.
    Engine::Instance().StepSeconds(0.6);
    EXPECT_FLOAT_EQ(img.opacity(), left);
    // A real-time fade runs while the game is paused.
    Time::SetTimeScale(0);
    // SetUpdate(true) makes the fade run on unscaled time; at time scale 0 a normal one would
    // stand still.
    DOFade(group, 0.0f, 0.2f).SetUpdate(true);
    Engine::Instance().StepSeconds(0.25);
    EXPECT_FLOAT_EQ(group.alpha, 0.0f);
    Time::SetTimeScale(1);
}

// Drawn in the software renderer at a tenth of the design: 108x192 pixels, 0.1 pixels a unit.
class UiScreenshotTest : public UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        // Takes the place of the null backend, which the base SetUp has just installed. A failed
        // assertion in SetUp keeps the test body from running.
        auto opened = RenderSystem::Instance().UseOffscreen(108, 192);
        ASSERT_TRUE(opened) << opened.Error().message;
    }
    // Pixels count from the top-left corner with y downwards, while canvas units count upwards
    // from the bottom.
    Color Pixel(int x, int y) { return RenderSystem::Instance().Backend().ReadPixel(x, y); }
};

TEST_F(UiScreenshotTest, ImagesGroupsAndFillsLandWhereLaidOut) {
    auto& red = Element("Red", {0, 1520}, {400, 400}); // top-left 40x40 pixels
    ui_test::AddImage(red).SetColor({1, 0, 0, 1});
    auto& half = Element("Half", {680, 1520}, {400, 400}); // top-right, at half opacity over black
    ui_test::AddImage(half).SetColor({1, 1, 1, 1});
    half.gameObject().AddComponent<CanvasGroup>().alpha = 0.5f;
    auto& bar = Element("Bar", {0, 0}, {1080, 200}); // bottom band, filled to 30% from the left
    Image& fill = ui_test::AddImage(bar);
    fill.SetColor({0, 1, 0, 1});
    fill.type = ImageType::Filled;
    // 30% of 1080 units is 324, or about 32 pixels: x = 10 is inside the filled part and x = 60 is
    // not. The bar takes up the rows from 172 down, so row 185 crosses it.
    fill.fillAmount = 0.3f;
    Engine::Instance().Step();
    Color c = Pixel(20, 20);
    EXPECT_GT(c.r, 0.98f);
    EXPECT_LT(c.g, 0.02f);
    c = Pixel(88, 20);
    // White at half opacity over black gives about 0.5.
    EXPECT_NEAR(c.r, 0.5f, 0.02f);
    c = Pixel(10, 185);
    EXPECT_GT(c.g, 0.98f);
    c = Pixel(60, 185);
    EXPECT_LT(c.g, 0.02f);
    c = Pixel(54, 96); // nothing in the middle: the canvas draws no background
    EXPECT_LT(c.r + c.g + c.b, 0.05f);
}

TEST_F(UiScreenshotTest, TextIsDrawnInsideItsRectangle) {
    auto& rt = Element("Title", {0, 800}, {1080, 320});
    Text& t = ui_test::AddText(rt, "TUMBRA", 150, true);
    t.SetColor({1, 1, 1, 1});
    Engine::Instance().Step();
    int lit = 0, outside = 0;
    for (int y = 0; y < 192; ++y)
        for (int x = 0; x < 108; ++x) {
            Color c = Pixel(x, y);
            // Counts only pixels at least half lit, so the faint edges of letters do not matter.
            // The rectangle spans 800 to 1120 units, which is rows 80 to 111.
            if (c.r < 0.5f) continue;
            (y >= 192 - 112 && y < 192 - 80) ? ++lit : ++outside;
        }
    // Without this an empty picture would pass, as it has nothing outside the rectangle either.
    EXPECT_GT(lit, 40);
    EXPECT_EQ(outside, 0);
}

TEST_F(UiScreenshotTest, MissingFontShowsAPlaceholderAndIsLoggedOnce) {
    auto& texts = RenderSystem::Instance().Texts();
    const std::filesystem::path none =
        std::string(TUMBRA_TEST_BINARY_DIR) + "/no_fonts_here/Missing-Bold.ttf";
    texts.SetFonts({{none}, {none}});
    // Listens before the first frame draws the texts, so the notice about the font cannot be
    // missed.
    LogCapture log;
    auto& rt = Element("Title", {0, 800}, {1080, 320});
    ui_test::AddText(rt, "TUMBRA", 150, true);
    ui_test::AddText(Element("Other", {0, 0}, {1080, 200}), "PLAY", 60, true);
    // Two texts over three frames all want the missing font, which gives a repeated notice every
    // chance to show up.
    Engine::Instance().StepFrames(3);
    Color c = Pixel(54, 96);
    // Much red and blue with hardly any green: the placeholder is magenta, and it covers the
    // middle of the title.
    EXPECT_GT(c.r, 0.4f);
    EXPECT_GT(c.b, 0.4f);
    EXPECT_LT(c.g, 0.1f);
    int lines = 0;
    for (auto& l : log.Lines())
        if (l.text.find("Missing-Bold.ttf") != std::string::npos) ++lines;
    EXPECT_EQ(lines, 1);
    // Puts the content fonts back in place of the missing ones.
    texts.UseContentFonts();
}
