/*
 * Keeps running byte totals for an instance's JSON tree and for each node two levels down, so that
 * a write need not walk the whole tree again. Measure compares pending writes with the image as it
 * stands and returns a plan of deltas; Check judges that plan against the limits and changes
 * nothing; Apply adds it to the totals. A plan is tied to the image and totals it was measured on,
 * so it must be applied once, and before the next change is measured.
 */
#include "backend/limits/SizeLedger.h"

#include "backend/Refusal.h"

namespace tumbra::backend {

using nlohmann::json;

namespace {

// A text counts its raw bytes plus two for the quotes, so "Ann" is 5. Other leaves count as their
// JSON spelling: true is 4, false 5, and 12.5 is 4.
std::int64_t ValueBytes(const json& leaf) {
    if (leaf.is_string()) return static_cast<std::int64_t>(leaf.get_ref<const std::string&>().size()) + 2;
    if (leaf.is_boolean()) return leaf.get<bool>() ? 4 : 5;
    return static_cast<std::int64_t>(leaf.dump().size());
}

// Reads two keys unchecked, so the path must hold at least two; Walk tests that first.
std::string RecordOf(const Path& path) {
    return path[0] + "/" + path[1];
}

// Adds `sign` times the size of every leaf of `node`, found at `path`, to the plan.
class Walker {
public:
    Walker(SizeLedger::Plan& plan, int sign) : plan_(plan), sign_(sign) {}

    // Returns the size without the sign, while the plan receives the signed amount. The path is
    // extended during the walk and is back to its old value on return.
    std::int64_t Walk(const json& node, Path& path) {
        std::size_t chars = 0;
        for (const std::string& key : path)
            chars += key.size();
        // Three keys have two slashes between them. The test also keeps an empty path from
        // wrapping the unsigned size.
        if (path.size() > 1) chars += path.size() - 1;
        return Walk(node, path, chars);
    }

private:
    std::int64_t Walk(const json& node, Path& path, std::size_t pathChars) {
        if (!node.is_object()) {
            // Each object between the record and the leaf is counted once a leaf below it: never
            // less than the objects there are, so a deep chain of single keys pays for each level.
            const std::int64_t objects = path.size() > 2 ? static_cast<std::int64_t>(path.size()) - 2 : 0;
            // For users/u1/name holding "Ann": 13 for the path, 5 for the value, 160 for the leaf
            // and 160 for one object (three keys less two), 338 in all.
            const std::int64_t bytes = static_cast<std::int64_t>(pathChars) + ValueBytes(node) +
                                       SizeLedger::kLeafOverhead + objects * SizeLedger::kObjectOverhead;
            plan_.instanceDelta += sign_ * bytes;
            // A leaf fewer than two keys deep counts towards the instance but belongs to no
            // record.
            if (path.size() >= 2) plan_.recordDeltas[RecordOf(path)] += sign_ * bytes;
            return bytes;
        }
        std::int64_t total = 0;
        for (auto it = node.begin(); it != node.end(); ++it) {
            path.push_back(it.key());
            // The key is already on the path here, so a first key sees a length of 1 and adds no
            // slash.
            total += Walk(it.value(), path, pathChars + it.key().size() + (path.size() > 1 ? 1 : 0));
            path.pop_back();
        }
        return total;
    }

    SizeLedger::Plan& plan_;
    int sign_;
};

} // namespace

SizeLedger::SizeLedger(const json& image) {
    Plan plan;
    Path root;
    // An empty instance is null, which Walk would otherwise charge as a leaf.
    if (!image.is_null()) Walker(plan, 1).Walk(image, root);
    Apply(plan);
}

SizeLedger::Plan SizeLedger::Measure(const json& image, const std::vector<Write>& writes) const {
    Plan plan;
    Walker removed(plan, -1), added(plan, 1);
    // Writes of one change never hold each other, but several may sit below one leaf that they
    // all turn into an object; that leaf goes once.
    std::unordered_set<std::string> replacedLeaves;
    for (const Write& write : writes) {
        const json* node = &image;
        Path at;
        for (const std::string& key : write.path) {
            if (node->is_null()) break;
            if (!node->is_object()) {
                if (replacedLeaves.insert(protocol::JoinPath(at)).second) removed.Walk(*node, at);
                node = nullptr;
                break;
            }
            auto it = node->find(key);
            if (it == node->end()) {
                node = nullptr;
                break;
            }
            node = &*it;
            at.push_back(key);
        }
        Path path = write.path;
        // The whole path was found, so the old subtree goes. Replacing "Ann" by "Anna" at
        // users/u1/name takes off 338 and adds 339: the deltas grow by 1, while written is 339.
        if (node && !node->is_null() && at.size() == write.path.size()) removed.Walk(*node, path);
        if (!write.value.is_null()) plan.written += added.Walk(write.value, path);
    }
    return plan;
}

common::Status SizeLedger::Check(const Plan& plan, const QuotaLimits& limits) const {
    if (limits.writeBytes && plan.written > static_cast<std::int64_t>(limits.writeBytes))
        return common::Fail("Payload too large: the write holds " + std::to_string(plan.written) +
                                " bytes, more than the " + std::to_string(limits.writeBytes) +
                                " one write may hold",
                            413);
    if (limits.userBytes) {
        for (const auto& [record, delta] : plan.recordDeltas) {
            const std::int64_t after = RecordBytes(record) + delta;
            // The delta is already net of what the change removes. A record that lands exactly on
            // its limit passes.
            if (delta > 0 && after > static_cast<std::int64_t>(limits.userBytes))
                return common::Fail("Quota exceeded: " + record + " would hold " + std::to_string(after) +
                                        " bytes, more than the " + std::to_string(limits.userBytes) +
                                        " one user's data may hold",
                                    413);
        }
    }
    if (limits.instanceBytes && plan.instanceDelta > 0 &&
        instance_ + plan.instanceDelta > static_cast<std::int64_t>(limits.instanceBytes))
        return common::Fail("Quota exceeded: the database instance is full", 507);
    return {};
}

void SizeLedger::Apply(const Plan& plan) {
    instance_ += plan.instanceDelta;
    for (const auto& [record, delta] : plan.recordDeltas) {
        auto it = records_.find(record);
        const std::int64_t after = (it == records_.end() ? 0 : it->second) + delta;
        // No entry at or below zero stays in the map; RecordBytes answers 0 for an absent record,
        // so removed records take up no memory.
        if (after <= 0) {
            if (it != records_.end()) records_.erase(it);
        } else if (it == records_.end()) {
            records_.emplace(record, after);
        } else {
            it->second = after;
        }
    }
}

std::int64_t SizeLedger::RecordBytes(const std::string& record) const {
    auto it = records_.find(record);
    return it == records_.end() ? 0 : it->second;
}

} // namespace tumbra::backend
