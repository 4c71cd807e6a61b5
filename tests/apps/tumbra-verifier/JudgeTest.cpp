// The verifier's verdicts on a real record and on each forgery of it, without a server.
#include <cmath>

#include "Judge.h"
#include "RecordsFixture.h"

using namespace verifiertest;
using tumbra::verifier::Judge;

namespace {

// One real run is turned into a submission, altered in a different way for each case, and given to
// Judge with a fixed clock; the verdict must accept the unaltered run and refuse every other with
// a reason that fits. A second test checks TimingOf alone on a small record written by hand. Times
// are in milliseconds, so this day is 86,400,000.
constexpr int64_t kDay = 24LL * 3600 * 1000;

TEST(JudgeTest, ARealRunIsAcceptedWithItsReplayedScoreAndEachForgeryIsRefusedWithItsReason) {
    const Korvel::Tumbra::RunRecord& real = RealRun();
    // A score of zero would make the accepted case weak, because a verdict that never set its
    // score could match it.
    ASSERT_GT(real.result.score, 0);
    const std::string line = real.ToLine();
    // The clock is tied to the record and not to the machine, so the untouched run is always one
    // minute old.
    const int64_t now = real.playedAtMs + 60'000;
    using Edit = std::function<void(Korvel::RunSubmission&)>;
    // The edit is made inside the record, which is then signed anew and wrapped in a fresh
    // submission. That gets a forgery past the signature, so the replay or the build, content and
    // date checks have to catch it. Cases that edit the submission directly leave the old
    // signature in place.
    auto resign = [&](std::function<void(nlohmann::json&)> edit) {
        return [line, edit](Korvel::RunSubmission& s) { s = SubmissionOf(Resigned(line, edit)); };
    };
    struct Case {
        const char* what;
        Edit edit;
        const char* reason; // a part of it; none: accepted
    };
    // With the clock one minute after the run, the two date edits give an age of two days and a
    // minute, and a start 23 hours 59 minutes ahead.
    const Case cases[] = {
        {"the real run", [](Korvel::RunSubmission&) {}, nullptr},
        {"a claim of 10,000 for the run, its record re-signed to say so",
         resign([](nlohmann::json& j) { j["result"]["score"] = 10000; }), "differs from the replay's"},
        {"a claim of 10,000 over the sound record", [](Korvel::RunSubmission& s) { s.score = 10000; },
         "not the one of its record"},
        {"the seed changed and re-signed", resign([](nlohmann::json& j) { j["seed"] = "12345"; }),
         "differs from the replay's"},
        {"the seed changed",
         [](Korvel::RunSubmission& s) {
             // The offset 8 is the length of the searched text, so this is the seed's first digit.
             // It becomes 9, or 8 if it was 9 already: always a change, and always still a digit.
             char& digit = s.record[s.record.find("\"seed\":\"") + 8];
             digit = digit == '9' ? '8' : '9';
         },
         "malformed"},
        {"the content digest changed and re-signed",
         resign([](nlohmann::json& j) { j["content"] = std::string(64, 'a'); }),
         "build or content is unknown"},
        {"another build", resign([](nlohmann::json& j) { j["build"] = "0.0.1+0123456789ab"; }),
         "build or content is unknown"},
        {"a truncated record", [](Korvel::RunSubmission& s) { s.record.resize(s.record.size() / 2); },
         "malformed"},
        {"a 10 MB record", [](Korvel::RunSubmission& s) { s.record += std::string(10u << 20, ' '); },
         "larger"},
        {"played two days ago",
         resign([](nlohmann::json& j) { j["played_at"] = j["played_at"].get<int64_t>() - 2 * kDay; }),
         "more than a day ago"},
        {"played tomorrow",
         resign([](nlohmann::json& j) { j["played_at"] = j["played_at"].get<int64_t>() + kDay; }),
         "in the future"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Built anew for each case, so no edit carries over into the next.
        Korvel::RunSubmission submission = SubmissionOf(line);
        c.edit(submission);
        const Korvel::SubmissionVerdict verdict = Judge(submission, now);
        // Compared after the edit, since a re-signed case replaces the whole submission; even a
        // refused or malformed one must be answered under its own id.
        EXPECT_EQ(verdict.id, submission.id);
        if (!c.reason) {
            EXPECT_TRUE(verdict.accepted) << verdict.reason;
            EXPECT_EQ(verdict.score, real.result.score);
            EXPECT_GT(verdict.timing.jumps, 0);
        } else {
            EXPECT_FALSE(verdict.accepted);
            EXPECT_NE(verdict.reason.find(c.reason), std::string::npos) << verdict.reason;
        }
    }
}

TEST(JudgeTest, TapTimingIsTheSpreadOfTheGapsBetweenJumps) {
    Korvel::Tumbra::RunRecord record;
    // A tick of 10 ms turns the jumps at ticks 10, 20, 50 and 70 into the gaps named below.
    record.tickSeconds = 0.01;
    using Korvel::Tumbra::RunInput;
    // Gaps of 100, 300 and 200 ms between the jumps; the start and the touch are no jumps.
    record.inputs = {{0, RunInput::Start},  {10, RunInput::Jump}, {20, RunInput::Jump},
                     {30, RunInput::Touch}, {50, RunInput::Jump}, {70, RunInput::Jump}};
    const Korvel::InputTiming timing = tumbra::verifier::TimingOf(record);
    EXPECT_EQ(timing.jumps, 4);
    EXPECT_NEAR(timing.meanGapMs, 200, 1e-9);
    // The deviations from the mean of 200 are -100, 100 and 0, so the squares add up to 20,000.
    // They are divided by the 3 gaps, not by 2, which gives about 81.65 ms.
    EXPECT_NEAR(timing.gapSpreadMs, std::sqrt(20000.0 / 3), 1e-9);
    EXPECT_NEAR(timing.shortestGapMs, 100, 1e-9);
    // A record without inputs has no gaps to average and must still return, with a count of zero.
    EXPECT_EQ(tumbra::verifier::TimingOf({}).jumps, 0);
}

} // namespace
