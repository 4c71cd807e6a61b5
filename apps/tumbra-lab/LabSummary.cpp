/*
 * Turns the measured figures of played runs into one JSON summary, and judges or compares such
 * summaries. Summarise walks the personas in order and hands each to SummariseOne, which adds up
 * the runs in a single pass and then derives medians, shares, curves and tables from the totals.
 * GateFailures and Compare work on that JSON and not on the runs, so the key names written by
 * SummariseOne and RunJson are a contract with them. DeathsCsv goes straight from the runs to
 * text. No state is kept between calls, and the one random step starts from a fixed seed, so equal
 * input gives equal output.
 */
#include "LabSummary.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <numeric>
#include <sstream>

#include "engine/math/Random.h"

namespace tumbra_lab {

namespace {

using nlohmann::json;

// The gate's figures.
constexpr double kSkilledMostStageDeathShare = 0.02;
// Bounds both the share of early deaths and their count by stage; the key first15s and the gate's
// message spell the 15 out, so they have to change with it.
constexpr double kNoviceFirstSeconds = 15;
// The gate compares with a strict greater-than: 20 early deaths in 100 runs pass, 21 fail.
constexpr double kNoviceMostEarlyDeathShare = 0.20;
// A stage needs this many passes before its death share is ranked as the deadliest.
constexpr int kFewestPassesToRank = 5;
// The number of bins is fixed and their width follows the highest score, so histograms of two
// summaries may have different widths; binWidth is written beside them for that reason.
constexpr int kScoreBins = 20;
// More draws steady the ends of the bootstrap interval, at the price of two sorted resamples a
// draw.
constexpr int kBootstrapDraws = 2000;

// Figures in lab.json are rounded, so the file reads well and does not hang on the last bit of a sum.
double Round(double v, double unit = 1e-4) {
    // Through its decimal text, so the file shows 49.0333 and not the double nearest to 490333 x 1e-4.
    const int digits = static_cast<int>(std::lround(-std::log10(unit)));
    // A unit of 1e-4 gives 4 digits and 0.01 gives 2; lround absorbs a logarithm that is not quite
    // whole. A unit above 1 would give a negative count, which is held at 0.
    char text[64];
    std::snprintf(text, sizeof text, "%.*f", std::max(0, digits), v);
    return std::strtod(text, nullptr);
}

// Takes its values by copy because it sorts them, so the caller's order stays as it was. q must
// lie in 0..1, or the index leaves the vector.
double Quantile(std::vector<double> v, double q) {
    // An empty sample reads as 0, which looks like a real median; runsWithADeath in the summary
    // tells the two apart.
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    // The place of the quantile between sorted values: for 10, 20, 30, 40 and q = 0.5 it is 1.5,
    // so the result lies halfway between 20 and 30, at 25.
    const double at = q * static_cast<double>(v.size() - 1);
    const size_t lo = static_cast<size_t>(std::floor(at)), hi = static_cast<size_t>(std::ceil(at));
    // When the place is a whole number, lo and hi are equal and the second term is zero.
    return v[lo] + (v[hi] - v[lo]) * (at - static_cast<double>(lo));
}

// The share of runs still without a death after t seconds; a capped run survives to its cap.
double SurvivalAt(const std::vector<RunFigures>& runs, double t) {
    // A death at exactly t counts as having happened, since a survivor's first death must be later
    // than t. SummariseOne relies on this when it asks just before 15 s.
    if (runs.empty()) return 0;
    int alive = 0;
    for (const RunFigures& r : runs)
        alive += r.firstDeath < 0 || r.firstDeath > t ? 1 : 0;
    return static_cast<double>(alive) / static_cast<double>(runs.size());
}

// The share of runs still without a death when each round begins, up to the last round any run
// reached. Capped runs stop at different rounds, so the share is counted among the runs still in play
// at each round and chained (Kaplan-Meier): a run that reached its cap is no death.
std::vector<double> SurvivalByRound(const std::vector<RunFigures>& runs, int lastRound) {
    // Entry r is the share at the beginning of round r, so the curve has lastRound + 1 entries and
    // deaths in lastRound itself do not lower it.
    std::vector<double> curve{1.0};
    double alive = 1;
    for (int r = 0; r < lastRound; ++r) {
        int inPlay = 0, died = 0;
        for (const RunFigures& run : runs) {
            // The round in which a run leaves the count: that of its first death, or its last
            // round if it had none. Rounds played on a continue after the first death do not
            // count.
            const int last = run.firstDeath < 0 ? run.rounds : run.firstDeathRound;
            if (last < r) continue;
            // A run that died here is also counted in play below, as it belongs in the divisor
            // too.
            if (run.firstDeath >= 0 && run.firstDeathRound == r)
                ++died;
            else if (last == r && run.firstDeath < 0)
                continue; // its cap came during this round: neither a death nor a pass
            ++inPlay;
        }
        // With four runs in a round, one dying, one capped and two going on, inPlay is 3 and died
        // is 1, so the curve is multiplied by 2/3. With nobody in play it stays level instead of
        // dividing by zero.
        if (inPlay > 0) alive *= 1 - static_cast<double>(died) / inPlay;
        curve.push_back(alive);
    }
    return curve;
}

// The per-round times and the stage passes are left out here; they reach the summary as totals and
// medians in SummariseOne.
json RunJson(const RunFigures& r) {
    json deaths = json::array();
    for (const Death& d : r.deaths)
        deaths.push_back({{"seconds", Round(d.seconds)},
                          {"round", d.round},
                          {"stage", d.stage},
                          {"row", d.row},
                          {"hazard", d.hazard},
                          {"item", d.item},
                          {"aiAlive", d.aiAlive},
                          {"speedStep", d.speedStep},
                          {"score", d.score}});
    // Copied by hand rather than passed as a map, so that each value goes through Round.
    json itemSeconds = json::object();
    for (const auto& [k, v] : r.itemSeconds)
        itemSeconds[k] = Round(v);
    // A default json() is null, so a run without a death shows null and not the -1 that marks it
    // in memory.
    return {{"seed", r.seed},
            {"capped", r.capped},
            {"seconds", Round(r.seconds)},
            {"firstDeathSeconds", r.firstDeath < 0 ? json() : json(Round(r.firstDeath))},
            {"firstDeathRound", r.firstDeath < 0 ? json() : json(r.firstDeathRound)},
            {"score", r.score},
            {"rounds", r.rounds},
            {"coinsShown", r.coinsShown},
            {"coinsTaken", r.coinsTaken},
            {"items", r.items},
            {"itemSeconds", itemSeconds},
            {"aiMaxAlive", r.aiMaxAlive},
            {"speedStep", r.speedStep},
            {"jumpTaps", r.jumpTaps},
            {"missedTaps", r.missedTaps},
            {"deaths", deaths}};
}

// Compare pairs personas by equality of this whole object, so a field added here also becomes part
// of that match, and differences that Round removes do not separate two personas.
json PersonaParams(const Korvel::Tumbra::BotPersona& p) {
    return {{"name", p.name},
            {"reactionMean", Round(p.reactionMean)},
            {"reactionSpread", Round(p.reactionSpread)},
            {"missRate", Round(p.missRate)},
            {"continues", p.continues}};
}

json SummariseOne(const LabSettings& settings, const PersonaRuns& pr) {
    const std::vector<RunFigures>& runs = pr.runs;
    json out;
    out["persona"] = PersonaParams(pr.persona);
    out["runs"] = runs.size();
    std::vector<double> firstDeaths, firstRounds, scores, steps;
    int capped = 0, coinsShown = 0, coinsTaken = 0, maxRound = 0, aiMax = 0, jumps = 0, missed = 0;
    double aiAtDeath = 0, played = 0;
    int deathCount = 0;
    std::map<std::string, int> itemsTaken, deathsUnderItem;
    std::map<std::string, double> itemSeconds;
    std::map<std::string, int> passes;
    std::map<std::string, std::map<std::string, int>> stageHazard;
    std::map<std::string, int> hazards;
    std::map<std::string, int> earlyDeathStages;
    for (const RunFigures& r : runs) {
        capped += r.capped ? 1 : 0;
        // The medians of time and round are taken over the runs that died, not over all runs; the
        // survival shares cover all of them.
        if (r.firstDeath >= 0) {
            firstDeaths.push_back(r.firstDeath);
            firstRounds.push_back(r.firstDeathRound);
        }
        scores.push_back(r.score);
        steps.push_back(r.speedStep);
        coinsShown += r.coinsShown;
        coinsTaken += r.coinsTaken;
        maxRound = std::max(maxRound, r.rounds);
        aiMax = std::max(aiMax, r.aiMaxAlive);
        jumps += r.jumpTaps;
        missed += r.missedTaps;
        played += r.seconds;
        // Time under no item is what remains of the run: 60 s with 10 s of one item and 5 s of
        // another leaves 45 s for None. Items in effect together could add up to more than the
        // run, hence the floor of zero below.
        double underItems = 0;
        for (const auto& [k, v] : r.items)
            itemsTaken[k] += v;
        for (const auto& [k, v] : r.itemSeconds) {
            itemSeconds[k] += v;
            underItems += v;
        }
        itemSeconds["None"] += std::max(0.0, r.seconds - underItems);
        for (const auto& [k, v] : r.stagePasses)
            passes[k] += v;
        for (const Death& d : r.deaths) {
            ++deathCount;
            aiAtDeath += d.aiAlive;
            ++deathsUnderItem[d.item];
            ++stageHazard[d.stage][d.hazard];
            ++hazards[d.hazard];
        }
        // Takes the front of the list as the first death, so the deaths must be in order of time.
        // At most one is counted a run, which makes these counts numbers of runs.
        if (r.firstDeath >= 0 && r.firstDeath < kNoviceFirstSeconds && !r.deaths.empty())
            ++earlyDeathStages[r.deaths.front().stage];
    }
    // At least 1, so the mean of no runs is 0 and not 0/0.
    const double n = std::max<double>(1, static_cast<double>(runs.size()));
    out["capped"] = capped;
    out["firstDeath"] = {{"runsWithADeath", firstDeaths.size()},
                         {"medianSeconds", Round(Quantile(firstDeaths, 0.5))},
                         {"medianRound", Round(Quantile(firstRounds, 0.5))},
                         {"survival15s", Round(SurvivalAt(runs, 15))},
                         {"survival30s", Round(SurvivalAt(runs, 30))},
                         {"survival60s", Round(SurvivalAt(runs, 60))}};
    // The first 15 s of a first run: how many runs it ends, and where.
    json early = json::object();
    for (const auto& [stage, count] : earlyDeathStages)
        early[stage] = count;
    // Asking a hair before 15 s leaves out a death at exactly 15 s, as the strict comparison for
    // earlyDeathStages does, so the share and the stage counts agree.
    out["first15s"] = {{"deathShare", Round(1 - SurvivalAt(runs, kNoviceFirstSeconds - 1e-9))},
                       {"deathsByStage", early}};
    const double top = scores.empty() ? 0 : *std::max_element(scores.begin(), scores.end());
    // The + 1 keeps the top score inside the last bin: a top of 399 gives width 20, and a top of
    // 400 gives 401 / 20 rounded up, 21, which puts 400 in bin 19.
    const double binWidth = std::max(1.0, std::ceil((top + 1) / kScoreBins));
    std::vector<int> bins(kScoreBins, 0);
    // The index is made by a cast to an unsigned type, so scores must not be negative.
    for (double s : scores)
        ++bins[std::min<size_t>(kScoreBins - 1, static_cast<size_t>(s / binWidth))];
    out["score"] = {{"median", Round(Quantile(scores, 0.5))},
                    {"p10", Round(Quantile(scores, 0.1))},
                    {"p90", Round(Quantile(scores, 0.9))},
                    {"max", top},
                    {"mean", Round(std::accumulate(scores.begin(), scores.end(), 0.0) / n)},
                    {"binWidth", binWidth},
                    {"histogram", bins}};
    out["coins"] = {{"shown", coinsShown},
                    {"taken", coinsTaken},
                    {"takenShare", coinsShown ? Round(static_cast<double>(coinsTaken) / coinsShown) : 0.0}};
    // An item's effect on survival: deaths a minute of game time while it was in effect, beside the
    // same figure with no item in effect.
    json items = json::object();
    // The kinds are spelled out, so a new kind of item is summed above but stays out of the
    // summary until it is named here.
    for (const char* kind : {"None", "Gigantism", "Bridge", "FeverTime"}) {
        const double secs = itemSeconds.count(kind) ? itemSeconds[kind] : 0;
        const int d = deathsUnderItem.count(kind) ? deathsUnderItem[kind] : 0;
        // Three deaths in 90 s in effect make 2 a minute. An item that was never in effect gets
        // null, as no rate can be given.
        items[kind] = {{"taken", itemsTaken.count(kind) ? itemsTaken[kind] : 0},
                       {"secondsInEffect", Round(secs, 0.01)},
                       {"deaths", d},
                       {"deathsPerMinute", secs > 0 ? json(Round(d * 60 / secs)) : json()}};
    }
    out["items"] = items;
    json stages = json::object();
    std::string deadliest;
    double deadliestShare = -1;
    for (const auto& [stage, count] : passes) {
        int d = 0;
        json byHazard = json::object();
        if (auto it = stageHazard.find(stage); it != stageHazard.end())
            for (const auto& [hazard, c] : it->second) {
                byHazard[hazard] = c;
                d += c;
            }
        const double share = count ? static_cast<double>(d) / count : 0;
        stages[stage] = {
            {"passes", count}, {"deaths", d}, {"deathShare", Round(share)}, {"byHazard", byHazard}};
        // The strict comparison leaves a tie with the stage whose name sorts first, since passes
        // is an ordered map.
        if (count >= kFewestPassesToRank && d > 0 && share > deadliestShare) {
            deadliestShare = share;
            deadliest = stage;
        }
    }
    // Deaths on a stage the runner was never counted onto (before the first row was touched).
    for (const auto& [stage, byHazard] : stageHazard)
        if (!stages.contains(stage)) {
            // With no passes there is nothing to divide by, so the share is null and the stage
            // cannot be ranked deadliest; GateFailures still fails such a stage for the skilled
            // persona.
            int d = 0;
            for (const auto& [h, c] : byHazard)
                d += c;
            stages[stage] = {{"passes", 0}, {"deaths", d}, {"deathShare", nullptr}, {"byHazard", byHazard}};
        }
    out["stages"] = stages;
    // Null when no stage has both a death and enough passes; Compare tests for that before reading
    // the stage.
    out["deadliestStage"] =
        deadliest.empty() ? json() : json({{"stage", deadliest}, {"deathShare", Round(deadliestShare)}});
    out["deathsByHazard"] = hazards;
    out["deaths"] = deathCount;
    out["aiAliveAtDeathMean"] = deathCount ? Round(aiAtDeath / deathCount) : 0.0;
    out["aiMaxAlive"] = aiMax;
    out["speedStep"] = {{"median", Round(Quantile(steps, 0.5))},
                        {"max", steps.empty() ? 0 : *std::max_element(steps.begin(), steps.end())}};
    out["taps"] = {{"jumps", jumps}, {"missed", missed}};
    out["secondsPlayed"] = Round(played, 0.01);
    // Survival against time, a point a second up to the cap (at most ten minutes of points).
    json byTime = json::array();
    // A fraction of a second is cut off, and both ends get a point: a cap of 90 s gives 91 points,
    // 0 to 90.
    const int lastSecond = static_cast<int>(std::min(settings.capSeconds, 600.0));
    for (int t = 0; t <= lastSecond; ++t)
        byTime.push_back(Round(SurvivalAt(runs, t)));
    out["survivalBySecond"] = byTime;
    json byRound = json::array();
    for (double share : SurvivalByRound(runs, maxRound))
        byRound.push_back(Round(share));
    out["survivalByRound"] = byRound;
    // When each round began (median over the runs that reached it), and the speed step it ran at.
    json rounds = json::array();
    // Rounds count from 1 and the vectors from 0. Rounds reached after a continue are included
    // here, unlike in the survival curve.
    for (int r = 1; r <= maxRound; ++r) {
        std::vector<double> at;
        int step = 0;
        for (const RunFigures& run : runs)
            if (static_cast<int>(run.roundAt.size()) >= r) {
                at.push_back(run.roundAt[static_cast<size_t>(r - 1)]);
                // Reads roundStep at an index checked against roundAt alone, so the two vectors
                // must grow together. Where runs differ, the highest step is shown.
                step = std::max(step, run.roundStep[static_cast<size_t>(r - 1)]);
            }
        rounds.push_back({{"round", r},
                          {"runs", at.size()},
                          {"speedStep", step},
                          {"medianSeconds", Round(Quantile(at, 0.5), 0.01)}});
    }
    out["rounds"] = rounds;
    json list = json::array();
    for (const RunFigures& r : runs)
        list.push_back(RunJson(r));
    // Compare needs these entries as well: it draws its bootstrap samples from the scores in them.
    out["runList"] = list;
    return out;
}

// The share's two-sided 95 % interval (Wilson), which stays inside 0..1 for small counts.
std::pair<double, double> Wilson(double share, double n) {
    // Without a sample nothing is known, so the interval is the whole range.
    if (n <= 0) return {0, 1};
    constexpr double z = 1.959964;
    // The centre is pulled from the share towards one half, more so for small n. No deaths in 100
    // passes give about 0 to 0.037, where the plain formula would give an interval of zero width.
    const double centre = (share + z * z / (2 * n)) / (1 + z * z / n);
    const double half = z * std::sqrt(share * (1 - share) / n + z * z / (4 * n * n)) / (1 + z * z / n);
    return {std::max(0.0, centre - half), std::min(1.0, centre + half)};
}

// Two shares of two samples: the difference b - a, its 95 % interval, and the two-sided p-value.
json ShareDifference(double a, double na, double b, double nb) {
    const double diff = b - a;
    // The interval uses each sample's own spread, while the p-value below uses the pooled share,
    // because it supposes that both samples have the same one. For 0.5 against 0.6 with 100 runs
    // each, se is 0.07, the interval is about -0.037 to 0.237, and p is about 0.155.
    const double se = std::sqrt(a * (1 - a) / std::max(1.0, na) + b * (1 - b) / std::max(1.0, nb));
    const double pooled = (a * na + b * nb) / std::max(1.0, na + nb);
    const double sePooled =
        std::sqrt(pooled * (1 - pooled) * (1 / std::max(1.0, na) + 1 / std::max(1.0, nb)));
    // The pooled error is zero when both shares are 0 or both are 1; they are then equal, and p is
    // 1 without a division by zero.
    const double p =
        sePooled > 0 ? std::erfc(std::fabs(diff) / sePooled / std::sqrt(2.0)) : (diff == 0 ? 1.0 : 0.0);
    return {{"a", Round(a)},
            {"b", Round(b)},
            {"difference", Round(diff)},
            {"interval95", {Round(diff - 1.959964 * se), Round(diff + 1.959964 * se)}},
            {"p", Round(p)}};
}

std::vector<double> Scores(const json& persona) {
    std::vector<double> v;
    for (const json& run : persona["runList"])
        v.push_back(run["score"].get<double>());
    return v;
}

// The difference of the medians, b - a, with a 95 % bootstrap interval drawn from a fixed seed.
json MedianDifference(const std::vector<double>& a, const std::vector<double>& b) {
    const double diff = Quantile(b, 0.5) - Quantile(a, 0.5);
    std::vector<double> draws;
    if (!a.empty() && !b.empty()) {
        // A single stream feeds both resamples, so the order of the draws matters: swapping the
        // two loops below would change the interval for the same input.
        engine::RandomStream random(20270103);
        std::vector<double> ra(a.size()), rb(b.size());
        for (int i = 0; i < kBootstrapDraws; ++i) {
            // Each resample is as large as its sample and may take a score more than once, which
            // is what makes the medians vary between draws.
            for (double& x : ra)
                x = a[static_cast<size_t>(random.Range(0, static_cast<int>(a.size())))];
            for (double& x : rb)
                x = b[static_cast<size_t>(random.Range(0, static_cast<int>(b.size())))];
            draws.push_back(Quantile(rb, 0.5) - Quantile(ra, 0.5));
        }
    }
    // The interval runs between the 2.5 % and 97.5 % points of the sorted draws, near places 50
    // and 1949 of 2000. If either sample is empty there are no draws, and both ends read 0.
    return {{"a", Round(Quantile(a, 0.5))},
            {"b", Round(Quantile(b, 0.5))},
            {"difference", Round(diff)},
            {"interval95", {Round(Quantile(draws, 0.025)), Round(Quantile(draws, 0.975))}}};
}

json StageRate(const json& persona, const std::string& stage) {
    const json& stages = persona["stages"];
    // A stage of one content may be absent from the other, as its name holds a file and a line.
    // The answer then has a null share and no interval95, so a reader must check before using
    // either.
    if (!stages.contains(stage)) return {{"passes", 0}, {"deaths", 0}, {"deathShare", nullptr}};
    const json& s = stages[stage];
    const double passes = s["passes"].get<double>();
    const double share = passes > 0 ? s["deaths"].get<double>() / passes : 0;
    // Works from the raw counts rather than the stored deathShare, which is already rounded.
    const auto [lo, hi] = Wilson(share, passes);
    return {{"passes", s["passes"]},
            {"deaths", s["deaths"]},
            {"deathShare", Round(share)},
            {"interval95", {Round(lo), Round(hi)}}};
}

} // namespace

nlohmann::json Summarise(const LabSettings& settings, const std::vector<PersonaRuns>& all) {
    json out;
    // Compare copies this block into its result unchanged, to say which settings each side was
    // played with.
    out["lab"] = {{"runsPerPersona", settings.runs},
                  {"capSeconds", Round(settings.capSeconds)},
                  {"firstSeed", settings.firstSeed},
                  {"firstRun", "a new player's: the tutorial first, no back end"}};
    json personas = json::array();
    for (const PersonaRuns& pr : all)
        personas.push_back(SummariseOne(settings, pr));
    out["personas"] = personas;
    return out;
}

std::string DeathsCsv(const std::vector<PersonaRuns>& all) {
    std::ostringstream csv;
    // The names must stay in the order of the fields written below. A run without a death adds no
    // row.
    csv << "persona,seed,seconds,round,stage,row,hazard,item,ai_alive,speed_step,score\n";
    for (const PersonaRuns& pr : all)
        for (const RunFigures& r : pr.runs)
            for (const Death& d : r.deaths)
                csv << pr.persona.name << ',' << r.seed << ',' << Round(d.seconds) << ',' << d.round << ",\""
                    << d.stage << "\"," << d.row << ',' << d.hazard << ',' << d.item << ',' << d.aiAlive
                    << ',' << d.speedStep << ',' << d.score << '\n';
    return csv.str();
}

// The rule is picked by the persona's name; a persona called neither skilled nor novice is not
// judged and adds no failure.
std::vector<std::string> GateFailures(const nlohmann::json& summary) {
    std::vector<std::string> failures;
    for (const json& p : summary["personas"]) {
        const std::string name = p["persona"]["name"];
        if (name == "skilled") {
            for (const auto& [stage, s] : p["stages"].items()) {
                const int passes = s["passes"], deaths = s["deaths"];
                // With 240 passes the limit is 4.8, so 4 deaths pass and 5 fail; below 50 passes a
                // single death is enough to fail.
                if (deaths > 0 && (passes == 0 || deaths > kSkilledMostStageDeathShare * passes))
                    failures.push_back("the stage " + stage + " kills the skilled persona in " +
                                       std::to_string(deaths) + " of its " + std::to_string(passes) +
                                       " passes (at most 2 %)");
            }
        } else if (name == "novice") {
            const double share = p["first15s"]["deathShare"];
            if (share > kNoviceMostEarlyDeathShare) {
                std::string worst;
                int most = 0;
                // The names come in sorted order and the comparison is strict, so of two stages
                // with equal counts the first by name is reported.
                for (const auto& [stage, count] : p["first15s"]["deathsByStage"].items())
                    if (count.get<int>() > most) {
                        most = count;
                        worst = stage;
                    }
                std::ostringstream line;
                // Rounds to one decimal of a percent: 0.2167 becomes 217 and is shown as 21.7.
                line << "the first 15 s of a first run kill the novice in " << std::round(share * 1000) / 10
                     << " % of runs (at most 20 %); the deadliest stage there is " << worst << " (" << most
                     << " runs)";
                failures.push_back(line.str());
            }
        }
    }
    return failures;
}

// Differences are b minus a, so a positive one means the second summary has the higher figure.
nlohmann::json Compare(const nlohmann::json& a, const nlohmann::json& b) {
    json out = json::array();
    for (const json& pa : a["personas"])
        for (const json& pb : b["personas"]) {
            // The whole parameter object must match, not just the name, so differently tuned
            // personas are not set against each other. One without a partner is left out of the
            // result.
            if (pa["persona"] != pb["persona"]) continue;
            const double na = pa["runs"], nb = pb["runs"];
            json c;
            c["persona"] = pa["persona"]["name"];
            c["survival30s"] =
                ShareDifference(pa["firstDeath"]["survival30s"], na, pb["firstDeath"]["survival30s"], nb);
            c["medianScore"] = MedianDifference(Scores(pa), Scores(pb));
            json deadliest = json::object();
            // Each side names its own deadliest stage, and that stage is then rated on both
            // contents, which shows whether it is as deadly on the other.
            for (const auto& [side, p] : {std::pair{"a", &pa}, std::pair{"b", &pb}}) {
                const json& d = (*p)["deadliestStage"];
                if (d.is_null()) {
                    deadliest[side] = nullptr;
                    continue;
                }
                const std::string stage = d["stage"];
                deadliest[side] = {
                    {"stage", stage}, {"inA", StageRate(pa, stage)}, {"inB", StageRate(pb, stage)}};
            }
            c["deadliestStage"] = deadliest;
            out.push_back(c);
        }
    return {{"a", a["lab"]}, {"b", b["lab"]}, {"personas", out}};
}

} // namespace tumbra_lab
