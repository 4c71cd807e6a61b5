/*
 * Keeps each instance's JSON tree in memory and answers reads from it, while writes go through a
 * queue to the store. A write is validated on its caller's thread; the queue's thread then admits
 * a batch against the tree, takes it out again, stores it without the lock and applies it for
 * good. Committed changes get sequence numbers, become event text and reach the listeners on the
 * fan-out's thread. Where locks nest, `mutex_` is taken first, then `listenersMutex_` or
 * `textsMutex_`.
 */
#include "backend/db/Database.h"

#include <algorithm>
#include <chrono>
#include <future>
#include <iterator>
#include <set>
#include <span>

#include <spdlog/spdlog.h>

#include "backend/db/Tree.h"
#include "backend/db/Validation.h"

namespace tumbra::backend {

using nlohmann::json;

std::int64_t NowMs() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

namespace {

class TreeView final : public rules::DataView {
public:
    explicit TreeView(const json& root) : root_(root) {}
    json At(const Path& path) const override { return tree::ValueAt(root_, path); }

private:
    const json& root_;
};

// `base` must be a prefix of `path`: a/b/c relative to a gives b/c.
Path Relative(const Path& path, const Path& base) {
    return Path(path.begin() + static_cast<long>(base.size()), path.end());
}

// The tree as it will be once `writes` are applied, computed node by node on demand so that a
// rule check never copies the whole instance.
class OverlayView final : public rules::DataView {
public:
    OverlayView(const json& root, std::span<const Write> writes) : root_(root), writes_(writes) {}
    json At(const Path& path) const override {
        json value = tree::ValueAt(root_, path);
        // Writes apply in order, so a later one wins. With a = {"b":1} and a write of 2 to a/b,
        // asking for a/b takes the first branch and gives 2, while asking for a takes the second
        // and gives {"b":2}.
        for (const Write& write : writes_) {
            if (protocol::IsPrefixOf(write.path, path))
                value = tree::ValueAt(write.value, Relative(path, write.path));
            else if (protocol::IsPrefixOf(path, write.path))
                tree::SetAt(value, Relative(write.path, path), write.value);
        }
        return value;
    }

private:
    const json& root_;
    std::span<const Write> writes_;
};

// The write that puts back what a write at `path` replaces: the node there, or the leaf above it
// that the write turns into an object. Put back in reverse order, such writes restore the tree.
Write Replaced(const json& root, const Path& path) {
    const json* node = &root;
    for (size_t depth = 0; depth < path.size(); ++depth) {
        if (node->is_null()) return {path, nullptr};
        // With {"a":5} in the tree, a write to a/b/c stops here at depth 1 and returns the path a
        // with the value 5. Recording null at a/b/c instead would lose the 5 when the write is
        // undone.
        if (!node->is_object()) return {Path(path.begin(), path.begin() + static_cast<long>(depth)), *node};
        auto it = node->find(path[depth]);
        if (it == node->end()) return {path, nullptr};
        node = &*it;
    }
    return {path, *node};
}

// A plan holds differences, not totals, so negating them is enough to take it back even after
// other plans were applied.
SizeLedger::Plan Reversed(const SizeLedger::Plan& plan) {
    SizeLedger::Plan back;
    back.instanceDelta = -plan.instanceDelta;
    for (const auto& [record, delta] : plan.recordDeltas)
        back.recordDeltas.emplace(record, -delta);
    return back;
}

std::string EventPath(const Path& relative) {
    std::string path = "/";
    path += protocol::JoinPath(relative);
    return path;
}

std::string EventData(const std::string& path, const json& data) {
    return "{\"path\":" + json(path).dump() + ",\"data\":" + tree::Dump(data) + "}";
}

// What the changes waiting for their listeners may hold, an instance; beyond it the listeners are
// cut off and start again, rather than the writers wait or the server grow.
constexpr std::size_t kFanOutQueueBytes = 16u << 20;

Subscription::Text Shared(std::string text) {
    return std::make_shared<const std::string>(std::move(text));
}

common::Error PermissionDenied() {
    return common::Fail("Permission denied", 401);
}

} // namespace

Instance::Instance(InstanceConfig config, Store& store, protocol::PushIdGenerator& pushIds, json image,
                   QuotaLimits quotas, std::atomic<std::int64_t>* allInstancesBytes)
    : config_(std::move(config)), store_(store), quotas_(quotas), sizes_(image), allBytes_(allInstancesBytes),
      pushIds_(pushIds), image_(std::move(image)), fanOut_(std::make_unique<FanOut>(kFanOutQueueBytes)),
      commits_([this](CommitQueue::Batch batch) { CommitBatch(batch); }) {
    if (!config_.rules) config_.rules = std::make_shared<rules::RuleSet>();
    if (allBytes_) *allBytes_ += sizes_.InstanceBytes();
}

void Instance::ApplySizes(const SizeLedger::Plan& plan) {
    sizes_.Apply(plan);
    if (allBytes_) *allBytes_ += plan.instanceDelta;
}

// `use` runs under the shared lock and gets a pointer into the image, null when there is no node;
// the pointer must not be kept past the call. It must not wait for a write either, because the
// commit needs the lock exclusively and would wait for this reader.
common::Status Instance::Read(const Path& path, const Caller& caller,
                              const std::function<void(const json*)>& use) const {
    if (common::Status valid = CheckPath(path); !valid) return valid;
    std::shared_lock lock(mutex_);
    if (!caller.isOperator) {
        json auth = caller.AuthObject();
        if (!config_.rules->CanRead(path, &auth, TreeView(image_), NowMs())) return PermissionDenied();
    }
    use(tree::Find(image_, path));
    return {};
}

// The cache is looked up inside Read's callback, so the read rules are checked on every request,
// even when the text is already there. Texts are added under the shared image lock and dropped
// under the exclusive one, so a text of an old tree cannot slip in after its removal.
common::Result<std::shared_ptr<const std::string>> Instance::ReadText(const Path& path, const Caller& caller,
                                                                      bool pretty, const std::string& variant,
                                                                      const Render& render) const {
    constexpr size_t kMaxTexts = 256;
    std::string key = (pretty ? "p" : "c") + variant + "/" + protocol::JoinPath(path);
    std::shared_ptr<const std::string> text;
    common::Status read = Read(path, caller, [&](const json* node) {
        {
            std::lock_guard lock(textsMutex_);
            if (auto it = texts_.find(key); it != texts_.end()) {
                text = it->second.text;
                return;
            }
        }
        // The image stays still while it is written out (writers wait for the shared lock), so
        // the text is the node's as long as no write has touched it.
        static const json kNull;
        const json& value = node ? *node : kNull;
        text = std::make_shared<const std::string>(render ? render(value) : tree::Dump(value, pretty));
        std::lock_guard lock(textsMutex_);
        // A full cache is emptied whole; readers still holding a text own it through their shared
        // pointer.
        if (texts_.size() >= kMaxTexts) texts_.clear();
        texts_.try_emplace(std::move(key), CachedText{path, text});
    });
    if (!read) return read.Error();
    return text;
}

void Instance::Set(const Path& path, json value, const Caller& caller, Done<json> done) {
    if (common::Status valid = CheckPath(path); !valid) return done(valid.Error());
    if (common::Status valid = NormalizeValue(value, path.size(), NowMs()); !valid)
        return done(valid.Error());
    // Copied after normalization, so the caller is told the value as written, not as sent.
    auto written = std::make_shared<json>(value);
    Change change;
    change.base = path;
    change.writes.push_back({path, std::move(value)});
    Commit(std::move(change), caller, [written, done = std::move(done)](common::Status committed) {
        if (!committed) return done(committed.Error());
        done(std::move(*written));
    });
}

void Instance::Update(const Path& path, const json& object, const Caller& caller, Done<json> done) {
    if (common::Status valid = CheckPath(path); !valid) return done(valid.Error());
    if (!object.is_object())
        return done(
            BadRequest("Invalid data; couldn't parse JSON object. Are you sending a JSON object with valid "
                       "key names?"));
    Change change;
    change.patch = true;
    change.base = path;
    auto written = std::make_shared<json>(json::object());
    std::int64_t now = NowMs();
    for (auto it = object.begin(); it != object.end(); ++it) {
        Path relative = protocol::SplitPath(it.key());
        if (relative.empty()) return done(BadRequest("Invalid data; an update path is empty"));
        Path full = path;
        full.insert(full.end(), relative.begin(), relative.end());
        if (common::Status valid = CheckPath(full); !valid)
            return done(BadRequest("Invalid data; " + valid.Error().message));
        json value = it.value();
        if (common::Status valid = NormalizeValue(value, full.size(), now); !valid)
            return done(valid.Error());
        (*written)[protocol::JoinPath(relative)] = value;
        change.writes.push_back({std::move(full), std::move(value)});
    }
    // Two entries where one holds the other would make the outcome depend on their order.
    std::vector<const Path*> sorted;
    for (const Write& write : change.writes)
        sorted.push_back(&write.path);
    // Sorting puts a path right before those below it, so comparing neighbours finds an overlap:
    // a, a/b/c and b sort in that order, and a meets a/b/c at i = 1.
    std::sort(sorted.begin(), sorted.end(), [](const Path* a, const Path* b) { return *a < *b; });
    for (size_t i = 1; i < sorted.size(); ++i) {
        if (protocol::IsPrefixOf(*sorted[i - 1], *sorted[i]))
            return done(BadRequest("Invalid data; update path " + protocol::JoinPath(*sorted[i - 1]) +
                                   " is an ancestor of " + protocol::JoinPath(*sorted[i])));
    }
    if (change.writes.empty()) {
        // Nothing changes, but the caller must still be one who may write here.
        if (caller.isOperator) return done(std::move(*written));
        bool allowed = false;
        {
            std::shared_lock lock(mutex_);
            json auth = caller.AuthObject();
            // The rules are asked about writing back the node's present value, with one tree as
            // both the old and the new data.
            std::vector<Write> unchanged = {{path, tree::ValueAt(image_, path)}};
            TreeView data(image_);
            allowed = config_.rules->CanWrite(unchanged, &auth, data, data, NowMs());
        }
        if (!allowed) return done(PermissionDenied());
        return done(std::move(*written));
    }
    Commit(std::move(change), caller, [written, done = std::move(done)](common::Status committed) {
        if (!committed) return done(committed.Error());
        done(std::move(*written));
    });
}

void Instance::Push(const Path& path, json value, const Caller& caller, Done<std::string> done) {
    if (common::Status valid = CheckPath(path); !valid) return done(valid.Error());
    std::string key = pushIds_.Next(NowMs());
    Path child = path;
    child.push_back(key);
    Set(child, std::move(value), caller, [key, done = std::move(done)](common::Result<json> written) {
        if (!written) return done(written.Error());
        done(key);
    });
}

namespace {

// Waits for the answer of a write made with a callback.
template <typename T, typename Start> common::Result<T> Answered(Start start) {
    // The callback refers to this promise on the stack, which holds because the function waits
    // until it has been answered; `start` must call back exactly once. The queue's own thread must
    // not come here for a write to the same instance, as it would wait for a batch that only it
    // can commit.
    std::promise<common::Result<T>> answer;
    std::future<common::Result<T>> answered = answer.get_future();
    start([&answer](common::Result<T> result) { answer.set_value(std::move(result)); });
    return answered.get();
}

} // namespace

common::Result<json> Instance::Set(const Path& path, json value, const Caller& caller) {
    return Answered<json>([&](Done<json> done) { Set(path, std::move(value), caller, std::move(done)); });
}

common::Result<json> Instance::Update(const Path& path, const json& object, const Caller& caller) {
    return Answered<json>([&](Done<json> done) { Update(path, object, caller, std::move(done)); });
}

common::Result<std::string> Instance::Push(const Path& path, json value, const Caller& caller) {
    return Answered<std::string>(
        [&](Done<std::string> done) { Push(path, std::move(value), caller, std::move(done)); });
}

// CommitBatch casts every queue entry to this type, so nothing else may be submitted to
// `commits_`. The caller is a copy because the rules are checked later, on the queue's thread.
struct Instance::Pending : CommitQueue::Entry {
    Change change;
    Caller caller;
};

void Instance::Commit(Change change, const Caller& caller, std::function<void(common::Status)> done) {
    auto pending = std::make_unique<Pending>();
    pending->change = std::move(change);
    pending->caller = caller;
    pending->done = std::move(done);
    commits_.Submit(std::move(pending));
}

// Judges and measures without changing the image or the ledger. Rules come before quotas, so a
// caller who may not write gets 401 even when the quota is full. The operator skips both but still
// gets a plan, since its bytes count too.
common::Result<SizeLedger::Plan> Instance::Admit(const Change& change, const Caller& caller) const {
    if (!caller.isOperator) {
        json auth = caller.AuthObject();
        TreeView data(image_);
        OverlayView newData(image_, change.writes);
        if (!config_.rules->CanWrite(change.writes, &auth, data, newData, NowMs())) return PermissionDenied();
    }
    SizeLedger::Plan sizes = sizes_.Measure(image_, change.writes);
    if (!caller.isOperator) {
        if (common::Status within = sizes_.Check(sizes, quotas_); !within) return within.Error();
        // Only growth is refused: with the total already over the limit, a write that shrinks the
        // tree still passes. A limit of 0 turns the check off.
        if (allBytes_ && quotas_.totalBytes && sizes.instanceDelta > 0 &&
            allBytes_->load() + sizes.instanceDelta > static_cast<std::int64_t>(quotas_.totalBytes))
            return common::Fail("Quota exceeded: the server holds all the data it may", 507);
    }
    return sizes;
}

// Needs `mutex_` held and the change already in the image, since it counts the board as the change
// leaves it. Returns the removals that bring the board back to its cap, or an error that makes
// CommitBatch take the change out again.
common::Result<std::vector<Write>> Instance::BoardRoom(const Change& change) const {
    const Path& at = board_.path;
    bool whole = false;            // the change writes the board itself, or above it
    std::set<std::string> touched; // the records it writes
    for (const Write& write : change.writes) {
        // The first branch also takes a write to the board itself, so in the second `write.path`
        // is longer than `at` and has a key at that index: for the board x/y, a write to x/y/k/z
        // touches k.
        if (protocol::IsPrefixOf(write.path, at))
            whole = true;
        else if (protocol::IsPrefixOf(at, write.path))
            touched.insert(write.path[at.size()]);
    }
    const json* board = tree::Find(image_, at);
    std::vector<Write> room;
    if ((!whole && touched.empty()) || !board || !board->is_object()) return room;
    const std::int64_t now = NowMs();
    auto refuseStale = [&](const std::string& key) {
        return BadRequest("Invalid data; the record at " + protocol::JoinPath(at) + "/" + key +
                          " is no record of today (\"score,milliseconds\", at most a day old)");
    };
    if (whole) {
        for (auto it = board->begin(); it != board->end(); ++it)
            if (!board::OfToday(it.value(), now)) return refuseStale(it.key());
    } else {
        // Only records the change wrote are judged, so another player's outdated record does not
        // block it. A touched key that is gone was removed, which is allowed.
        for (const std::string& key : touched) {
            auto it = board->find(key);
            if (it != board->end() && !board::OfToday(*it, now)) return refuseStale(key);
        }
    }
    const std::size_t cap = board_.maxRecords;
    if (board->size() <= cap) return room;
    const std::string full = "Quota exceeded: the board keeps at most " + std::to_string(cap) + " records";
    if (whole) return common::Fail(full, 507);
    // The lowest go; a change whose own record would be among them is refused instead, so that
    // no acknowledged record is gone at once.
    for (std::string& lowest : board::Lowest(*board, board->size() - cap)) {
        // With a cap of 3 and a fourth record written, Lowest gives one key: if it is the new
        // record the change is refused, otherwise that key joins the removals.
        if (touched.count(lowest)) return common::Fail(full + ", all above this one", 507);
        Path path = at;
        path.push_back(std::move(lowest));
        room.push_back({std::move(path), nullptr});
    }
    return room;
}

common::Status Instance::SweepBoard(std::int64_t nowMs) {
    if (!board_.On()) return {};
    json members = json::object();
    {
        // This lock must be released before Update below, which waits for the queue's thread while
        // that thread's commit needs `mutex_` exclusively.
        std::shared_lock lock(mutex_);
        const json* board = tree::Find(image_, board_.path);
        if (!board) return {};
        for (const std::string& key : board::Stale(*board, nowMs))
            members[key] = nullptr;
    }
    if (members.empty()) return {};
    Caller sweeper;
    sweeper.isOperator = true;
    common::Result<json> swept = Update(board_.path, members, sweeper);
    if (!swept) return swept.Error();
    return {};
}

// Works in three phases: admit the changes one on top of another under the exclusive lock and undo
// them, store them without the lock, then apply them for good under it. The image is the same
// before and after the store's work because only this thread changes it. A refused change gets its
// error and the others go on; a failed transaction fails every admitted change.
void Instance::CommitBatch(CommitQueue::Batch batch) {
    // A change goes into the image as soon as it is admitted, so that the next one of the batch is
    // checked against the tree and the sizes it leaves; what it replaced is kept to take it out
    // again.
    struct Admitted {
        Pending* pending;
        SizeLedger::Plan sizes;
        size_t undoEnd = 0; // its writes' entries in `undo` end here
    };
    std::vector<Admitted> admitted;
    std::vector<Write> undo;
    // Goes backwards on purpose: if two changes set a from 0 to 1 and then to 2, the entries are 0
    // and 1, and putting back 1 and then 0 ends at 0.
    auto takeOut = [&] {
        for (auto it = undo.rbegin(); it != undo.rend(); ++it)
            tree::SetAt(image_, it->path, std::move(it->value));
        undo.clear();
    };
    std::vector<const std::vector<Write>*> groups;
    // The board's removals that make room for a change's records, each a change of its own.
    std::vector<std::unique_ptr<Pending>> evictions;
    // `sizes` must be measured before this runs, because a plan is the difference from the image
    // it was measured against.
    auto apply = [&](Pending& pending, SizeLedger::Plan sizes) {
        admitted.push_back({&pending, std::move(sizes)});
        ApplySizes(admitted.back().sizes);
        for (Write& write : pending.change.writes) {
            undo.push_back(Replaced(image_, write.path));
            // Nothing stored above or below the node: the store need not look for it.
            write.alone = undo.back().path.size() == write.path.size() && !undo.back().value.is_object();
            tree::SetAt(image_, write.path, write.value);
        }
        admitted.back().undoEnd = undo.size();
        groups.push_back(&pending.change.writes);
    };
    // Takes the change admitted last out again.
    auto takeBackLast = [&] {
        // This change's entries begin where those of the one before it end: with ends at 2 and 5,
        // entries 4, 3 and 2 are put back and dropped, while 0 and 1 stay.
        const size_t start = admitted.size() > 1 ? admitted[admitted.size() - 2].undoEnd : 0;
        for (; undo.size() > start; undo.pop_back())
            tree::SetAt(image_, undo.back().path, std::move(undo.back().value));
        ApplySizes(Reversed(admitted.back().sizes));
        admitted.pop_back();
        groups.pop_back();
    };
    {
        std::unique_lock lock(mutex_);
        try {
            for (CommitQueue::Entry* entry : batch) {
                auto& pending = static_cast<Pending&>(*entry);
                common::Result<SizeLedger::Plan> sizes = Admit(pending.change, pending.caller);
                if (!sizes) {
                    pending.result = sizes.Error();
                    continue;
                }
                apply(pending, std::move(*sizes));
                if (!board_.On()) continue;
                // The board is judged with the change in it, hence apply first and take back on
                // refusal. The change is still the last one admitted here, as takeBackLast needs,
                // because its eviction is applied later.
                common::Result<std::vector<Write>> room = BoardRoom(pending.change);
                if (!room) {
                    takeBackLast();
                    pending.result = room.Error();
                    continue;
                }
                if (room->empty()) continue;
                // The removals become a change of their own right after the one that needed the
                // room: they go to the store in the same batch, get their own sequence number and
                // reach listeners as a patch of the board. `evictions` owns them, as no queue
                // entry does.
                Pending& eviction = *evictions.emplace_back(std::make_unique<Pending>());
                eviction.change.patch = true;
                eviction.change.base = board_.path;
                eviction.change.writes = std::move(*room);
                eviction.caller.isOperator = true;
                apply(eviction, sizes_.Measure(image_, eviction.change.writes));
            }
        } catch (...) {
            // Nothing has gone to the store yet, so undoing the image and the sizes is enough; the
            // rethrow makes the queue answer the whole batch with an error.
            takeOut();
            for (auto it = admitted.rbegin(); it != admitted.rend(); ++it)
                ApplySizes(Reversed(it->sizes));
            throw;
        }
        // Readers see only what the store holds: the batch comes out of the image again while its
        // transaction goes to the disk, without the image's lock. Its sizes stay counted, so that
        // no later write takes their room meanwhile.
        takeOut();
    }
    if (admitted.empty()) return;
    if (common::Status stored = store_.CommitBatch(config_.key, groups); !stored) {
        spdlog::error("store: a write to {} could not be stored: {}", config_.key, stored.Error().message);
        std::unique_lock lock(mutex_);
        // Only the sizes are left to take back, since the image was restored before the
        // transaction.
        for (auto it = admitted.rbegin(); it != admitted.rend(); ++it)
            ApplySizes(Reversed(it->sizes));
        for (Admitted& failed : admitted)
            failed.pending->result = common::Fail("The write could not be stored", 503);
        return;
    }
    std::unique_lock lock(mutex_);
    for (Admitted& change : admitted) {
        for (const Write& write : change.pending->change.writes) {
            undo.push_back(Replaced(image_, write.path));
            tree::SetAt(image_, write.path, write.value);
        }
        change.undoEnd = undo.size();
    }
    {
        std::lock_guard textsLock(textsMutex_);
        // A write to a/b drops the texts of a, a/b and a/b/c but keeps that of a/d. This happens
        // before the image lock is released, so no reader finds the old text beside the new tree.
        std::erase_if(texts_, [&](const auto& entry) {
            const Path& at = entry.second.path;
            for (const Admitted& change : admitted)
                for (const Write& write : change.pending->change.writes)
                    if (protocol::IsPrefixOf(at, write.path) || protocol::IsPrefixOf(write.path, at))
                        return true;
            return false;
        });
    }
    // The change is acknowledged once stored: its listeners are served after, on the fan-out's
    // thread. What they get is made here once, from the tree as each change left it.
    const std::uint64_t firstSeq = committedSeq_ + 1;
    // With the number at 10 and three changes admitted, they become 11, 12 and 13. It rises under
    // the same exclusive lock as the image, so a listener registering from now on starts after 13
    // and is not sent these changes again.
    committedSeq_ += admitted.size();
    lock.unlock();
    std::shared_lock reading(mutex_);
    std::vector<Published> published;
    {
        std::lock_guard listening(listenersMutex_);
        if (listeners_.empty()) return;
        // Each change's events show the tree as that change left it: the image with the later
        // changes of the batch taken out again.
        std::vector<Write> later(std::make_move_iterator(undo.rbegin()),
                                 std::make_move_iterator(undo.rend()));
        for (size_t i = 0; i < admitted.size(); ++i) {
            // `later` holds the undo entries newest first. With undo ends at 2, 3 and 5, the first
            // change is seen through the first 3 of them, the second through 2 and the last
            // through none.
            OverlayView data(image_, std::span<const Write>(later).first(undo.size() - admitted[i].undoEnd));
            published.push_back(Prepare(std::move(admitted[i].pending->change), firstSeq + i, data));
        }
    }
    reading.unlock();
    for (Published& change : published) {
        // A null text means the memory budget refused it. One missing text drops the whole change,
        // because listeners that miss an event no longer match the tree.
        const bool held =
            change.payload && std::all_of(change.between.begin(), change.between.end(),
                                          [](const auto& entry) { return entry.second != nullptr; });
        if (!held) {
            // The server has no room for what the listeners would wait for.
            CutOffListeners();
            continue;
        }
        const size_t bytes = change.Bytes();
        auto shared = std::make_shared<Published>(std::move(change));
        if (!fanOut_->Post([this, shared] { Serve(*shared); }, bytes)) CutOffListeners();
    }
}

// Follows the `between` texts without a null check, so CommitBatch calls it only after finding
// them all present.
std::size_t Instance::Published::Bytes() const {
    std::size_t bytes = payload ? payload->size() * 2 : 0;
    for (const auto& [at, text] : between)
        bytes += text->size();
    return bytes;
}

// Needs `listenersMutex_`, as it looks up who listens. A put carries the value at its base and a
// patch one member for each write; a listener strictly between the base and a write gets a put of
// its whole node instead.
Instance::Published Instance::Prepare(Change change, std::uint64_t seq, const rules::DataView& data) const {
    Published published;
    published.seq = seq;
    if (change.patch) {
        json members = json::object();
        for (const Write& write : change.writes) {
            members[protocol::JoinPath(Relative(write.path, change.base))] = data.At(write.path);
            // With the base a and a write to a/b/c/d, the depths 2 and 3 look for listeners at a/b
            // and a/b/c.
            for (size_t depth = change.base.size() + 1; depth < write.path.size(); ++depth) {
                Path at(write.path.begin(), write.path.begin() + static_cast<long>(depth));
                if (listeners_.count(at))
                    published.between.emplace_back(
                        at, Charged(Subscription::Event("put", EventData("/", data.At(at)))));
            }
        }
        published.payload = Charged(tree::Dump(members));
    } else {
        published.payload = Charged(tree::Dump(data.At(change.base)));
    }
    published.change = std::move(change);
    return published;
}

// Returns null when the budget refuses the bytes; without a budget the text is not counted.
Subscription::Text Instance::Charged(std::string text) const {
    if (!budget_) return Shared(std::move(text));
    const std::uint64_t bytes = text.size();
    if (budget_->Take({}, bytes) != MemoryBudget::Refusal::None) return nullptr;
    // The bytes go back when the last listener holding the text has written it out.
    struct GiveBack {
        MemoryBudget* budget;
        std::uint64_t bytes;
        void operator()(const std::string* held) const {
            budget->Give({}, bytes);
            delete held;
        }
    };
    auto owned = std::make_unique<const std::string>(std::move(text));
    return Subscription::Text(owned.release(), GiveBack{budget_, bytes});
}

void Instance::Serve(const Published& published) {
    const Change& change = published.change;
    // The read rules are checked against the tree as it stands now, at least as new as the change.
    std::shared_lock image(mutex_);
    TreeView data(image_);
    const std::int64_t now = NowMs();
    std::lock_guard lock(listenersMutex_);
    auto serve = [&](const Path& at, const std::vector<Subscription::Text>& pieces) {
        auto group = listeners_.find(at);
        if (group == listeners_.end()) return;
        // Listeners at one place are mostly the same few callers: each is checked once.
        std::map<std::string, bool> readable;
        std::erase_if(group->second, [&](const std::weak_ptr<Subscription>& weak) {
            auto subscription = weak.lock();
            if (!subscription || subscription->Closed()) return true;
            // A listener whose first event already holds this change is passed over but stays in
            // the group; returning true would remove it.
            if (subscription->Saw(published.seq)) return false;
            if (!subscription->AuthStillValid()) {
                subscription->Close(Subscription::Event("auth_revoked", "\"credential is no longer valid\""));
                return true;
            }
            const Caller& caller = subscription->Who();
            if (!caller.isOperator) {
                // The rules are asked when a user first turns up in the group. The "u:" prefix
                // keeps signed-in callers apart from the empty key of those who are not.
                auto [known, fresh] =
                    readable.try_emplace(caller.signedIn ? "u:" + caller.uid : std::string());
                if (fresh) {
                    json auth = caller.AuthObject();
                    known->second = config_.rules->CanRead(at, &auth, data, now);
                }
                if (!known->second) {
                    subscription->Close(Subscription::Event("cancel", "\"Permission denied\""));
                    return true;
                }
            }
            subscription->Push(pieces);
            return false;
        });
        if (group->second.empty()) listeners_.erase(group);
    };
    // At the change's base and above it: one text of data, shared by every event.
    const char* kind = change.patch ? "patch" : "put";
    const Subscription::Text tail = Shared("}\n\n");
    // The path sent is relative to the listener: for the base a/b, the root is told "/a/b", a is
    // told "/b" and a/b is told "/". Just the head differs, so one payload serves them all.
    for (size_t depth = 0; depth <= change.base.size(); ++depth) {
        Path at(change.base.begin(), change.base.begin() + static_cast<long>(depth));
        if (!listeners_.count(at)) continue;
        std::string head = std::string("event: ") + kind +
                           "\ndata: {\"path\":" + json(EventPath(Relative(change.base, at))).dump() +
                           ",\"data\":";
        serve(at, {Shared(std::move(head)), published.payload, tail});
    }
    for (const auto& [at, text] : published.between)
        serve(at, {text});
    // Below a write: what the write put there.
    for (const Write& write : change.writes) {
        // Paths are collected first because `serve` may erase a group and with it the iterator in
        // use. In the map's order the paths below a write follow it directly, so lower_bound and
        // the prefix test reach them all.
        std::vector<Path> below;
        for (auto it = listeners_.lower_bound(write.path);
             it != listeners_.end() && protocol::IsPrefixOf(write.path, it->first); ++it) {
            // Leaves out the base of a put, whose listeners were served above.
            if (it->first.size() > change.base.size()) below.push_back(it->first);
        }
        for (const Path& at : below) {
            json value = tree::ValueAt(write.value, Relative(at, write.path));
            serve(at, {Shared(Subscription::Event("put", EventData("/", value)))});
        }
    }
}

// A skipped event would leave a listener with a wrong picture of the tree, so each is closed with
// a last event instead. Changes still queued find none of them, and new listeners start after
// those changes.
void Instance::CutOffListeners() {
    spdlog::warn("the listeners of {} fell too far behind its writes; each is cut off to start again",
                 config_.key);
    std::lock_guard lock(listenersMutex_);
    for (const auto& [at, group] : listeners_) {
        for (const auto& weak : group) {
            if (auto subscription = weak.lock())
                subscription->Close(Subscription::Event("cancel", "\"listener too slow\""));
        }
    }
    listeners_.clear();
}

common::Status Instance::Listen(const std::shared_ptr<Subscription>& subscription) {
    const Path& path = subscription->Location();
    if (common::Status valid = CheckPath(path); !valid) return valid;
    // Holding the image still while registering keeps the first event and the later ones in step.
    std::shared_lock lock(mutex_);
    const Caller& caller = subscription->Who();
    if (!caller.isOperator) {
        json auth = caller.AuthObject();
        if (!config_.rules->CanRead(path, &auth, TreeView(image_), NowMs())) return PermissionDenied();
    }
    std::lock_guard listenersLock(listenersMutex_);
    if (listenersClosed_) return common::Fail("The server is stopping", 503);
    // Number and value belong together while both locks are held: if 13 is the last change in the
    // image, the first event already shows it and Serve sends from 14 on.
    subscription->StartAfter(committedSeq_);
    subscription->Push(Subscription::Event("put", EventData("/", tree::ValueAt(image_, path))));
    // The list keeps a weak pointer, so the caller must keep the subscription alive; once it is
    // gone, Serve drops the entry.
    listeners_[path].push_back(subscription);
    return {};
}

void Instance::CloseListeners() {
    std::lock_guard lock(listenersMutex_);
    // Set under the lock that Listen tests it under, so a subscription is either registered in
    // time to be closed here or refused.
    listenersClosed_ = true;
    for (const auto& [at, group] : listeners_) {
        for (const auto& weak : group) {
            if (auto subscription = weak.lock()) subscription->Close();
        }
    }
    listeners_.clear();
}

Database::Database(std::string defaultNs, const DatabaseLimits& limits)
    : writesByAddress_(limits.writesPerAddress, limits.clock),
      writesByAccount_(limits.writesPerAccount, limits.clock), maxWriteBytes_(limits.quotas.writeBytes),
      defaultNs_(std::move(defaultNs)) {}

// Set, Update and Push do not call this, so whoever takes in a request must do so first. The
// address is asked before the account, and a size limit of 0 lets any body through.
common::Status Database::AdmitWrite(const Caller& caller, std::size_t bodyBytes) {
    if (caller.isOperator) return {};
    if (!writesByAddress_.Allow(caller.address) || (caller.signedIn && !writesByAccount_.Allow(caller.uid)))
        return common::Fail("Too many requests; try again later", 429);
    if (maxWriteBytes_ && bodyBytes > maxWriteBytes_)
        return common::Fail("Payload too large: the write holds " + std::to_string(bodyBytes) +
                                " bytes, more than the " + std::to_string(maxWriteBytes_) +
                                " one write may hold",
                            413);
    return {};
}

// One instance that cannot be loaded fails the whole opening. Instances keep references to the
// database's id generator and byte total, so the database must stay at one address, and they go on
// writing to `store`, which must outlive it.
common::Result<std::unique_ptr<Database>> Database::Open(Store& store, std::vector<InstanceConfig> instances,
                                                         std::string defaultNs, DatabaseLimits limits) {
    auto database = std::make_unique<Database>(std::move(defaultNs), limits);
    for (InstanceConfig& config : instances) {
        common::Result<json> image = store.Load(config.key);
        if (!image) return common::Fail("cannot load instance " + config.key + ": " + image.Error().message);
        auto& added = database->instances_.emplace_back(
            std::make_unique<Instance>(std::move(config), store, database->pushIds_, std::move(*image),
                                       limits.quotas, &database->allBytes_));
        added->ChargeEventsTo(limits.budget);
        if (auto board = limits.boards.find(added->Key()); board != limits.boards.end())
            added->KeepBoard(board->second);
    }
    // Started last because the sweeper walks `instances_` without a lock, which needs the list to
    // be complete and unchanged from here on.
    database->sweeper_ = std::thread([raw = database.get()] { raw->SweepBoards(); });
    return database;
}

Database::~Database() {
    {
        std::lock_guard lock(sweepMutex_);
        stopping_ = true;
    }
    sweepWake_.notify_one();
    // Joined before the members go, since the sweeper uses the instances; when Open failed early
    // it was never started and is not joinable.
    if (sweeper_.joinable()) sweeper_.join();
}

void Database::SweepBoards() {
    // Records leave the board of the day a minute at most after their day ends; the game and the
    // verifier do not count them meanwhile either.
    constexpr auto kSweepInterval = std::chrono::minutes(1);
    std::unique_lock lock(sweepMutex_);
    // The wait gives false after a minute without a stop, which sweeps the boards, and true on a
    // stop, which ends the loop. The flag is also tested before sleeping, so a stop set during a
    // sweep is not missed.
    while (!sweepWake_.wait_for(lock, kSweepInterval, [&] { return stopping_; })) {
        lock.unlock();
        for (const auto& instance : instances_) {
            if (common::Status swept = instance->SweepBoard(NowMs()); !swept)
                spdlog::warn("the board of {} could not be swept: {}", instance->Key(),
                             swept.Error().message);
        }
        lock.lock();
    }
}

// An empty `ns` selects the default one, and null comes back when no instance matches. The
// instance stays owned by the database.
Instance* Database::FindByNs(const std::string& ns) {
    const std::string& wanted = ns.empty() ? defaultNs_ : ns;
    for (const auto& instance : instances_) {
        if (instance->Ns() == wanted) return instance.get();
    }
    return nullptr;
}

Instance* Database::FindByKey(const std::string& key) {
    for (const auto& instance : instances_) {
        if (instance->Key() == key) return instance.get();
    }
    return nullptr;
}

void Database::CloseListeners() {
    for (const auto& instance : instances_)
        instance->CloseListeners();
}

} // namespace tumbra::backend
