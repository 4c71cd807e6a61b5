#pragma once
// The verdict on one submission, found without the server: the record must be sound, of a build and
// content this program plays, played within the last day by the server's clock, claim what its
// record claims, and replay to exactly that.
#include <cstdint>

#include "cloud/RunSubmission.h"
#include "flow/RunRecord.h"

namespace tumbra::verifier {

// How far ahead of the server a device's clock may run before its run counts as played in the future.
inline constexpr int64_t kClockSlackMs = 60'000;
inline constexpr int64_t kDayMs = 24 * 3600 * 1000;

// The tap timing of a record's jumps.
Korvel::InputTiming TimingOf(const Korvel::Tumbra::RunRecord& record);

// Replays the submission's record in a world of its own (so judges may run on several threads) and
// says whether it is accepted, with the replayed score, or why not. nowMs: the server's clock.
Korvel::SubmissionVerdict Judge(const Korvel::RunSubmission& submission, int64_t nowMs);

} // namespace tumbra::verifier
