// Every text and every shape that tells the player something reads against what it is drawn on: text
// by WCAG 2 AA, shapes at 3:1.
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "engine/resources/Resources.h"
#include "look/Style.h"
#include "tests/support/Contrast.h"
#include "tests/support/EngineFixture.h"

using namespace engine;
using namespace Korvel::Tumbra;
using test_support::Contrast;
using test_support::Over;

using StyleContrastTest = EngineTest;

namespace {
// Sizes are on the 1080-wide canvas: 72 px is 24 pt at its density, 56 px bold about 18.7 pt.
float Needed(TypeRole role) {
    return role.size >= 72 || (role.bold && role.size >= 56) ? 3.0f : 4.5f;
}

// "courseFill over primary 0.85 over skyBottom": the layers front to back, each a style colour with
// an optional opacity of its own; the last must be opaque, since nothing lies below it.
std::optional<Color> Drawn(const Style& style, const std::string& layers, std::string* why) {
    std::istringstream in(layers);
    std::vector<Color> stack;
    std::string word;
    bool expectName = true;
    while (in >> word) {
        if (expectName) {
            stack.push_back(style.color(word));
            expectName = false;
        } else if (word == "over") {
            expectName = true;
        } else {
            try {
                stack.back().a *= std::stof(word);
            } catch (const std::exception&) {
                *why = "'" + word + "' is neither 'over' nor an opacity";
                return std::nullopt;
            }
        }
    }
    if (stack.empty() || expectName) {
        *why = "the layers end without a colour";
        return std::nullopt;
    }
    if (stack.back().a != 1.0f) {
        *why = "the last layer is see-through, so what lies below it is unknown";
        return std::nullopt;
    }
    Color drawn = stack.back();
    for (auto it = stack.rbegin() + 1; it != stack.rend(); ++it)
        drawn = Over(*it, drawn);
    return drawn;
}

Color DrawnOrFail(const Style& style, const std::string& layers) {
    std::string why;
    std::optional<Color> drawn = Drawn(style, layers, &why);
    EXPECT_TRUE(drawn) << layers << ": " << why;
    return drawn.value_or(Color::Black());
}
} // namespace

TEST(StyleContrast, FormulaMatchesKnownValues) {
    EXPECT_NEAR(Contrast(Color::White(), Color::Black()), 21.0f, 0.01f);
    EXPECT_NEAR(Contrast({0.4627f, 0.4627f, 0.4627f, 1}, Color::White()), 4.54f, 0.01f); // #767676
}

TEST_F(StyleContrastTest, LayersAreBlendedFrontToBack) {
    const Style& style = Style::Get();
    std::string why;
    // The renderer's own blend of the course over the sky, as read from a headless screenshot.
    const Color course = DrawnOrFail(style, "courseFill over skyBottom");
    const Color sky = style.color("skyBottom");
    const Color fill = style.color("courseFill");
    EXPECT_NEAR(course.r, fill.r * fill.a + sky.r * (1 - fill.a), 1e-4f);
    EXPECT_NEAR(course.b, fill.b * fill.a + sky.b * (1 - fill.a), 1e-4f);
    // An opacity after a name makes that layer see-through.
    const Color half = DrawnOrFail(style, "panel 0.5 over ink");
    EXPECT_NEAR(half.g, (style.color("panel").g + style.color("ink").g) / 2, 1e-4f);
    for (const char* bad : {"courseFill", "panel over", "panel under ink", ""})
        EXPECT_FALSE(Drawn(style, bad, &why)) << "'" << bad << "' was taken";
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
        // A see-through text has no contrast of its own: it depends on what lies below.
        EXPECT_EQ(text.a, 1.0f) << textName;
        for (const auto& backgroundName : pair["on"]) {
            Color background = DrawnOrFail(style, backgroundName);
            for (const auto& roleName : pair["roles"]) {
                float needed = Needed(style.type(roleName));
                EXPECT_GE(Contrast(text, background), needed)
                    << textName << " " << roleName << " text on " << backgroundName << " ("
                    << pair.value("where", std::string()) << ")";
            }
        }
    }
}

TEST_F(StyleContrastTest, EveryShapeThatCarriesMeaningStandsOutFromWhatLiesBehindIt) {
    auto file = Resources::LoadJson("style/style");
    ASSERT_TRUE(file) << file.Error().message;
    const auto& shapes = (*file)["contrast"]["shapes"];
    ASSERT_TRUE(shapes.is_array());
    const Style& style = Style::Get();
    std::set<std::string> named;
    for (const auto& shape : shapes) {
        const std::string what = shape["shape"];
        named.insert(what.substr(0, what.find_first_of(",'")));
        const Color colour = style.color(shape["colour"]);
        EXPECT_EQ(colour.a, 1.0f) << what;
        for (const auto& behind : shape["on"])
            EXPECT_GE(Contrast(colour, DrawnOrFail(style, behind)), 3.0f) << what << " on " << behind;
    }
    // Each piece a player must tell apart in play is in the table.
    for (const char* piece :
         {"runner", "computer runner", "thorn", "coin", "jump pad", "item", "bridge", "floor", "walkway"})
        EXPECT_TRUE(named.count(piece)) << piece << " is missing from the table";
}
