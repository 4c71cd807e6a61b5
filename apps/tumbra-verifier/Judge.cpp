/*
 * Decides whether a submitted run is accepted, with the cheap checks first and the full replay
 * last. The first check that fails ends the judgement with its reason. An accepted verdict carries
 * the score the replay reached, not the claimed one, and the timing of the record's jumps.
 */
#include "Judge.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "flow/RunReplay.h"

namespace tumbra::verifier {

namespace {

using Korvel::SubmissionVerdict;

SubmissionVerdict Reject(const Korvel::RunSubmission& submission, std::string reason) {
    SubmissionVerdict verdict;
    verdict.id = submission.id;
    verdict.reason = std::move(reason);
    return verdict;
}

} // namespace

// Jumps at ticks 10, 40 and 100 with ticks of 0.01 s give gaps of 300 and 600 ms: mean 450, spread
// 150, shortest 300.
Korvel::InputTiming TimingOf(const Korvel::Tumbra::RunRecord& record) {
    Korvel::InputTiming timing;
    std::vector<double> gaps;
    uint32_t last = 0;
    for (const Korvel::Tumbra::RunInputAt& input : record.inputs) {
        if (input.input != Korvel::Tumbra::RunInput::Jump) continue;
        // The first jump is counted but has no gap before it.
        if (timing.jumps++ > 0) gaps.push_back((input.tick - last) * record.tickSeconds * 1000.0);
        last = input.tick;
    }
    // Fewer than two jumps leave nothing to divide by or take a minimum of, so only the count is
    // set.
    if (gaps.empty()) return timing;
    double sum = 0;
    for (double gap : gaps)
        sum += gap;
    timing.meanGapMs = sum / static_cast<double>(gaps.size());
    double squares = 0;
    for (double gap : gaps)
        squares += (gap - timing.meanGapMs) * (gap - timing.meanGapMs);
    timing.gapSpreadMs = std::sqrt(squares / static_cast<double>(gaps.size()));
    timing.shortestGapMs = *std::min_element(gaps.begin(), gaps.end());
    return timing;
}

SubmissionVerdict Judge(const Korvel::RunSubmission& submission, int64_t nowMs) {
    // Checked before parsing, so an oversized record costs no parse.
    if (submission.record.size() > Korvel::Submission::MaxRecordBytes)
        return Reject(submission, "the record is larger than a run's record can be");
    auto record = Korvel::Tumbra::RunRecord::Parse(submission.record);
    if (!record) return Reject(submission, "the record is malformed: " + record.Error().message);
    if (common::Status playable = record->CheckPlayableHere(); !playable)
        return Reject(submission,
                      "the record's build or content is unknown here: " + playable.Error().message);
    if (record->playedAtMs + kDayMs < nowMs)
        return Reject(submission, "the run was played more than a day ago");
    if (record->playedAtMs > nowMs + kClockSlackMs)
        return Reject(submission, "the run was played in the future");
    if (submission.score != record->result.score || submission.rounds != record->result.rounds ||
        submission.playedAtMs != record->playedAtMs)
        return Reject(submission, "the claimed result is not the one of its record");
    auto replayed = Korvel::Tumbra::ReplayRun(*record);
    if (!replayed) return Reject(submission, "the record does not replay: " + replayed.Error().message);
    // An empty text means that replay and record agree.
    if (std::string differences = replayed->Differences(*record); !differences.empty())
        return Reject(submission, "the claimed result differs from the replay's: " + differences);
    SubmissionVerdict verdict;
    verdict.id = submission.id;
    verdict.accepted = true;
    verdict.score = replayed->result.score;
    // The timing is only reported; it plays no part in accepting the run.
    verdict.timing = TimingOf(*record);
    return verdict;
}

} // namespace tumbra::verifier
