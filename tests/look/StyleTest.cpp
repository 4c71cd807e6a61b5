// The game's style file: its names are read, unknown names and values of the wrong kind are reported
// and read as stand-ins, never a crash.
#include <filesystem>
#include <fstream>

#include "engine/resources/Resources.h"
#include "look/Style.h"
#include "tests/support/EngineFixture.h"

using namespace engine;
using namespace Korvel::Tumbra;

using StyleTest = EngineTest;

TEST_F(StyleTest, ReadsTheDataFileAndFlagsUnknownNames) {
    Style::Reload();
    const Style& s = Style::Get();
    ASSERT_TRUE(s.loaded());
    EXPECT_EQ(s.color("primary"), Color::FromHex("#E5484D"));
    EXPECT_GT(s.type("title").size, s.type("body").size);
    EXPECT_TRUE(s.type("title").bold);
    EXPECT_GT(s.radius("button"), 0);
    EXPECT_EQ(s.motion("popupOpen").ease, Ease::OutBack);
    // Capturing starts after the valid reads. The unknown name is then asked for twice but may be
    // reported only once, so a colour read in every frame does not flood the log.
    LogCapture log;
    EXPECT_EQ(s.color("noSuchColour"), Color::Magenta());
    EXPECT_EQ(s.color("noSuchColour"), Color::Magenta());
    int lines = 0;
    for (auto& l : log.Lines())
        if (l.text.find("colors.noSuchColour") != std::string::npos) ++lines;
    EXPECT_EQ(lines, 1);
}

TEST_F(StyleTest, ValuesOfTheWrongKindAreReportedAndReplaced) {
    auto saved = Resources::ContentRoot();
    auto dir = std::filesystem::path(TUMBRA_TEST_BINARY_DIR) / "ui_style_content";
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir / "style");
    // The stream is a temporary that closes at the end of this statement, so the file is complete
    // before the style is reloaded from it.
    std::ofstream(dir / "style" / "style.json") << R"({
        "type": {"title": {"size": "big", "bold": 1}},
        "shadows": {"card": {"softness": "soft"}},
        "motion": {"pop": {"duration": "slow", "scale": [2], "ease": 3}}
    })";
    Resources::SetContentRoot(dir);
    LogCapture log;
    Style::Reload();
    // Copies, not references: they must outlive the reload of the real style below.
    TypeRole t = Style::Get().type("title");
    DropShadow sh = Style::Get().shadow("card");
    Motion m = Style::Get().motion("pop");
    // The real content comes back before anything is checked, so a failed expectation cannot leave
    // later tests with the broken style.
    Resources::SetContentRoot(saved);
    Style::Reload();
    std::filesystem::remove_all(dir);

    EXPECT_EQ(t.size, TypeRole{}.size);
    EXPECT_FALSE(t.bold);
    EXPECT_EQ(sh.softness, 0.0f);
    EXPECT_EQ(m.duration, Motion{}.duration);
    EXPECT_EQ(m.scale, Motion{}.scale);
    EXPECT_EQ(m.ease, Ease::OutQuad);
    int reports = 0;
    for (auto& l : log.Lines())
        if (l.text.find("wrong kind") != std::string::npos) ++reports;
    // One report for each bad value: two in the type role, one in the shadow and three in the
    // motion. The 1 given for bold counts too, as a number is not taken for a boolean.
    EXPECT_EQ(reports, 6);
}

// Text on the 1080-wide canvas reads at arm's length only from 40 px; a button's label is bold
// and from 48 px.
TEST_F(StyleTest, EveryTypeRoleIsLargeEnoughToRead) {
    Style::Reload();
    auto file = Resources::LoadJson("style/style");
    ASSERT_TRUE(file) << file.Error().message;
    ASSERT_TRUE((*file)["type"].is_object());
    // The names come from the file itself, so a role added there is checked without a change here.
    // The size is read through Style, which also covers a role whose size is replaced by the
    // default.
    for (const auto& [name, value] : (*file)["type"].items()) {
        SCOPED_TRACE(name);
        EXPECT_GE(Style::Get().type(name).size, 40.0f);
    }
    EXPECT_GE(Style::Get().type("button").size, 48.0f);
    EXPECT_TRUE(Style::Get().type("button").bold);
}
