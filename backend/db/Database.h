#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <shared_mutex>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "backend/db/Board.h"
#include "backend/db/Caller.h"
#include "backend/db/CommitQueue.h"
#include "backend/db/FanOut.h"
#include "backend/db/Subscription.h"
#include "backend/limits/MemoryBudget.h"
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
    // What the listeners' waiting event texts draw from; none: unbounded.
    MemoryBudget* budget = nullptr;
    std::map<std::string, BoardConfig> boards; // the boards of the day, by instance key
};

// One database instance: the memory image of its tree, its rules and its listeners. The store
// stays the truth: a write is seen by readers and listeners only after its transaction has
// committed, and readers never wait for the disk. Writes that arrive together share one
// transaction, each checked against the tree as the ones before it left it.
//
// A refused or failed request changes nothing; its Error holds the HTTP status (code) and the
// message of the {"error": ...} answer.
class Instance {
public:
    // `image`: the instance's tree as the store holds it.
    // `allInstancesBytes`: the size of every instance together, which each adds its own to; none
    // for an instance alone.
    Instance(InstanceConfig config, Store& store, protocol::PushIdGenerator& pushIds, nlohmann::json image,
             QuotaLimits quotas = {}, std::atomic<std::int64_t>* allInstancesBytes = nullptr);

    const std::string& Key() const { return config_.key; }
    const std::string& Ns() const { return config_.ns; }

    // Checks the read rule, then hands the node at `path` (nullptr when absent) to `use` while
    // holding the image still. Writers wait meanwhile, so `use` should be quick.
    common::Status Read(const Path& path, const Caller& caller,
                        const std::function<void(const nlohmann::json*)>& use) const;

    // The JSON text of the node at `path` after the read rule allowed it, or of what `render`
    // makes of it, named `variant` (a query's parameters) in the cache. Texts are kept until a
    // write touches their node, so that a board many players read is written out once, not once
    // a read; a text is made without the cache's lock, so readers of other texts never wait for it.
    using Render = std::function<std::string(const nlohmann::json& node)>;
    common::Result<std::shared_ptr<const std::string>> ReadText(const Path& path, const Caller& caller,
                                                                bool pretty, const std::string& variant = {},
                                                                const Render& render = {}) const;

    // The answer to a write, once its transaction is on disk or it was refused; called on the
    // instance's commit thread or, for a write refused before it was queued, on the caller's.
    template <typename T> using Done = std::function<void(common::Result<T>)>;

    // PUT: replaces the node at `path`. `value` is a parsed body, normalised here; the result is
    // what was written.
    void Set(const Path& path, nlohmann::json value, const Caller& caller, Done<nlohmann::json> done);
    // PATCH: each member of `object` names a path below `path` (it may hold "/") to replace; all
    // or none are applied. The result holds the normalised members.
    void Update(const Path& path, const nlohmann::json& object, const Caller& caller,
                Done<nlohmann::json> done);
    // POST: stores `value` under a new push key below `path`; the result is the key.
    void Push(const Path& path, nlohmann::json value, const Caller& caller, Done<std::string> done);
    // The same, returning once answered: for the server's own writes and for tests.
    common::Result<nlohmann::json> Set(const Path& path, nlohmann::json value, const Caller& caller);
    common::Result<nlohmann::json> Update(const Path& path, const nlohmann::json& object,
                                          const Caller& caller);
    common::Result<std::string> Push(const Path& path, nlohmann::json value, const Caller& caller);

    // Registers a listener after checking the read rule; its first event holds the current data.
    common::Status Listen(const std::shared_ptr<Subscription>& subscription);
    void CloseListeners();

    // Takes the records that are no longer of today at `nowMs` off the board, in one write; returns
    // once it is stored.
    common::Status SweepBoard(std::int64_t nowMs);

    // Writes waiting for the batch under way to be committed.
    std::size_t QueuedWrites() const { return commits_.Queued(); }
    // Returns once the listeners have been served every change committed before the call.
    void DrainListeners() { fanOut_->Drain(); }
    // The listeners' event texts draw on `budget` while they wait; when it has no room for a
    // change's, the listeners are cut off to start again.
    void ChargeEventsTo(MemoryBudget* budget) { budget_ = budget; }
    // Before any write: the instance holds a board of the day.
    void KeepBoard(BoardConfig board) { board_ = std::move(board); }

private:
    struct Change {
        bool patch = false;
        Path base;
        std::vector<Write> writes;
    };
    struct Pending;

