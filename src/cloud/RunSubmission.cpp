/*
 * Turns runs and their verdicts into JSON and back. The two share one database node: a run's
 * ToJson writes it as pending, and a verdict's ToJson gives the fields that replace that state and
 * add the outcome. Reads go through Take, which checks a field's JSON type before converting, so a
 * wrong type is reported as false instead of throwing.
 */
#include "cloud/RunSubmission.h"

namespace Korvel {

namespace {
// On false, out keeps its value, so callers may ignore the result for a field that has a default.
// Integers must be stored as such: 12 passes, 12.0 does not.
template <class T> bool Take(const nlohmann::json& node, const char* key, T& out) {
    const auto it = node.find(key);
    if (it == node.end()) return false;
    if constexpr (std::is_same_v<T, std::string>) {
        if (!it->is_string()) return false;
    } else if constexpr (std::is_same_v<T, bool>) {
        if (!it->is_boolean()) return false;
    } else {
        if (!it->is_number_integer()) return false;
    }
    out = it->get<T>();
    return true;
}
} // namespace

nlohmann::json RunSubmission::ToJson() const {
    return {{"id", id},         {"record", record},       {"score", score},
            {"rounds", rounds}, {"playedAt", playedAtMs}, {"state", Submission::Pending}};
}

std::optional<RunSubmission> RunSubmission::FromJson(const nlohmann::json& node) {
    if (!node.is_object()) return std::nullopt;
    RunSubmission s;
    if (!Take(node, "id", s.id) || !Take(node, "record", s.record) || !Take(node, "score", s.score) ||
        !Take(node, "rounds", s.rounds) || !Take(node, "playedAt", s.playedAtMs))
        return std::nullopt;
    return s;
}

nlohmann::json InputTiming::ToJson() const {
    return {{"jumps", jumps},
            {"meanGapMs", meanGapMs},
            {"gapSpreadMs", gapSpreadMs},
            {"shortestGapMs", shortestGapMs}};
}

// The id is left out because the submission's node already holds it; FromNode needs it there.
nlohmann::json SubmissionVerdict::ToJson() const {
    return {{"state", accepted ? Submission::Accepted : Submission::Rejected},
            {"reason", reason},
            {"verifiedScore", score},
            {"ranked", ranked},
            {"verifiedAt", verifiedAtMs},
            {"timing", timing.ToJson()}};
}

std::optional<SubmissionVerdict> SubmissionVerdict::FromNode(const nlohmann::json& node) {
    if (!node.is_object()) return std::nullopt;
    std::string state;
    SubmissionVerdict v;
    if (!Take(node, "state", state) || !Take(node, "id", v.id)) return std::nullopt;
    if (state != Submission::Accepted && state != Submission::Rejected) return std::nullopt;
    v.accepted = state == Submission::Accepted;
    // These may be missing: id and a final state alone still give a verdict, with score 0.
    Take(node, "reason", v.reason);
    Take(node, "verifiedScore", v.score);
    Take(node, "ranked", v.ranked);
    Take(node, "verifiedAt", v.verifiedAtMs);
    return v;
}

} // namespace Korvel
