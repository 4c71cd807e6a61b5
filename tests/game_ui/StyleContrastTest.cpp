// Every text of the style reads against what it is drawn on (WCAG 2 AA).
#include "engine/resources/Resources.h"
#include "tests/support/Contrast.h"
#include "tests/support/EngineFixture.h"
#include "ui/Style.h"

using namespace engine;
using namespace Korvel::Tumbra;
using test_support::Contrast;

using StyleContrastTest = EngineTest;

namespace {
// Sizes are on the 1080-wide canvas: 72 px is 24 pt at its density, 56 px bold about 18.7 pt.
float Needed(TypeRole role) {
    return role.size >= 72 || (role.bold && role.size >= 56) ? 3.0f : 4.5f;
}
} // namespace

TEST(StyleContrast, FormulaMatchesKnownValues) {
    EXPECT_NEAR(Contrast(Color::White(), Color::Black()), 21.0f, 0.01f);
    EXPECT_NEAR(Contrast({0.4627f, 0.4627f, 0.4627f, 1}, Color::White()), 4.54f, 0.01f); // #767676
}

TEST_F(StyleContrastTest, EveryTextOfTheStyleReadsOnItsBackgrounds) {
    auto file = Resources::LoadJson("style/style");
    ASSERT_TRUE(file) << file.Error().message;
    const auto& pairs = (*file)["contrast"]["pairs"];
    ASSERT_TRUE(pairs.is_array() && !pairs.empty());
    const Style& style = Style::Get();
    for (const auto& pair : pairs) {
        std::string textName = pair["text"];
        Color text = style.color(textName);
        for (const auto& backgroundName : pair["on"]) {
            Color background = style.color(backgroundName);
            // A see-through colour has no contrast of its own: it depends on what lies below.
            EXPECT_EQ(text.a, 1.0f) << textName;
            EXPECT_EQ(background.a, 1.0f) << backgroundName;
            for (const auto& roleName : pair["roles"]) {
                float needed = Needed(style.type(roleName));
                EXPECT_GE(Contrast(text, background), needed)
                    << textName << " " << roleName << " text on " << backgroundName << " ("
                    << pair.value("where", std::string()) << ")";
            }
        }
    }
}
