#pragma once

#include <filesystem>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "common/Result.h"
#include "protocol/JsonPath.h"

namespace tumbra::backend {

using Path = protocol::PathSegments;

// One replacement of the node at `path` by `value`; a null value removes the node. Values are
// already normalised (no arrays, no nulls or empty objects inside).
struct Write {
    Path path;
    nlohmann::json value;
    // Set by a writer that knows the store holds nothing above the node (no leaf the write turns
    // into an object) and nothing below it: the store then has only the node's own rows to replace.
    bool alone = false;
};

// The durable truth of every database instance. The server keeps a memory image for reads and
// goes to the store only to load at start and to commit writes.
class Store {
public:
    virtual ~Store() = default;

    // The whole tree of one instance; null when it holds nothing.
    virtual common::Result<nlohmann::json> Load(const std::string& instance) = 0;

    // Applies the groups, and the writes of each, in order as one transaction and returns once it
    // is committed; fails, and changes nothing, when it cannot. Writers committed together share
    // the cost of one transaction, each bringing its own group.
    virtual common::Status CommitBatch(const std::string& instance,
                                       std::span<const std::vector<Write>* const> groups) = 0;

    // One group of writes as a transaction of its own.
    common::Status Commit(const std::string& instance, const std::vector<Write>& writes) {
        const std::vector<Write>* group = &writes;
        return CommitBatch(instance, {&group, 1});
    }
};

enum class SyncMode {
    // WAL with synchronous=NORMAL: a committed write is in the operating system's hands before the
    // answer goes out, so it survives the process being killed; a power cut may lose the last few.
    Normal,
    // synchronous=FULL: every commit waits for the disk, surviving power loss too, at a cost.
    Full,
};

common::Result<std::unique_ptr<Store>> OpenSqliteStore(const std::filesystem::path& file, SyncMode sync);

} // namespace tumbra::backend
