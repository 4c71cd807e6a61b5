#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include <nlohmann/json.hpp>

#include "backend/store/Store.h"
#include "common/Result.h"

namespace tumbra::backend {

// Byte limits of one instance's writes; 0 leaves a limit off.
struct QuotaLimits {
    std::uint64_t writeBytes = 0;    // what one request may write
    std::uint64_t userBytes = 0;     // one record two levels down: users/<uid>, ranking/<uid>
    std::uint64_t instanceBytes = 0; // the whole instance
    // Every instance together: what the server holds in memory is bounded by it, however many
    // instances a client spreads its data over.
    std::uint64_t totalBytes = 0;

    bool On() const { return writeBytes || userBytes || instanceBytes || totalBytes; }
};

// The sizes of an instance and of each of its records, kept up to date write by write, so that a
// quota check costs what the write touches and never a walk of the tree. A node's size bounds what
// it costs in memory and on disk: for each leaf, its slash-joined path, its value as JSON text
// (string escapes aside), what the memory image and the store keep beside them for a leaf, and for
// each object above it within its record what the image keeps for an object. A record is the
// node two levels down, where the shipped rules give each user their own (users/<uid>,
// ranking/<uid>).
class SizeLedger {
public:
    // Measured: a leaf of the image costs about 100 (a number) to 180 bytes (a short text with a
    // long key) beside its key and value, the row of the store some 20 more; an object about 165.
    static constexpr std::int64_t kLeafOverhead = 160;
    static constexpr std::int64_t kObjectOverhead = 160;

    // Measures the instance once, as loaded.
    explicit SizeLedger(const nlohmann::json& image);

    // What a change would do to the sizes; measured against the image before the change.
    struct Plan {
        std::int64_t written = 0;       // bytes of the new values
        std::int64_t instanceDelta = 0; // growth of the instance (negative when it shrinks)
        std::unordered_map<std::string, std::int64_t> recordDeltas;
    };
    Plan Measure(const nlohmann::json& image, const std::vector<Write>& writes) const;

    // Fails when the plan would take a write, a record or the instance beyond its limit. A change
    // that shrinks a record or the instance passes, even above the limit, so that data can always
    // be cut back.
    common::Status Check(const Plan& plan, const QuotaLimits& limits) const;
    void Apply(const Plan& plan);

    std::int64_t InstanceBytes() const { return instance_; }
    std::int64_t RecordBytes(const std::string& record) const;

private:
    std::int64_t instance_ = 0;
    std::unordered_map<std::string, std::int64_t> records_;
};

} // namespace tumbra::backend
