/*
 * Checks a loaded course against the game's own figures and returns one message per problem, so an
 * empty list means that no check failed. ValidateCourse turns gravity, impulse and speeds into
 * jump figures and builds two Fairness judges from them, one for the normal runner and one for the
 * enlarged one. Both pass through CheckGround to CheckStage, which picks one for CheckFairness.
 * The checks share a Report and carry on after a problem, so one run shows many at once; a stage
 * with an unknown character is left early, because the later checks read its rows as known kinds.
 */
#include "course/CourseValidator.h"

#include <algorithm>
#include <cmath>
#include <sstream>

#include "core/GameConfigData.h"
#include "core/PlayerConfigData.h"
#include "course/HazardTable.h"
#include "course/MapManager.h"
#include "util/Helper.h"

namespace Korvel::Tumbra {

// Hands on MapManager's own list, so the checks follow a change made there.
const std::vector<MapType>& GigantismMapTypes() {
    return MapManager::GigantismMapTypes();
}
const std::vector<MapType>& BridgeMapTypes() {
    return MapManager::BridgeMapTypes();
}

// Works out a free flight that ends at the height it began. Impulse 10, mass 1, gravity 20 and
// speed 4 give a start speed of 10, an air time of 1, an apex of 2.5 and a length of 4. Without
// gravity or a positive start speed the flight figures stay as JumpFigures sets them.
JumpFigures ComputeJump(const CourseSettings& settings, const GameConfigData& game,
                        const PlayerConfigData& player) {
    JumpFigures f;
    // Only the strength of gravity matters here, so either sign may be configured.
    const float g = std::fabs(game.Gravity());
    const float v0 = settings.runnerMass > 0 ? player.JumpForce() / settings.runnerMass : 0;
    // In the air a runner moves along the course at the default speed, whatever its running speed.
    const float airSpeed = player.DefaultMoveSpeed();
    if (g > 0 && v0 > 0) {
        f.airTime = 2 * v0 / g;
        f.apex = v0 * v0 / (2 * g);
        f.length = airSpeed * f.airTime;
        // The distance flown until the runner is as high as a thorn, from the earlier root of v0 *
        // t - g * t * t / 2 = thornHeight. In the example above a thorn of 0.9 gives a disc of 64
        // and a clearing of 4 * (10 - 8) / 20 = 0.4. A negative disc means the jump never gets
        // that high; the full length then makes JumpLength negative, so no thorn span can be
        // cleared.
        const float disc = v0 * v0 - 2 * g * settings.thornHeight;
        f.thornClearing = disc >= 0 ? airSpeed * (v0 - std::sqrt(disc)) / g : f.length;
    }
    // The fastest runner has the least time to react, so the room and window checks are made for
    // the highest speed the configuration allows.
    f.topSpeed = std::max({player.DefaultMoveSpeed(), game.MovingWalkerSpeed(), 0.0f});
    for (const auto& level : game.GameLevelDataArray())
        f.topSpeed = std::max(f.topSpeed, level.playerSpeed);
    return f;
}

namespace {

std::string Num(float v) {
    std::ostringstream out;
    // Three significant digits, not decimals: 12.345 prints as 12.3.
    out.precision(3);
    out << v;
    return out.str();
}

class Report {
public:
    explicit Report(std::vector<std::string>& errors) : errors_(errors) {}
    void Ground(const GroundLayout& g, const std::string& rule, const std::string& detail, int line = 0) {
        errors_.push_back(g.file + (line ? ":" + std::to_string(line) : "") + ": ground " +
                          Helper::EnumToString(g.groundType) + ": " + rule + ": " + detail);
    }
    // The index counts from 0, the message from 1.
    void Stage(const GroundLayout& g, size_t index, const StageLayout& s, const std::string& rule,
               const std::string& detail) {
        errors_.push_back(g.file + ":" + std::to_string(s.line) + ": ground " +
                          Helper::EnumToString(g.groundType) + ", stage " + std::to_string(index + 1) + " (" +
                          Helper::EnumToString(s.mapType) + "): " + rule + ": " + detail);
    }
    void Course(const std::string& file, const std::string& rule, const std::string& detail) {
        errors_.push_back(file + ": " + rule + ": " + detail);
    }

private:
    // The caller's list, which must outlive the report.
    std::vector<std::string>& errors_;
};

// An empty list of types gives false, so CheckGround reports it like a missing stage.
bool HasType(const GroundLayout& g, const std::vector<MapType>& types) {
    return std::any_of(g.stages.begin(), g.stages.end(), [&](const StageLayout& s) {
        return std::find(types.begin(), types.end(), s.mapType) != types.end();
    });
}

// A stretch of hazard rows, in world units along the ground from the stage's start.
struct Span {
    // The end is the far edge of the last hazard row: rows 3 and 4 with cells of 0.5 span 1.5 to
    // 2.5.
    float start = 0, end = 0;
    bool thorns = false;
};

// Judges jumps for one runner length. Takeoff points are places of the runner's front, and its
// body trails behind by len_, which is why Window takes the length off: the tail has to pass the
// hazard too. A jump of 4 over a flat span of 1 leaves a runner of 0.5 a window of 2.5.
class Fairness {
public:
    Fairness(const CourseSettings& s, const JumpFigures& jump, float runnerLength)
        : s_(s), jump_(jump), len_(runnerLength) {}

