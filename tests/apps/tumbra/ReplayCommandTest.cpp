// --replay trusts only a sound record of this very build: a record it cannot use, or a flag that does
// not belong with it, ends the program with one line and exit 2 before anything is replayed. A sound
// record replays to the same report whatever rate the replay draws at.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "ProgramRun.h"

namespace fs = std::filesystem;

namespace {

// Without a display, the user folders in the scratch folder.
Outcome Tumbra(const std::vector<std::string>& args, const fs::path& tmp) {
    std::vector<std::string> command = {TUMBRA_EXE};
    command.insert(command.end(), args.begin(), args.end());
    return RunProgram("env -u DISPLAY -u WAYLAND_DISPLAY XDG_DATA_HOME=" + Quote((tmp / "home").string()) +
                          " XDG_CONFIG_HOME=" + Quote((tmp / "config").string()),
                      command, tmp);
}

// The SHA-256 of the file's bytes, by coreutils rather than by the game, so a record signed here is
// signed as the format says and not merely as the game happens to sign.
std::string Sha256Of(const fs::path& file, const fs::path& tmp) {
    const Outcome r = RunProgram("", {"sha256sum", file.string()}, tmp);
    return r.code == 0 ? r.out.substr(0, 64) : std::string();
}

// The record line's three parts: "tumbra-run", the digest of the body, the JSON body.
struct RecordLine {
    std::string digest, body;
};

RecordLine Split(const std::string& line) {
    const size_t first = line.find(' '), second = line.find(' ', first + 1);
    return {line.substr(first + 1, second - first - 1), line.substr(second + 1)};
}

// A sound record of an autoplay session, and records made from it. Each test has a folder of its own,
// as ctest runs the tests of a suite as processes side by side.
class ReplayCommand : public testing::Test {
protected:
    void SetUp() override {
        dir_ = fs::path(TUMBRA_TEST_BINARY_DIR) / "apps_tumbra" / "ReplayCommand" /
               testing::UnitTest::GetInstance()->current_test_info()->name();
        fs::remove_all(dir_);
        fs::create_directories(dir_ / "folder");
        const Outcome session = Tumbra({"--headless", "--autoplay", "--seconds", "20", "--seed", "1",
                                        "--record", (dir_ / "good.txt").string()},
                                       dir_);
        ASSERT_EQ(session.code, 0) << session.err;
        std::ifstream in(dir_ / "good.txt");
        ASSERT_TRUE(std::getline(in, goodLine_)) << "the session recorded no run";
    }

    void MakeDamagedRecords() const {
        const std::string& line = goodLine_;
        std::ofstream(dir_ / "empty.txt");
        std::ofstream(dir_ / "truncated.txt") << line.substr(0, line.size() / 2) << "\n";
        std::ofstream(dir_ / "cut-in-its-digest.txt") << line.substr(0, 40) << "\n";
        // One digit of the body's run length, one up or down: the line keeps its shape.
        std::string altered = line;
        const size_t ticks = altered.find("\"ticks\":") + 8;
        altered[ticks] = altered[ticks] == '9' ? '8' : static_cast<char>(altered[ticks] + 1);
        std::ofstream(dir_ / "altered.txt") << altered << "\n";
        // A sound first record does not hide a damaged second one.
        std::ofstream(dir_ / "second-altered.txt") << line << "\n" << altered << "\n";
        std::ofstream(dir_ / "other-build.txt") << Resigned("build", "0.0.1+0123456789ab") << "\n";
    }

    // The good record with one field of its body set to `value` (none when `field` is empty), signed
    // again.
    std::string Resigned(const std::string& field, const std::string& value) const {
        nlohmann::json body = nlohmann::json::parse(Split(goodLine_).body);
        if (!field.empty()) body[field] = value;
        const std::string text = body.dump();
        std::ofstream(dir_ / "body.json", std::ios::binary) << text;
        return "tumbra-run " + Sha256Of(dir_ / "body.json", dir_) + " " + text;
    }

    std::string File(const std::string& name) const { return (dir_ / name).string(); }

