#pragma once
// A run as a record that replays: the build and content it was played with, its seed, whether the
// tutorial was already done, the tick of every input it consumed, how long it lasted and what came
// of it. One record is one line of text that ends in the digest of the rest, so that a truncated or
// altered record is told from a sound one; a file holds one record a line.
#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "common/Result.h"
#include "core/RunTape.h"

namespace Korvel::Tumbra {

// What came of a run: what a replay must give again.
struct RunResult {
    int32_t score = 0;
    int32_t rounds = 0;
    int32_t coins = 0;
    int32_t deaths = 0;
    int32_t continues = 0;
    std::map<std::string, int32_t> items; // taken, by kind
    int32_t aiSpawned = 0;

    bool operator==(const RunResult&) const = default;
    nlohmann::json ToJson() const;
    static common::Result<RunResult> FromJson(const nlohmann::json& j);
    // "score 12 recorded, 14 replayed; ..." for the figures that differ; empty when none do.
    std::string Differences(const RunResult& replayed) const;
};

struct RunRecord {
    static constexpr int Format = 1;

    std::string build;   // BuildId() of the program that played it
    std::string content; // ContentDigest() of what it played on
    uint64_t seed = 0;
    bool tutorialShown = true; // the tutorial was done before the run began
    uint32_t ticks = 0;        // the run's length, from its beginning to its end
    double tickSeconds = 1.0 / 60.0;
    int64_t playedAtMs = 0; // Unix milliseconds of its beginning, by the device's clock
    std::vector<RunInputAt> inputs;
    RunResult result;

    // One line, without its line break.
    std::string ToLine() const;
    // A line of a record file; fails with why it cannot be one (truncated, altered, malformed).
    static common::Result<RunRecord> Parse(std::string_view line);
    // Whether this program can replay it: same build, same content.
    common::Status CheckPlayableHere() const;
};

// The program's build: its version and the commit it was built from.
std::string BuildId();
// Digest of the content that decides a run (configuration, course, animations, physics), under the
// content root in use. Computed once a root.
std::string ContentDigest();

// Every record of a file; fails naming the file and the line that is not a sound record.
common::Result<std::vector<RunRecord>> ReadRunRecords(const std::filesystem::path& file);
// Adds a record to a file, creating it when needed.
common::Status AppendRunRecord(const std::filesystem::path& file, const RunRecord& record);

} // namespace Korvel::Tumbra