    // Shortest and longest clear stretch the runner can jump from.
    float JumpLength(const Span& span) const {
        // Over thorns only the part of the flight above their height counts, so the clearing
        // distance is lost once on the way up and once on the way down: 4 - 2 * 0.4 = 3.2.
        return jump_.length - (span.thorns ? 2 * jump_.thornClearing : 0);
    }
    // Length of the stretch of takeoff points from which a jump clears the span.
    float Window(const Span& span) const { return JumpLength(span) - (span.end - span.start) - len_; }
    // minTakeoffWindow is a time, and the speed turns it into units: at 6 units per second, 0.1
    // seconds ask for a window of 0.6. An exact match passes.
    bool Clears(const Span& span) const { return Window(span) >= jump_.topSpeed * s_.minTakeoffWindow; }
    // Where the front of a runner that took off in the middle of its window lands.
    float MiddleLanding(const Span& span) const {
        float mid = (span.start + span.end + len_ - JumpLength(span)) / 2;
        return mid + jump_.length;
    }
    float ReactionRoom() const { return jump_.topSpeed * s_.reactionTime; }
    float Len() const { return len_; }

private:
    // Settings and jump figures are held by reference, so both must outlive the judge.
    const CourseSettings& s_;
    const JumpFigures& jump_;
    float len_;
};

// Joins neighbouring hazard rows into spans, in order along the stage. With cells of 0.5, hazards
// at rows 2, 3 and 6 give the spans 1 to 2 and 3 to 3.5.
std::vector<Span> HazardSpans(const std::string& rows, float cell) {
    std::vector<Span> spans;
    for (size_t i = 0; i < rows.size(); ++i) {
        const HazardRow& kind = HazardRowOf(rows[i]);
        if (!kind.hazard) continue;
        float start = static_cast<float>(i) * cell;
        // The two edges are computed differently and may differ by a rounding error, so they are
        // compared with a tolerance.
        if (!spans.empty() && std::fabs(spans.back().end - start) < 1e-4f)
            spans.back().end = start + cell;
        else
            spans.push_back({start, start + cell, false});
        // One raised row makes the whole span count as thorns, since a single flight has to pass
        // over all of it.
        spans.back().thorns = spans.back().thorns || kind.raised;
    }
    return spans;
}

void CheckFairness(const GroundLayout& g, size_t index, const StageLayout& stage, const CourseSettings& s,
                   const Fairness& fair, Report& report) {
    const float cell = s.cellSize;
    std::vector<Span> spans = HazardSpans(stage.rows, cell);
    // Hazards too close together to land between must be cleared by one jump.
    std::vector<Span> jumps;
    for (const Span& span : spans) {
        // Too little room after the last landing: try one jump over both hazards. If that works,
        // the merged span replaces the last one, and the next hazard is measured from it. If not,
        // the problem is reported and the hazard stays a jump of its own.
        if (!jumps.empty() && span.start - fair.MiddleLanding(jumps.back()) < fair.ReactionRoom()) {
            Span merged{jumps.back().start, span.end, jumps.back().thorns || span.thorns};
            if (fair.Clears(merged)) {
                jumps.back() = merged;
                continue;
            }
            report.Stage(g, index, stage, "landing room",
                         "the hazard at row " + std::to_string(static_cast<int>(span.start / cell + 0.5f)) +
                             " leaves " + Num(span.start - fair.MiddleLanding(jumps.back())) +
                             " units after a landing; a runner at " +
                             Num(fair.ReactionRoom() / s.reactionTime) + " u/s needs " +
                             Num(fair.ReactionRoom()));
        }
        jumps.push_back(span);
    }
    // Adding 0.5 before the cast rounds to the nearest row, as the division may fall just short of
    // a whole number. The end lies past the last row, hence the minus 1: a span of 1.5 to 2.5 with
    // cells of 0.5 is rows 3 to 4.
    for (const Span& span : jumps)
        if (!fair.Clears(span))
            report.Stage(g, index, stage, "clear jump",
                         "the hazard from row " + std::to_string(static_cast<int>(span.start / cell + 0.5f)) +
                             " to row " + std::to_string(static_cast<int>(span.end / cell + 0.5f) - 1) +
                             " leaves a takeoff window of " + Num(fair.Window(span)) + " units; " +
                             Num(fair.ReactionRoom() / s.reactionTime * s.minTakeoffWindow) + " are needed");
    // A runner arrives on a stage from a corner or a flight and needs room before the first hazard.
    if (!spans.empty() && spans.front().start < fair.ReactionRoom() + fair.Len())
        report.Stage(g, index, stage, "landing room",
                     "the first hazard starts " + Num(spans.front().start) + " units into the stage; " +
                         Num(fair.ReactionRoom() + fair.Len()) + " are needed after a turn");
    // The test for an empty stage must come first, because back() needs at least one character.
    if (!stage.rows.empty() && IsHazard(static_cast<RowKind>(stage.rows.back())))
        report.Stage(g, index, stage, "stage end", "the last row must carry the runner round the corner");
    // Before the tutorial is done a runner cannot jump: the first map has no hazard, and a tutorial
    // stage none before its trigger.
    size_t trigger = stage.rows.find(static_cast<char>(RowKind::Tutorial));
    // Hazards may begin only from this distance on: the stage's full length on a first map, the
    // trigger's place on a tutorial stage, and 0 elsewhere, which no span can fall below.
    const float jumpsFrom = stage.mapType == MapType::FirstMap ? static_cast<float>(stage.rows.size()) * cell
                            : stage.mapType == MapType::Tutorial && trigger != std::string::npos
                                ? static_cast<float>(trigger) * cell
                                : 0;
    // Spans are in stage order, so testing the first one is enough.
    if (!spans.empty() && spans.front().start < jumpsFrom)
        report.Stage(g, index, stage, "tutorial jump", "a hazard the runner meets before it may jump");
    // The tutorial jump is made where the trigger stops the game.
    if (trigger != std::string::npos) {
        float front = static_cast<float>(trigger) * cell;
        // Walks the merged jumps, not the raw spans, because hazards that were joined must be
        // cleared by this one flight. With the trigger at 2, a jump of 4 and a runner of 0.5, the
        // tail comes down at 5.5, so a flat hazard from 3 to 5 is cleared.
        for (const Span& span : jumps) {
            if (span.start < front) continue;
            if (front > span.start || front - fair.Len() + fair.JumpLength(span) < span.end)
                report.Stage(g, index, stage, "tutorial jump",
                             "a jump from the tutorial trigger at row " + std::to_string(trigger) +
                                 " does not clear the hazard after it");
            // Later hazards are met after the landing and do not depend on the trigger.
            break;
        }
    }
}

void CheckStage(const CourseLayout& course, const GroundLayout& g, size_t index, const StageLayout& stage,
                const Fairness& fair, const Fairness& giantFair, Report& report) {
    const CourseSettings& s = course.settings;
    // A wrong count is reported, but the checks below still run on the rows there are.
    if (static_cast<int>(stage.rows.size()) != s.rows)
        report.Stage(g, index, stage, "row count",
                     std::to_string(stage.rows.size()) + " rows where the course has " +
                         std::to_string(s.rows));
    bool charactersOk = true;
    for (size_t i = 0; i < stage.rows.size(); ++i)
        if (!IsRowKind(stage.rows[i])) {
            report.Stage(g, index, stage, "unknown character",
                         std::string("'") + stage.rows[i] + "' at row " + std::to_string(i));
            charactersOk = false;
        }
    if (!charactersOk) return;
    auto count = [&](RowKind k) {
        return std::count(stage.rows.begin(), stage.rows.end(), static_cast<char>(k));
    };
    const auto pads = static_cast<size_t>(count(RowKind::Pad));
    if (stage.landings.size() < pads)
        report.Stage(g, index, stage, "landing point",
                     std::to_string(pads) + " pads but " + std::to_string(stage.landings.size()) +
                         " landing points");
    else if (stage.landings.size() > pads)
        report.Stage(g, index, stage, "landing point", "a landing point without a pad");
    for (const PadLanding& landing : stage.landings) {
        // The row of such a landing is not checked, because its limit would come from the wrong
        // ground.
        if (landing.ground != OppositeGround(g.groundType)) {
            report.Stage(g, index, stage, "opposite ground",
                         "a pad lands on the " + Helper::EnumToString(landing.ground) + " ground, not the " +
                             Helper::EnumToString(OppositeGround(g.groundType)) + " one");
            continue;
        }
        // The opposite ground can be absent from a broken layout, which ValidateCourse reports;
        // the course's row count then serves as the limit.
        const GroundLayout* target = course.FindGround(landing.ground);
        int limit = target ? target->nextRow : s.rows;
        if (landing.row < 0 || landing.row >= limit)
            report.Stage(g, index, stage, "landing point",
                         "row " + std::to_string(landing.row) +
                             " is not on the landing ground before its trigger (rows 0 to " +
                             std::to_string(limit - 1) + ")");
    }
    if (count(RowKind::Tutorial) > 1)
        report.Stage(g, index, stage, "overlapping devices", "two tutorial triggers");
    // A trigger off the ground is reported once by CheckGround. Here the range test keeps the
    // index within this stage's rows.
    if (g.nextRow >= 0 && g.nextRow < static_cast<int>(stage.rows.size())) {
        const char kind = stage.rows[static_cast<size_t>(g.nextRow)];
        if (!HazardRowOf(kind).triggerMayStand)
            report.Stage(g, index, stage, "overlapping devices",
                         "the next-ground trigger at row " + std::to_string(g.nextRow) + " stands on a '" +
                             std::string(1, kind) + "' row");
    }
    // An enlarged runner needs more room, as its longer body shrinks every takeoff window. Stages
    // it can meet are therefore judged by its length alone.
    const auto& giant = GigantismMapTypes();
    bool giantCanMeet = std::find(giant.begin(), giant.end(), stage.mapType) != giant.end();
    CheckFairness(g, index, stage, s, giantCanMeet ? giantFair : fair, report);
}

void CheckGround(const CourseLayout& course, const GroundLayout& g, const Fairness& fair,
                 const Fairness& giantFair, Report& report) {
    if (g.nextRow < 0 || g.nextRow >= course.settings.rows)
        report.Ground(g, "next-ground trigger", "row " + std::to_string(g.nextRow) + " is off the ground");
    struct Need {
        const char* rule;
        std::vector<MapType> types;
    };
    // Each ground must hold at least one stage from every entry.
    const std::vector<Need> needs = {
        {"tutorial stage", {MapType::Tutorial}},
        {"one-line stage", {MapType::OneLine}},
        {"selection list for Gigantism", GigantismMapTypes()},
        {"selection list for Bridge", BridgeMapTypes()},
    };
    for (const Need& need : needs)
        if (!HasType(g, need.types)) report.Ground(g, need.rule, "no stage of the listed types");
    if (g.directionType == DirectionType::Right && !HasType(g, {MapType::FirstMap}))
        report.Ground(g, "first map", "the ground of the first run has no FirstMap stage");
    // The flags are gathered over all sets while the coins' rows are checked, so the order of the
    // sets does not matter.
    bool custom = false, fever = false;
    for (const CoinSetLayout& set : g.coinSets) {
        custom = custom || set.coinType == CoinType::Custom;
        fever = fever || set.coinType == CoinType::Fever;
        for (const CoinLayout& coin : set.coins)
            if (coin.row < 0 || coin.row >= course.settings.rows)
                report.Ground(g, "coin set", "coin at row " + std::to_string(coin.row) + " is off the ground",
                              set.line);
    }
    if (!custom || !fever) report.Ground(g, "coin set", "an ordinary and a fever coin set are both required");
    for (size_t i = 0; i < g.stages.size(); ++i)
        CheckStage(course, g, i, g.stages[i], fair, giantFair, report);
}

} // namespace

// Course-wide rules come first, then each ground in layout order. Even when no jump is possible
// the rest is still checked, so hazard stages add messages of their own.
std::vector<std::string> ValidateCourse(const CourseLayout& layout, const GameConfigData& game,
                                        const PlayerConfigData& player) {
    std::vector<std::string> errors;
    Report report(errors);
    const CourseSettings& s = layout.settings;
    const JumpFigures jump = ComputeJump(s, game, player);
    if (jump.length <= 0)
        report.Course(layout.file, "jump", "gravity, jump impulse and runner mass give no jump");
    // An apex level with the thorn fails as well, since the runner would not rise above it.
    if (jump.apex <= s.thornHeight) report.Course(layout.file, "jump", "a jump does not rise above a thorn");
    Fairness fair(s, jump, s.runnerLength);
    // A scale below 1 counts as 1, so the enlarged runner is never judged more leniently than the
    // normal one. Length 0.5 at scale 2 is judged as 1.
    Fairness giantFair(s, jump, s.runnerLength * std::max(1.0f, player.GiantismScale()));
    // Both a missing and a repeated ground are reported.
    for (GroundType type : {GroundType::Up, GroundType::Down, GroundType::Left, GroundType::Right}) {
        int n = static_cast<int>(std::count_if(layout.grounds.begin(), layout.grounds.end(),
                                               [&](const GroundLayout& g) { return g.groundType == type; }));
        if (n != 1)
            report.Course(layout.file, "grounds",
                          std::to_string(n) + " grounds of type " + Helper::EnumToString(type));
    }
    // Looks only for missing directions; among four grounds a repeated one always leaves another
    // missing.
    for (DirectionType d :
         {DirectionType::Up, DirectionType::Down, DirectionType::Left, DirectionType::Right})
        if (std::none_of(layout.grounds.begin(), layout.grounds.end(),
                         [&](const GroundLayout& g) { return g.directionType == d; }))
            report.Course(layout.file, "grounds", "no ground runs " + Helper::EnumToString(d));
    for (const GroundLayout& g : layout.grounds)
        CheckGround(layout, g, fair, giantFair, report);
    return errors;
}

} // namespace Korvel::Tumbra
