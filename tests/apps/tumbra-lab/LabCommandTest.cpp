// tumbra-lab run as a user runs it: bad input gets one line and exit code 2; the same seeds, personas
// and content give the same files whatever the number of threads; two contents side by side.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <unistd.h>

#include "apps/tumbra/ProgramRun.h"

namespace fs = std::filesystem;

// Each test starts the lab executable through RunProgram and judges it from outside, by its exit
// code, what it printed and the files it left under the folder given to --out. SetUp makes a
// scratch folder before the test body and TearDown removes it, so a test's prepared inputs and the
// lab's reports share one place. One test feeds arguments that must be refused; the others run the
// lab, more than once or on two contents, and compare whole output files as text. Those
// comparisons hold only while lab.json and deaths.csv carry nothing that depends on the thread
// count or the output folder.
class LabCommandTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id and the test's name together keep the folders apart when several tests
        // run at once in separate processes.
        scratch =
            fs::temp_directory_path() / ("tumbra-lab-test-" + std::to_string(::getpid()) + "-" +
                                         ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // Process ids are reused, so a killed run may have left a folder of this name; its old
        // files must not pass for new output. A missing folder is no error here.
        fs::remove_all(scratch);
        fs::create_directories(scratch);
    }
    void TearDown() override { fs::remove_all(scratch); }
    // The list is taken by value, so the executable can be put in front without changing the
    // caller's arguments, which the case table still needs for its labels.
    Outcome Lab(std::vector<std::string> args) {
        args.insert(args.begin(), TUMBRA_LAB_EXE);
        return RunProgram("", args, scratch);
    }
    fs::path scratch;
};

TEST_F(LabCommandTest, BadInputGetsOneLineAndExitCodeTwo) {
    // The stream is a temporary: it is flushed and closed at the end of the statement, so the file
    // is complete before the lab reads it.
    std::ofstream(scratch / "typo.json") << R"({"reactionMean": 0.3, "mis": 0.1})";
    // A copy of the content whose bottom ground has a stage one row short.
    const fs::path broken = scratch / "broken";
    fs::copy(TUMBRA_DATA_DIR, broken, fs::copy_options::recursive);
    {
        std::ifstream in(broken / "course" / "bottom.txt");
        std::stringstream text;
        text << in.rdbuf();
        // The whole text is in memory before the same path is opened for writing below, which
        // empties the file.
        std::string s = text.str();
        const std::string stage = "stage Bridge          =======__===========";
        // If the shipped course no longer has this row, the test stops here; otherwise replace
        // would be called with npos and throw.
        ASSERT_NE(s.find(stage), std::string::npos);
        // Only the last character goes, so the row's name and spacing still read as before and its
        // length is the one thing wrong.
        s.replace(s.find(stage), stage.size(), stage.substr(0, stage.size() - 1));
        std::ofstream(broken / "course" / "bottom.txt") << s;
    }
    struct Case {
        std::vector<std::string> args;
        const char* says;
    };
    // Each text is a fragment of the expected message, not all of it. The last two cases ask only
    // that the message names the option at fault.
    const Case cases[] = {
        {{"--runs", "0"}, "--runs takes a whole number from 1"},
        {{"--runs", "ten"}, "--runs takes a whole number"},
        {{"--threads", "0"}, "--threads takes a whole number from 1"},
        {{"--seconds", "abc"}, "--seconds takes a number of seconds"},
        {{"--seconds", "-5"}, "--seconds takes a number of seconds"},
        {{"--seed", "1.5"}, "--seed takes a whole number"},
        {{"--persona", "expert"}, "neither skilled, novice, casual nor a JSON file"},
        {{"--persona", (scratch / "typo.json").string()}, "unknown key \"mis\""},
        {{"--persona", "novice", "--persona", "novice"}, "two personas are named 'novice'"},
        {{"--content", (scratch / "nowhere").string()}, "is not a folder"},
        {{"--content", broken.string(), "--runs", "1"},
         "fails the start-up check: The course breaks its rules: bottom.txt"},
        {{"--compare", broken.string(), TUMBRA_DATA_DIR, "--runs", "1", "--out", (scratch / "cmp").string()},
         "fails the start-up check"},
        {{"--check", "--runs", "5"}, "--check plays its own budget and does not take --runs"},
        {{"--compare", TUMBRA_DATA_DIR}, "--compare"},
        {{"--speed", "2"}, "--speed"},
    };
    for (const Case& c : cases) {
        const Outcome o = Lab(c.args);
        const std::string what = c.args.front() + " " + (c.args.size() > 1 ? c.args[1] : "");
        EXPECT_EQ(o.code, 2) << what << ": " << o.err;
        EXPECT_NE(o.err.find(c.says), std::string::npos) << what << ": " << o.err;
        // Exactly one newline means one finished line: a usage text after the message would fail,
        // and so would a message without its line end.
        EXPECT_EQ(std::count(o.err.begin(), o.err.end(), '\n'), 1) << what << ": " << o.err;
    }
}