    fs::path dir_;
    std::string goodLine_;
};

std::string FirstLine(const std::string& s) {
    return s.substr(0, s.find('\n'));
}

TEST_F(ReplayCommand, ARecordItCannotUseOrAFlagThatDoesNotFitEndsWithOneLine) {
    MakeDamagedRecords();
    // Our own signing matches the game's: a record signed here is taken, so the build case below is
    // refused for its build and not for its signature.
    ASSERT_EQ(Split(Resigned("", "")).digest, Split(goodLine_).digest);

    const struct {
        const char* name;
        std::vector<std::string> args;
        std::string says; // the whole line after "tumbra: ", or its start when it ends in "..."
    } cases[] = {
        {"missing file", {"--replay", File("none.txt")}, "--replay " + File("none.txt") + " does not exist"},
        {"folder", {"--replay", File("folder")}, "--replay " + File("folder") + " is not a file"},
        {"empty file",
         {"--replay", File("empty.txt")},
         "--replay " + File("empty.txt") + " holds no run record"},
        {"truncated record",
         {"--replay", File("truncated.txt")},
         "--replay " + File("truncated.txt") + ":1: the record is truncated or altered"},
        {"record cut in its digest",
         {"--replay", File("cut-in-its-digest.txt")},
         "--replay " + File("cut-in-its-digest.txt") + ":1: the record is truncated"},
        {"one character changed",
         {"--replay", File("altered.txt")},
         "--replay " + File("altered.txt") + ":1: the record is truncated or altered"},
        {"second record changed",
         {"--replay", File("second-altered.txt")},
         "--replay " + File("second-altered.txt") + ":2: the record is truncated or altered"},
        {"another build",
         {"--replay", File("other-build.txt")},
         "--replay " + File("other-build.txt") +
             ": run 1: the record is of build 0.0.1+0123456789ab, this is ..."},
        {"with --autoplay",
         {"--replay", File("good.txt"), "--autoplay"},
         "--replay plays its record alone and does not take --autoplay (it takes --report and --draw-fps)"},
        {"with --seed",
         {"--replay", File("good.txt"), "--seed", "3"},
         "--replay plays its record alone and does not take --seed (it takes --report and --draw-fps)"},
        {"--draw-fps 0",
         {"--replay", File("good.txt"), "--draw-fps", "0"},
         "--draw-fps takes a number from 1 to 1000, not '0'"},
        {"--draw-fps abc",
         {"--replay", File("good.txt"), "--draw-fps", "abc"},
         "--draw-fps takes a number from 1 to 1000, not 'abc'"},
        {"--draw-fps past 1000",
         {"--replay", File("good.txt"), "--draw-fps", "1001"},
         "--draw-fps takes a number from 1 to 1000, not '1001'"},
        {"no file", {"--replay"}, "--replay: 1 required FILE missing (see --help)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Outcome r = Tumbra(c.args, dir_);
        EXPECT_EQ(r.code, 2) << r.err;
        ASSERT_FALSE(r.err.empty());
        EXPECT_EQ(r.err, FirstLine(r.err) + "\n") << "one line only";
        const std::string line = FirstLine(r.err);
        const bool prefix = c.says.size() > 3 && c.says.compare(c.says.size() - 3, 3, "...") == 0;
        if (prefix) {
            const std::string start = "tumbra: " + c.says.substr(0, c.says.size() - 3);
            EXPECT_EQ(line.substr(0, start.size()), start) << line;
        } else {
            EXPECT_EQ(line, "tumbra: " + c.says);
        }
        EXPECT_EQ(r.out, "") << "nothing was replayed";
    }
}

TEST_F(ReplayCommand, TheDrawingRateDoesNotChangeTheReplay) {
    nlohmann::json reports[2];
    const char* rates[] = {"30", "144"};
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(rates[i]);
        const fs::path report = dir_ / (std::string("replay-") + rates[i] + ".json");
        const Outcome r =
            Tumbra({"--replay", File("good.txt"), "--draw-fps", rates[i], "--report", report.string()}, dir_);
        ASSERT_EQ(r.code, 0) << r.err;
        EXPECT_NE(r.out.find(": each gave its recorded result\n"), std::string::npos) << r.out;
        reports[i] = nlohmann::json::parse(std::ifstream(report), nullptr, false);
        ASSERT_TRUE(reports[i].is_object());
    }
    EXPECT_EQ(reports[0], reports[1]);
    ASSERT_GE(reports[0].value("runs", 0), 1);
    // The bot's session is a real run, so equal reports are not two empty ones.
    EXPECT_GT(reports[0].value("score", 0), 0) << reports[0].dump(1);
    for (const auto& replay : reports[0]["replays"])
        EXPECT_TRUE(replay.value("same", false)) << replay.dump();
}

} // namespace
