// The shipped course passes its checks, and broken content is refused with the file, the ground,
// the stage and the rule named.
#include <fstream>
#include <sstream>

#include "core/GameConfigData.h"
#include "core/PlayerConfigData.h"
#include "course/CourseBuilder.h"
#include "course/CourseLoader.h"
#include "course/CourseValidator.h"
#include "tests/course/CourseFixture.h"

namespace course_test {
namespace {

// Runs the course text files both ways: the shipped ones must load, pass the rules and give the
// expected jump figures, while altered text must be refused with a message that says where and
// why. Text becomes a GroundLayout in ParseGroundText, or a whole CourseLayout in
// LoadCourseLayout, and ValidateCourse then judges the layout against the game and player
// configuration. LoadCheckedCourse is tested as the route that yields either a layout or one
// joined error message. Syntax errors and broken rules are tested apart, so each line in the rule
// table has to parse before the rules can refuse it.
class CourseContentTest : public CourseTest {
protected:
    static std::string Read(const std::filesystem::path& file) {
        std::ifstream in(file);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }
    // One message per line, so a list without errors joins to nothing and a failed comparison
    // prints the whole list.
    static std::string JoinAll(const std::vector<std::string>& errors) {
        std::string all;
        for (auto& e : errors)
            all += e + "\n";
        return all;
    }
    // A failed load is recorded but does not stop the caller, which goes on with whatever the
    // loader filled in.
    CourseLayout Shipped() {
        CourseLayout layout;
        std::vector<std::string> errors;
        EXPECT_TRUE(LoadCourseLayout(CourseFile(), layout, errors)) << JoinAll(errors);
        return layout;
    }
    // Both configurations are dereferenced unchecked, so they must be available by the time a test
    // validates.
    std::vector<std::string> Validate(const CourseLayout& layout) {
        return ValidateCourse(layout, *GameConfigData::Instance(), *PlayerConfigData::Load());
    }
};

TEST_F(CourseContentTest, ShippedCoursePassesEveryRule) {
    CourseLayout layout = Shipped();
    ASSERT_EQ(layout.grounds.size(), 4u);
    EXPECT_EQ(JoinAll(Validate(layout)), "");
    for (const GroundLayout& g : layout.grounds) {
        EXPECT_GE(g.stages.size(), 8u) << g.file;
        int custom = 0;
        // The comparison adds 1 for each set of the Custom type and 0 for the others.
        for (auto& set : g.coinSets)
            custom += set.coinType == CoinType::Custom;
        EXPECT_GE(custom, 3) << g.file;
    }
    const common::Result<CourseLayout> checked = LoadCheckedCourse();
    // The streamed text is evaluated only when the expectation fails, so Error() is not asked of a
    // good result.
    EXPECT_TRUE(checked) << checked.Error().message;
}

TEST_F(CourseContentTest, JumpFollowsTheConfiguration) {
    // An impulse of 15 on a body of mass 1 against a pull of 50: 0.6 s in the air at the default 6 u/s.
    JumpFigures jump =
        ComputeJump(Shipped().settings, *GameConfigData::Instance(), *PlayerConfigData::Load());
    // Launch speed is 15 / 1 = 15. Rising and falling then take 2 * 15 / 50 = 0.6 s, which at 6
    // u/s covers 3.6, and the apex is 15 * 15 / (2 * 50) = 2.25.
    EXPECT_NEAR(jump.airTime, 0.6f, 1e-4f);
    EXPECT_NEAR(jump.length, 3.6f, 1e-4f);
    EXPECT_NEAR(jump.apex, 2.25f, 1e-4f);
    EXPECT_FLOAT_EQ(jump.topSpeed, 12.0f);
}

// One broken line put into the bottom ground's file, and the rule the check must name.
struct BrokenCase {
    const char* name;
    const char* line;    // appended to the bottom ground's file
    const char* replace; // a line of the file to drop first ("" for none)
    // Must be the rule's full name as the message prints it, since the test looks for it between
    // ": " and ":".
    const char* rule;
};

TEST_F(CourseContentTest, BrokenGroundFilesNameFileGroundStageAndRule) {
    // A full row here is 20 characters; "short stage" has 10 and so breaks the row count. Cases
    // with a line add a stage, and the last four only drop one that the course needs.
    const BrokenCase cases[] = {
        {"unknown character", "stage OneLine =====x==============", "", "unknown character"},
        {"short stage", "stage OneLine ==========", "", "row count"},
        {"pad without landing", "stage Jump ======J=============", "", "landing point"},
        {"landing not opposite", "stage Jump ======J============= land Left:4", "", "opposite ground"},
        {"landing after the trigger", "stage Jump ======J============= land Up:15", "", "landing point"},
        {"landing without pad", "stage OneLine ==================== land Up:2", "", "landing point"},
        {"trigger over a gap", "stage DeadZone ==========_=========", "", "overlapping devices"},
        {"two tutorial triggers", "stage Tutorial ======t==t=^========", "", "overlapping devices"},
        {"gap too wide", "stage DeadZone =======____=========", "", "clear jump"},
        {"thorns too long", "stage Thorn ======^^^^==========", "", "clear jump"},
        {"no room to land", "stage Thorn ======^=====^=========", "", "landing room"},
        {"hazard right after the corner", "stage Thorn ==^=================", "", "landing room"},
        {"pit at the corner", "stage Thorn =========^=========_", "", "stage end"},
        {"tutorial jump falls short", "stage Tutorial ===t=====^==========", "", "tutorial jump"},
        {"hazard on the first map", "stage FirstMap ==========^=========", "", "tutorial jump"},
        {"hazard before the tutorial trigger", "stage Tutorial ======^======t======", "", "tutorial jump"},
        {"giant cannot clear", "stage DeadZone =======___==========", "", "clear jump"},
        {"no first map", "", "stage FirstMap        ====================", "first map"},
        {"no tutorial", "", "stage Tutorial        ====================", "tutorial stage"},
        {"no one line", "", "stage OneLine         ========h===========", "one-line stage"},
        {"no fever coins", "", "coins Fever  1 2 3 4 5 6 7 8 9 11 12 13 14 15 16 17 18", "coin set"},
    };
    const CourseLayout shipped = Shipped();
    // Read once and copied for each case, so no case inherits the edit of the one before.
    const std::string bottomText = Read(CourseFile().parent_path() / "bottom.txt");
    for (const BrokenCase& c : cases) {
        SCOPED_TRACE(c.name);
        std::string text = bottomText;
        if (*c.replace) {
            auto at = text.find(c.replace);
            // The text to drop must match the shipped file to the space. If that file is reworded,
            // the case stops here instead of testing an unaltered ground.
            ASSERT_NE(at, std::string::npos);
            // Only the matched text goes; its line break stays, so the lines below keep their
            // numbers.
            text.erase(at, std::string(c.replace).size());
        }
        text += std::string(c.line) + "\n";
        CourseLayout layout = shipped;
        std::vector<std::string> parseErrors;
        GroundLayout bottom;
        // The line has to get through the parser, otherwise the case would never reach the rule it
        // is meant to break.
        ASSERT_TRUE(ParseGroundText(text, "bottom.txt", bottom, parseErrors)) << JoinAll(parseErrors);
        // Found by its type, so the test does not depend on the order in which the course lists
        // its grounds.
        for (auto& g : layout.grounds)
            if (g.groundType == GroundType::Down) g = bottom;
        std::string all = JoinAll(Validate(layout));
        // One bad line may break several rules, so the expected one only has to be among the
        // messages.
        EXPECT_NE(all.find(std::string(": ") + c.rule + ":"), std::string::npos) << all;
        EXPECT_NE(all.find("bottom.txt:"), std::string::npos) << all;
        EXPECT_NE(all.find("ground Down"), std::string::npos) << all;
        // A case that only drops a line adds no stage, so no stage name is demanded of its
        // message.
        if (*c.line) {
            EXPECT_NE(all.find("stage "), std::string::npos) << all;
        }
    }
}

TEST_F(CourseContentTest, SyntaxErrorsNameFileAndLine) {
    // Lines count from 1: a fault after the first line break is reported as "bottom.txt:2:". The
    // last case expects the reason instead of a line number.
    const std::pair<const char*, const char*> cases[] = {
        {"ground Down direction Right next 10\nstage Nonsense ====\n", "bottom.txt:2:"},
        {"ground Down direction Sideways next 10\n", "bottom.txt:1:"},
        {"ground Down direction Right next 10\nstage Jump ==J= land Up-3\n", "bottom.txt:2:"},
        {"ground Down direction Right next 10\ncoins Custom 1 two\n", "bottom.txt:2:"},
        {"ground Down direction Right next 10\nbridge 4\n", "bottom.txt:2:"},
        {"stage OneLine ====\n", "no 'ground' line"},
    };
    for (auto& [text, expected] : cases) {
        GroundLayout g;
        std::vector<std::string> errors;
        EXPECT_FALSE(ParseGroundText(text, "bottom.txt", g, errors)) << text;
        EXPECT_NE(JoinAll(errors).find(expected), std::string::npos) << JoinAll(errors);
    }
}

TEST_F(CourseContentTest, BrokenCourseStopsTheStartWithEveryProblem) {
    // The process id keeps test processes that run at the same time out of each other's folder.
    auto dir =
        std::filesystem::temp_directory_path() / ("tumbra-course-broken-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    // Overwriting lets files left under the same folder name be replaced, where copy_file would
    // otherwise report an error.
    for (const char* name : {"course.txt", "right.txt", "top.txt", "left.txt"})
        std::filesystem::copy_file(CourseFile().parent_path() / name, dir / name,
                                   std::filesystem::copy_options::overwrite_existing);
    // The temporary stream closes at the end of this statement, so the file is complete on disk
    // before the loader opens it. The added row has eight thorns in a line.
    std::ofstream(dir / "bottom.txt")
        << Read(CourseFile().parent_path() / "bottom.txt") << "stage Thorn ====^^^^^^^^========\n";
    const common::Result<CourseLayout> broken = LoadCheckedCourse(dir / "course.txt");
    ASSERT_FALSE(broken) << "a broken course was accepted";
    const std::string& message = broken.Error().message;
    // rfind from position 0 can match only at the very start, so this checks the heading as a
    // prefix.
    EXPECT_EQ(message.rfind("The course breaks its rules:\n  ", 0), 0u) << message;
    EXPECT_NE(message.find("bottom.txt:"), std::string::npos) << message;
    EXPECT_NE(message.find("clear jump"), std::string::npos) << message;
    // A ground file named as a path out of the course folder is refused, never opened.
    std::ofstream(dir / "course.txt") << "grounds ../bottom.txt\n";
    CourseLayout layout;
    std::vector<std::string> errors;
    EXPECT_FALSE(LoadCourseLayout(dir / "course.txt", layout, errors));
    EXPECT_NE(JoinAll(errors).find("plain file name"), std::string::npos);
    std::filesystem::remove_all(dir);
}

} // namespace
} // namespace course_test
