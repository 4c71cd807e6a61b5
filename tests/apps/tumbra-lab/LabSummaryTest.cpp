// What the lab's runs add up to: survival counted from the first death, and the content gate, which
// names the stage that fails it.
#include <gtest/gtest.h>

#include "LabSummary.h"

using namespace tumbra_lab;

namespace {

// Runs are made up by hand here, so the lab's statistics can be checked against figures worked out
// on paper without playing a game. Played makes one run, Summary hands the runs of one persona to
// Summarise, and the tests read the resulting JSON or pass it on to GateFailures and Compare. A
// negative firstDeath means a run without a death, capped at 60 s; any other value ends the run at
// that second, in round 3, with one Thorn death. A stage's passes are recorded only when a stage
// is named, while an unnamed death falls on a default stage.
RunFigures Played(uint64_t seed, double firstDeath, const std::string& stage = "", int passes = 0) {
    RunFigures r;
    r.seed = seed;
    r.seconds = firstDeath < 0 ? 60 : firstDeath;
    r.capped = firstDeath < 0;
    r.firstDeath = firstDeath;
    r.firstDeathRound = firstDeath < 0 ? -1 : 3;
    if (!stage.empty()) r.stagePasses[stage] = passes;
    if (firstDeath >= 0) {
        Death d;
        d.seconds = firstDeath;
        d.stage = stage.empty() ? "bottom.txt:9 Thorn" : stage;
        d.hazard = "Thorn";
        d.item = "None";
        r.deaths.push_back(d);
    }
    return r;
}

// The run count is read before the vector is moved from, and the 60 matches the length Played
// gives a capped run.
nlohmann::json Summary(const Korvel::Tumbra::BotPersona& persona, std::vector<RunFigures> runs) {
    const int n = static_cast<int>(runs.size());
    return Summarise({n, 60, 1}, {{persona, std::move(runs)}});
}

} // namespace

TEST(LabSummary, SurvivalCountsRunsWithoutADeathYetAndCappedRunsSurviveToTheCap) {
    const nlohmann::json s =
        Summary(Korvel::Tumbra::BotPersona::Novice(), {Played(1, 5), Played(2, 20), Played(3, -1)});
    const nlohmann::json& p = s["personas"][0];
    const nlohmann::json& curve = p["survivalBySecond"];
    // One entry for each second from 0 to 60, both ends included.
    ASSERT_EQ(curve.size(), 61u);
    EXPECT_DOUBLE_EQ(curve[0].get<double>(), 1.0);
    // Of the three runs the one that died at 5 s is gone, leaving 2/3, which the summary gives
    // rounded to four decimals. The death at 20 s lowers it to 1/3 from index 20 on.
    EXPECT_DOUBLE_EQ(curve[5].get<double>(), 0.6667) << "a death at 5 s is not alive at 5 s";
    EXPECT_DOUBLE_EQ(curve[19].get<double>(), 0.6667);
    EXPECT_DOUBLE_EQ(curve[20].get<double>(), 0.3333);
    EXPECT_DOUBLE_EQ(curve[60].get<double>(), 0.3333);
    EXPECT_DOUBLE_EQ(p["firstDeath"]["survival15s"].get<double>(), 0.6667);
    // Only the death at 5 s falls into the first 15 s: one run of three.
    EXPECT_DOUBLE_EQ(p["first15s"]["deathShare"].get<double>(), 0.3333);
    EXPECT_EQ(p["capped"], 1);

    // Against round: a run that reached its cap in round 10 is no death at round 15.
    RunFigures cappedEarly = Played(4, -1), cappedLate = Played(5, -1), died = Played(6, 8);
    // Played leaves the round count alone, so it is set here to put the two caps in different
    // rounds.
    cappedEarly.rounds = 10;
    cappedLate.rounds = 20;
    died.firstDeathRound = 5;
    const nlohmann::json byRound =
        Summary(Korvel::Tumbra::BotPersona::Novice(), {cappedEarly, cappedLate, died});
    const nlohmann::json& rounds = byRound["personas"][0]["survivalByRound"];
    // The longest run reached round 20, and the curve also has an entry for index 0.
    ASSERT_EQ(rounds.size(), 21u);
    // The run that died in round 5 still counts at 5 and drops out at 6, leaving 2 of 3. The run
    // capped in round 10 stays counted as alive beyond it, so 15 and 20 show the same share.
    EXPECT_DOUBLE_EQ(rounds[5].get<double>(), 1.0) << "alive when its last round began";
    EXPECT_DOUBLE_EQ(rounds[6].get<double>(), 0.6667);
    EXPECT_DOUBLE_EQ(rounds[15].get<double>(), 0.6667);
    EXPECT_DOUBLE_EQ(rounds[20].get<double>(), 0.6667);
}

