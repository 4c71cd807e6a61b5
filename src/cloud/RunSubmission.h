#pragma once
// A run sent to be ranked. The game writes it at submissions/<uid> of the ranking instance: its run
// record line and what the player claims came of it. A verifier replays the record, writes the
// ranking record with the replayed score when it beats the day's one, and marks the submission
// accepted or rejected with the reason. Players never write the ranking itself.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace Korvel {

namespace Submission {
inline constexpr std::string_view Path = "submissions/";
inline constexpr std::string_view Pending = "pending";
inline constexpr std::string_view Accepted = "accepted";
inline constexpr std::string_view Rejected = "rejected";
// The rules refuse a longer record; a long run's record is a few kilobytes.
inline constexpr size_t MaxRecordBytes = 60000;
} // namespace Submission

// Where the check of the last submitted run stands, as the player sees it.
enum class RunCheck {
    None,     // no run of this game over was submitted
    Checking, // submitted, the verdict not in yet
    Offline,  // kept on the device until the game is online
    Verified, // replayed and accepted; the board holds its record when it beat the day's one
    Rejected, // refused; never on the board
};

struct RunSubmission {
    std::string id;     // a push key made on the device, so that a verdict is told from an earlier one's
    std::string record; // the run record line
    int32_t score = 0;
    int32_t rounds = 0;
    int64_t playedAtMs = 0;

    bool operator==(const RunSubmission&) const = default;
    // The node as the player writes it: pending.
    nlohmann::json ToJson() const;
    // None unless every field is there with its type.
    static std::optional<RunSubmission> FromJson(const nlohmann::json& node);
};

// How a tap's timing looked over a run, kept with each verdict so that a later step can tell a bot's
// inhumanly even taps from a person's: the gaps between consecutive jumps in milliseconds.
struct InputTiming {
    int jumps = 0;
    double meanGapMs = 0;
    double gapSpreadMs = 0; // the standard deviation of the gaps
    double shortestGapMs = 0;

    bool operator==(const InputTiming&) const = default;
    nlohmann::json ToJson() const;
};

struct SubmissionVerdict {
    std::string id; // the submission's
    bool accepted = false;
    std::string reason;  // why it was rejected; empty when accepted
    int32_t score = 0;   // the replayed score (accepted only)
    bool ranked = false; // its score beat the day's record and now stands on the board
    int64_t verifiedAtMs = 0;
    InputTiming timing;

    // The fields the verifier adds to the submission's node.
    nlohmann::json ToJson() const;
    // None while the node is pending, absent, or not a verdict.
    static std::optional<SubmissionVerdict> FromNode(const nlohmann::json& node);
};

} // namespace Korvel
