#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <shared_mutex>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "backend/db/Caller.h"
#include "backend/db/CommitQueue.h"
#include "backend/db/Subscription.h"
#include "backend/limits/RateLimiter.h"
#include "backend/limits/SizeLedger.h"
#include "backend/rules/Rules.h"
#include "backend/store/Store.h"
#include "common/Result.h"
#include "protocol/PushId.h"

namespace tumbra::backend {

struct InstanceConfig {
    std::string key; // the game's name for the instance ("Ranking")
    std::string ns;  // what clients send as ?ns=
    std::shared_ptr<const rules::RuleSet> rules;
};

// The limits of the served instances; all off unless set.
struct DatabaseLimits {
    RateLimit writesPerAddress;
    RateLimit writesPerAccount;
    QuotaLimits quotas;
    LimitClock clock; // paces the rate limits; the steady clock when empty
};

// One database instance: the memory image of its tree, its rules and its listeners. The store
// stays the truth: a write is seen by readers and listeners only after its transaction has
// committed. Writes that arrive together share one transaction, each checked against the tree as
// the ones before it left it.
//
// A refused or failed request changes nothing; its Error holds the HTTP status (code) and the
// message of the {"error": ...} answer.
class Instance {
public:
    // `image`: the instance's tree as the store holds it.
    Instance(InstanceConfig config, Store& store, protocol::PushIdGenerator& pushIds, nlohmann::json image,
             QuotaLimits quotas = {});

    const std::string& Key() const { return config_.key; }
    const std::string& Ns() const { return config_.ns; }

    // Checks the read rule, then hands the node at `path` (nullptr when absent) to `use` while
    // holding the image still. Writers wait meanwhile, so `use` should be quick.
    common::Status Read(const Path& path, const Caller& caller,
                        const std::function<void(const nlohmann::json*)>& use) const;

    // The JSON text of the node at `path` after the read rule allowed it. Texts are kept until
    // the next write, so that a board many players read is written out once, not once a read.
    common::Result<std::shared_ptr<const std::string>> ReadText(const Path& path, const Caller& caller,
                                                                bool pretty) const;

    // PUT: replaces the node at `path`. `value` is a parsed body, normalised here; the result is
    // what was written.
    common::Result<nlohmann::json> Set(const Path& path, nlohmann::json value, const Caller& caller);
    // PATCH: each member of `object` names a path below `path` (it may hold "/") to replace; all
    // or none are applied. The result holds the normalised members.
    common::Result<nlohmann::json> Update(const Path& path, const nlohmann::json& object,
                                          const Caller& caller);
    // POST: stores `value` under a new push key below `path`; the result is the key.
    common::Result<std::string> Push(const Path& path, nlohmann::json value, const Caller& caller);

    // Registers a listener after checking the read rule; its first event holds the current data.
    common::Status Listen(const std::shared_ptr<Subscription>& subscription);
    void CloseListeners();

    // Writes waiting for the batch under way to be committed.
    std::size_t QueuedWrites() const { return commits_.Queued(); }

private:
    struct Change {
        bool patch = false;
        Path base;
        std::vector<Write> writes;
    };
    struct Pending;

    common::Status Commit(Change change, const Caller& caller);
    void CommitBatch(CommitQueue::Batch batch);
    // The change's sizes once its rules and quotas let it in.
    common::Result<SizeLedger::Plan> Admit(const Change& change, const Caller& caller) const;
    // `data` is the tree as the change left it.
    void Publish(const Change& change, const rules::DataView& data);
    // The event a listener at `at` gets for a committed change.
    std::string EventFor(const Change& change, const Path& at, const rules::DataView& data) const;

    InstanceConfig config_;
    Store& store_;
    QuotaLimits quotas_;
    SizeLedger sizes_; // under mutex_, as the image it measures
    protocol::PushIdGenerator& pushIds_;
    mutable std::shared_mutex mutex_;
    nlohmann::json image_;
    mutable std::mutex textsMutex_;
    mutable std::map<std::string, std::shared_ptr<const std::string>> texts_; // emptied by every write
    std::mutex listenersMutex_;
    std::vector<std::weak_ptr<Subscription>> listeners_;
    bool listenersClosed_ = false; // the server is stopping: no new listeners
    CommitQueue commits_;
};

// The served instances, found by their `ns` name or by their key.
class Database {
public:
    // Loads every instance's image from the store.
    static common::Result<std::unique_ptr<Database>> Open(Store& store, std::vector<InstanceConfig> instances,
                                                          std::string defaultNs, DatabaseLimits limits = {});
    // A database of no instance yet; Open adds them.
    explicit Database(std::string defaultNs, const DatabaseLimits& limits = {});

    // Whether a write of `caller` with a body of `bodyBytes` may go ahead under the write rate limits
    // (429 beyond them) and the byte limit of one write (413); checked before the body is parsed,
    // so a flood costs little. The operator is never limited.
    common::Status AdmitWrite(const Caller& caller, std::size_t bodyBytes);

    // The instance a request names with ?ns= (the default one when empty); nullptr when unknown.
    Instance* FindByNs(const std::string& ns);
    Instance* FindByKey(const std::string& key);
    void CloseListeners();

private:
    protocol::PushIdGenerator pushIds_;
    RateLimiter writesByAddress_;
    RateLimiter writesByAccount_;
    std::uint64_t maxWriteBytes_;
    std::vector<std::unique_ptr<Instance>> instances_;
    std::string defaultNs_;
};

// Milliseconds since the Unix epoch, the clock of server values, push keys and the rules' `now`.
std::int64_t NowMs();

} // namespace tumbra::backend