TEST(LabSummary, TheGateFailsNamingTheStageAtItsLimitsAndNotBelow) {
    struct Case {
        const char* what;
        nlohmann::json summary;
        const char* failure; // empty: passes
    };
    // The skilled persona: a stage may kill it in 2 % of its passes.
    auto skilled = [](int deaths, int passes) {
        std::vector<RunFigures> runs;
        // The first run carries all the passes and the others none, so the total is exact:
        // skilled(3, 100) makes three runs with 100 + 0 + 0 passes and 3 deaths, a rate of 3 %.
        for (int i = 0; i < deaths; ++i)
            runs.push_back(Played(static_cast<uint64_t>(i), 30, "left.txt:8 Thorn", i == 0 ? passes : 0));
        // With no deaths the loop adds nothing, so one capped run is needed to carry the passes.
        if (deaths == 0) runs.push_back(Played(0, -1, "left.txt:8 Thorn", passes));
        return Summary(Korvel::Tumbra::BotPersona::SkilledPlayer(), runs);
    };
    // The novice: the first 15 s may end 20 % of first runs.
    auto novice = [](int early, int of) {
        std::vector<RunFigures> runs;
        // An early run dies at 9 s, inside the first 15 s, and the rest are capped; novice(21,
        // 100) therefore gives a share of 21 %.
        for (int i = 0; i < of; ++i)
            runs.push_back(i < early ? Played(static_cast<uint64_t>(i), 9, "top.txt:12 Bridge", 1)
                                     : Played(i, -1));
        return Summary(Korvel::Tumbra::BotPersona::Novice(), runs);
    };
    // Each limit is tried from both sides: exactly 2 % and 20 % still pass, and one more death in
    // a hundred fails.
    const Case cases[] = {
        {"a skilled runner never dies", skilled(0, 100), ""},
        {"2 deaths in 100 passes", skilled(2, 100), ""},
        {"3 deaths in 100 passes", skilled(3, 100),
         "the stage left.txt:8 Thorn kills the skilled persona in 3 of its 100"},
        {"20 of 100 novices end early", novice(20, 100), ""},
        {"21 of 100 novices end early", novice(21, 100),
         "kill the novice in 21 % of runs (at most 20 %); the deadliest stage there is top.txt:12 Bridge"},
    };
    for (const Case& c : cases) {
        const std::vector<std::string> failures = GateFailures(c.summary);
        if (std::string(c.failure).empty()) {
            EXPECT_TRUE(failures.empty()) << c.what << ": " << (failures.empty() ? "" : failures.front());
        } else {
            // It must stop the test on a wrong count, since front() on an empty list is undefined.
            ASSERT_EQ(failures.size(), 1u) << c.what;
            EXPECT_NE(failures.front().find(c.failure), std::string::npos)
                << c.what << ": " << failures.front();
        }
    }
}

TEST(LabSummary, TwoContentsComparedShowTheirDifferencesWithConfidence) {
    std::vector<RunFigures> a, b;
    // By 30 s, 50 of the 100 runs of a are dead but only 10 of b, so survival is 0.5 against 0.9.
    for (int i = 0; i < 100; ++i) {
        a.push_back(Played(static_cast<uint64_t>(i), i < 50 ? 10 : -1, "right.txt:9 Thorn", 2));
        b.push_back(Played(static_cast<uint64_t>(i), i < 10 ? 10 : -1, "right.txt:9 Thorn", 2));
    }
    const auto persona = Korvel::Tumbra::BotPersona::Novice();
    const nlohmann::json same = Compare(Summary(persona, a), Summary(persona, a));
    const nlohmann::json& s = same["personas"][0]["survival30s"];
    EXPECT_DOUBLE_EQ(s["difference"].get<double>(), 0);
    EXPECT_DOUBLE_EQ(s["p"].get<double>(), 1);
    const nlohmann::json changed = Compare(Summary(persona, a), Summary(persona, b));
    const nlohmann::json& c = changed["personas"][0]["survival30s"];
    EXPECT_DOUBLE_EQ(c["a"].get<double>(), 0.5);
    EXPECT_DOUBLE_EQ(c["b"].get<double>(), 0.9);
    EXPECT_DOUBLE_EQ(c["difference"].get<double>(), 0.4);
    // A normal approximation gives a standard error of about 0.058 and so roughly 0.29 to 0.51;
    // the wider bounds leave room for another interval formula.
    EXPECT_GT(c["interval95"][0].get<double>(), 0.25);
    EXPECT_LT(c["interval95"][1].get<double>(), 0.55);
    EXPECT_LT(c["p"].get<double>(), 0.001);
    const nlohmann::json& deadliest = changed["personas"][0]["deadliestStage"]["a"];
    EXPECT_EQ(deadliest["stage"], "right.txt:9 Thorn");
    // Deaths are divided by passes, not by runs: 100 runs with 2 passes each make 200, so 50
    // deaths give 0.25 in a and 10 give 0.05 in b.
    EXPECT_DOUBLE_EQ(deadliest["inA"]["deathShare"].get<double>(), 0.25);
    EXPECT_DOUBLE_EQ(deadliest["inB"]["deathShare"].get<double>(), 0.05);
    // A content where nothing dies has no deadliest stage, however often its stages were passed.
    std::vector<RunFigures> safe;
    for (int i = 0; i < 10; ++i)
        safe.push_back(Played(static_cast<uint64_t>(i), -1, "right.txt:9 Thorn", 20));
    EXPECT_TRUE(Summary(persona, safe)["personas"][0]["deadliestStage"].is_null());
}