    // Queues the change; `done` gets its result once it is on disk or refused.
    void Commit(Change change, const Caller& caller, std::function<void(common::Status)> done);
    void CommitBatch(CommitQueue::Batch batch);
    void ApplySizes(const SizeLedger::Plan& plan);
    // The change's sizes once its rules and quotas let it in.
    common::Result<SizeLedger::Plan> Admit(const Change& change, const Caller& caller) const;
    // Checked once the change is in the image: what it put on the board must be of today, and
    // the board within its count. The result holds the removals of the lowest records that make
    // room for the change's new ones.
    common::Result<std::vector<Write>> BoardRoom(const Change& change) const;
    // What the listeners of one committed change get, made once on the commit path; the listeners
    // are served from it later, on the fan-out's thread.
    struct Published {
        std::uint64_t seq = 0;
        Change change;
        Subscription::Text payload; // the data at the change's base (put) or its members (patch)
        // The whole events of listeners between a patch's base and its writes, whose data only
        // the tree held at the commit.
        std::vector<std::pair<Path, Subscription::Text>> between;
        std::size_t Bytes() const;
    };
    // `data` is the tree as the change left it; under listenersMutex_. A text the budget has no
    // room for is left null.
    Published Prepare(Change change, std::uint64_t seq, const rules::DataView& data) const;
    // The text, held against the budget while any listener holds it; null when there is no room.
    Subscription::Text Charged(std::string text) const;
    void Serve(const Published& published);
    // The fan-out fell too far behind: every listener is cut off and starts again afresh.
    void CutOffListeners();

    InstanceConfig config_;
    Store& store_;
    QuotaLimits quotas_;
    SizeLedger sizes_; // under mutex_, as the image it measures
    std::atomic<std::int64_t>* allBytes_;
    protocol::PushIdGenerator& pushIds_;
    mutable std::shared_mutex mutex_;
    nlohmann::json image_;
    struct CachedText {
        Path path;
        std::shared_ptr<const std::string> text;
    };
    mutable std::mutex textsMutex_;
    mutable std::map<std::string, CachedText> texts_; // entries go when a write touches their node
    std::mutex listenersMutex_;
    std::map<Path, std::vector<std::weak_ptr<Subscription>>> listeners_; // by location
    bool listenersClosed_ = false;   // the server is stopping: no new listeners
    std::uint64_t committedSeq_ = 0; // changes committed so far; under mutex_
    MemoryBudget* budget_ = nullptr;
    BoardConfig board_;
    // It stops, serving what it holds, before the listeners and the image go.
    std::unique_ptr<FanOut> fanOut_;
    // Last: it commits what it holds, handing the listeners their changes, before the fan-out goes.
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
    // What one write of a client may hold; 0: no limit.
    std::uint64_t MaxWriteBytes() const { return maxWriteBytes_; }

    // The instance a request names with ?ns= (the default one when empty); nullptr when unknown.
    Instance* FindByNs(const std::string& ns);
    Instance* FindByKey(const std::string& key);
    void CloseListeners();
    ~Database();

private:
    // Sweeps the boards of the day once a minute, until the database goes.
    void SweepBoards();

    protocol::PushIdGenerator pushIds_;
    std::atomic<std::int64_t> allBytes_{0}; // every instance's size together
    RateLimiter writesByAddress_;
    RateLimiter writesByAccount_;
    std::uint64_t maxWriteBytes_;
    std::vector<std::unique_ptr<Instance>> instances_;
    std::string defaultNs_;
    std::mutex sweepMutex_;
    std::condition_variable sweepWake_;
    bool stopping_ = false;
    std::thread sweeper_;
};

// Milliseconds since the Unix epoch, the clock of server values, push keys and the rules' `now`.
std::int64_t NowMs();

} // namespace tumbra::backend