TEST_F(LabCommandTest, TheSameSeedsGiveTheSameFilesWhateverTheThreads) {
    // Between two calls only the thread count and the output folder change; seed, personas, runs
    // and length stay fixed.
    auto play = [&](const std::string& threads) {
        const fs::path out = scratch / ("t" + threads);
        const Outcome o = Lab({"--runs", "3", "--seconds", "20", "--seed", "4", "--persona", "skilled",
                               "--persona", "novice", "--threads", threads, "--out", out.string()});
        EXPECT_EQ(o.code, 0) << o.err;
        return out;
    };
    // Two personas with three runs each make six runs, enough to be spread over three threads.
    const fs::path one = play("1"), three = play("3");
    const std::string json = Slurp(one / "lab.json"), csv = Slurp(one / "deaths.csv");
    EXPECT_EQ(json, Slurp(three / "lab.json"));
    EXPECT_EQ(csv, Slurp(three / "deaths.csv"));
    // Every death of the summary is a line of the table, and the report draws its pictures.
    const nlohmann::json summary = nlohmann::json::parse(json);
    int deaths = 0;
    for (const auto& p : summary["personas"]) {
        // The run count holds for each persona, not for all of them together.
        EXPECT_EQ(p["runs"], 3);
        for (const auto& run : p["runList"])
            deaths += static_cast<int>(run["deaths"].size());
    }
    // Without a death the count below would compare a bare heading with zero, and the two death
    // tables would agree trivially.
    EXPECT_GT(deaths, 0) << "the novice dies in 20 s";
    // The extra line is the heading: 4 deaths, for example, make 5 line ends.
    EXPECT_EQ(std::count(csv.begin(), csv.end(), '\n'), deaths + 1);
    const std::string report = Slurp(one / "report.html");
    for (const char* picture : {"Survival against time", "Survival against round", "Score distribution",
                                "Speed step a round runs at", "class='heat'"})
        EXPECT_NE(report.find(picture), std::string::npos) << picture;
    EXPECT_EQ(report.find("http"), report.find("http://www.w3.org/2000/svg")) << "nothing is fetched";
}

TEST_F(LabCommandTest, TheSameContentComparedWithItselfDiffersInNothing) {
    const fs::path out = scratch / "cmp";
    const Outcome o = Lab({"--compare", TUMBRA_DATA_DIR, TUMBRA_DATA_DIR, "--runs", "3", "--seconds", "15",
                           "--persona", "novice", "--out", out.string()});
    ASSERT_EQ(o.code, 0) << o.err;
    // A comparison writes the first content's files under "a" and the second's under "b".
    EXPECT_EQ(Slurp(out / "a" / "lab.json"), Slurp(out / "b" / "lab.json"));
    const nlohmann::json c = nlohmann::json::parse(Slurp(out / "compare.json"));
    ASSERT_EQ(c["personas"].size(), 1u);
    EXPECT_DOUBLE_EQ(c["personas"][0]["survival30s"]["difference"].get<double>(), 0);
    EXPECT_DOUBLE_EQ(c["personas"][0]["medianScore"]["difference"].get<double>(), 0);
    EXPECT_NE(o.out.find("novice: survival at 30 s"), std::string::npos) << o.out;
    EXPECT_NE(Slurp(out / "report.html").find("Two contents compared"), std::string::npos);
}

// Two contents played side by side in one process: each gives the files it gives alone, so nothing of
// one content's world reaches the other's.
TEST_F(LabCommandTest, TwoContentsSideBySidePlayAsEachAlone) {
    const fs::path changed = scratch / "changed";
    fs::copy(TUMBRA_DATA_DIR, changed, fs::copy_options::recursive);
    const fs::path rules = changed / "Data" / "Korvel.Tumbra.GameConfigData.json";
    nlohmann::json config = nlohmann::json::parse(Slurp(rules));
    config["coinSpawnPercent"] = 100;
    config["itemSpawnPercent"] = 60;
    std::ofstream(rules) << config.dump(1);
    // Shared by the three calls below, so that their figures can differ through the content alone.
    const std::vector<std::string> play = {"--runs", "2", "--seconds", "15", "--persona", "skilled"};
    auto lab = [&](std::vector<std::string> args, const fs::path& out) {
        args.insert(args.end(), play.begin(), play.end());
        args.insert(args.end(), {"--out", out.string()});
        const Outcome o = Lab(args);
        EXPECT_EQ(o.code, 0) << o.err;
    };
    lab({"--content", TUMBRA_DATA_DIR}, scratch / "shipped");
    lab({"--content", changed.string()}, scratch / "changed-alone");
    lab({"--compare", TUMBRA_DATA_DIR, changed.string(), "--threads", "2"}, scratch / "cmp");
    const std::string shipped = Slurp(scratch / "shipped" / "lab.json");
    // If the changed percentages had no effect, both sides would be equal anyway and the checks
    // below could not show one content leaking into the other.
    EXPECT_NE(shipped, Slurp(scratch / "changed-alone" / "lab.json"))
        << "the change must show in the figures";
    EXPECT_EQ(Slurp(scratch / "cmp" / "a" / "lab.json"), shipped);
    EXPECT_EQ(Slurp(scratch / "cmp" / "b" / "lab.json"), Slurp(scratch / "changed-alone" / "lab.json"));
    EXPECT_EQ(Slurp(scratch / "cmp" / "b" / "deaths.csv"), Slurp(scratch / "changed-alone" / "deaths.csv"));
}
