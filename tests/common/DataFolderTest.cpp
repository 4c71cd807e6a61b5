// The data folder is the first place that holds the marker, except that a folder the user names is
// taken or refused as it stands.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "common/DataFolder.h"

namespace fs = std::filesystem;

namespace {

// An empty found marks a case that must fail, and only then is says looked for in the error
// message.
struct Case {
    const char* name;
    bool overrideSet, overrideHolds, installedHolds, sourceHolds;
    const char* found; // "override", "installed", "source", or "" for an error
    const char* says;  // in the error
};

// Test names show the case's name, not its bytes.
void PrintTo(const Case& c, std::ostream* os) {
    *os << c.name;
}

class DataFolder : public testing::TestWithParam<Case> {};

TEST_P(DataFolder, IsTheFirstPlaceThatHoldsTheMarker) {
    const Case& c = GetParam();
    const fs::path root = fs::path(TUMBRA_TEST_BINARY_DIR) / "common_data_folder" / c.name;
    // Clears what an earlier run left, since an old marker would make a place look valid. Each
    // case has a folder of its own, named after it.
    fs::remove_all(root);
    const fs::path marker = fs::path("deploy") / "settings.json";
    // Creates the folder and its deploy subfolder in either case and varies only the marker, so a
    // place that exists without the marker must not count as found.
    auto place = [&](const char* name, bool holds) {
        fs::path folder = root / name;
        fs::create_directories(folder / "deploy");
        if (holds) std::ofstream(folder / marker) << "{}";
        return folder;
    };
    common::DataFolderPlaces places;
    places.overrideVariable = "TUMBRA_CONTENT_DIR";
    fs::path chosen = place("override", c.overrideHolds);
    // The override folder is made even when the variable counts as unset, so a search that looks
    // there anyway would be caught.
    if (c.overrideSet) places.overrideValue = chosen.string();
    places.installed = place("installed", c.installedHolds);
    places.sourceTree = place("source", c.sourceHolds);

    common::Result<fs::path> found = common::FindDataFolder(places, marker);
    if (*c.found) {
        ASSERT_TRUE(found) << found.Error().message;
        EXPECT_EQ(*found, root / c.found);
    } else {
        ASSERT_FALSE(found);
        EXPECT_NE(found.Error().message.find(c.says), std::string::npos) << found.Error().message;
        EXPECT_EQ(found.Error().message.find('\n'), std::string::npos) << "one line";
    }
}

// In BadOverrideIsRefusedNotSkipped the installed and source folders both hold the marker, yet an
// error is expected: a named folder that lacks the marker must not fall through to the next place.
// The two Nowhere cases share one setup and check different parts of the same message.
const Case kCases[] = {
    {"OverrideWins", true, true, true, true, "override", ""},
    {"BadOverrideIsRefusedNotSkipped", true, false, true, true, "", "TUMBRA_CONTENT_DIR="},
    {"InstalledBeforeSource", false, false, true, true, "installed", ""},
    {"SourceTreeWhenNotInstalled", false, false, false, true, "source", ""},
    {"NowhereNamesThePlaces", false, false, false, false, "", "installed or "},
    {"NowhereSaysHowToChoose", false, false, false, false, "", "set TUMBRA_CONTENT_DIR"},
};

INSTANTIATE_TEST_SUITE_P(Places, DataFolder, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<Case>& info) {
                             // GoogleTest needs these names to be unique and free of spaces and
                             // punctuation, so a new case's name must be too.
                             return std::string(info.param.name);
                         });

// The source tree's data/ is a place only for a program of the build tree: an installed copy that lost
// its share/tumbra must say so rather than read the checkout it was built from.
TEST(DataFolderPlaces, TheSourceTreeIsLookedInOnlyFromTheBuildTree) {
    const common::DataFolderPlaces built = common::DataFolderPlacesFor(common::ProgramFolder());
    EXPECT_FALSE(built.sourceTree.empty()) << "this test runs from the build tree";
    EXPECT_EQ(built.installed, common::ProgramFolder().parent_path() / "share" / "tumbra");

    const fs::path elsewhere = fs::path(TUMBRA_TEST_BINARY_DIR) / "common_data_folder" / "prefix" / "bin";
    fs::create_directories(elsewhere);
    const common::DataFolderPlaces installed = common::DataFolderPlacesFor(elsewhere);
    EXPECT_EQ(installed.installed, elsewhere.parent_path() / "share" / "tumbra");
    EXPECT_TRUE(installed.sourceTree.empty()) << installed.sourceTree;
    EXPECT_EQ(installed.overrideVariable, "TUMBRA_CONTENT_DIR");
}

TEST(ProgramFolder, HoldsTheRunningTest) {
    EXPECT_TRUE(fs::is_directory(common::ProgramFolder()));
}

} // namespace
