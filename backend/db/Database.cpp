#include "backend/db/Database.h"

#include <algorithm>
#include <chrono>
#include <iterator>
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
        if (!node->is_object()) return {Path(path.begin(), path.begin() + static_cast<long>(depth)), *node};
        auto it = node->find(path[depth]);
        if (it == node->end()) return {path, nullptr};
        node = &*it;
    }
    return {path, *node};
}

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

common::Error PermissionDenied() {
    return common::Fail("Permission denied", 401);
}

} // namespace

Instance::Instance(InstanceConfig config, Store& store, protocol::PushIdGenerator& pushIds, json image,
                   QuotaLimits quotas)
    : config_(std::move(config)), store_(store), quotas_(quotas), sizes_(image), pushIds_(pushIds),
      image_(std::move(image)) {
    if (!config_.rules) config_.rules = std::make_shared<rules::RuleSet>();
}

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

common::Result<std::shared_ptr<const std::string>> Instance::ReadText(const Path& path, const Caller& caller,
                                                                      bool pretty) const {
    constexpr size_t kMaxTexts = 256;
    std::string key = (pretty ? "p/" : "c/") + protocol::JoinPath(path);
    std::shared_ptr<const std::string> text;
    common::Status read = Read(path, caller, [&](const json* node) {
        std::lock_guard lock(textsMutex_);
        auto it = texts_.find(key);
        if (it != texts_.end()) {
            text = it->second;
            return;
        }
        text = std::make_shared<const std::string>(tree::Dump(node ? *node : json(), pretty));
        if (texts_.size() >= kMaxTexts) texts_.clear();
        texts_.emplace(std::move(key), text);
    });
    if (!read) return read.Error();
    return text;
}

common::Result<json> Instance::Set(const Path& path, json value, const Caller& caller) {
    if (common::Status valid = CheckPath(path); !valid) return valid.Error();
    if (common::Status valid = NormalizeValue(value, path.size(), NowMs()); !valid) return valid.Error();
    json written = value;
    Change change;
    change.base = path;
    change.writes.push_back({path, std::move(value)});
    if (common::Status committed = Commit(std::move(change), caller); !committed) return committed.Error();
    return written;
}

common::Result<json> Instance::Update(const Path& path, const json& object, const Caller& caller) {
    if (common::Status valid = CheckPath(path); !valid) return valid.Error();
    if (!object.is_object())
        return BadRequest(
            "Invalid data; couldn't parse JSON object. Are you sending a JSON object with valid "
            "key names?");
    Change change;
    change.patch = true;
    change.base = path;
    json written = json::object();
    std::int64_t now = NowMs();
    for (auto it = object.begin(); it != object.end(); ++it) {
        Path relative = protocol::SplitPath(it.key());
        if (relative.empty()) return BadRequest("Invalid data; an update path is empty");
        Path full = path;
        full.insert(full.end(), relative.begin(), relative.end());
        if (common::Status valid = CheckPath(full); !valid)
            return BadRequest("Invalid data; " + valid.Error().message);
        json value = it.value();
        if (common::Status valid = NormalizeValue(value, full.size(), now); !valid) return valid.Error();
        written[protocol::JoinPath(relative)] = value;
        change.writes.push_back({std::move(full), std::move(value)});
    }
    // Two entries where one holds the other would make the outcome depend on their order.
    std::vector<const Path*> sorted;
    for (const Write& write : change.writes)
        sorted.push_back(&write.path);
    std::sort(sorted.begin(), sorted.end(), [](const Path* a, const Path* b) { return *a < *b; });
    for (size_t i = 1; i < sorted.size(); ++i) {
        if (protocol::IsPrefixOf(*sorted[i - 1], *sorted[i]))
            return BadRequest("Invalid data; update path " + protocol::JoinPath(*sorted[i - 1]) +
                              " is an ancestor of " + protocol::JoinPath(*sorted[i]));
    }
    if (change.writes.empty()) {
        // Nothing changes, but the caller must still be one who may write here.
        if (caller.isOperator) return written;
        std::shared_lock lock(mutex_);
        json auth = caller.AuthObject();
        std::vector<Write> unchanged = {{path, tree::ValueAt(image_, path)}};
        TreeView data(image_);
        if (!config_.rules->CanWrite(unchanged, &auth, data, data, NowMs())) return PermissionDenied();
        return written;
    }
    if (common::Status committed = Commit(std::move(change), caller); !committed) return committed.Error();
    return written;
}

common::Result<std::string> Instance::Push(const Path& path, json value, const Caller& caller) {
    if (common::Status valid = CheckPath(path); !valid) return valid.Error();
    std::string key = pushIds_.Next(NowMs());
    Path child = path;
    child.push_back(key);
    if (common::Result<json> written = Set(child, std::move(value), caller); !written) return written.Error();
    return key;
}

struct Instance::Pending : CommitQueue::Entry {
    Change change;
    const Caller* caller = nullptr;
};

common::Status Instance::Commit(Change change, const Caller& caller) {
    Pending pending;
    pending.change = std::move(change);
    pending.caller = &caller;
    return commits_.Submit(pending, [this](CommitQueue::Batch batch) { CommitBatch(batch); });
}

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
    }
    return sizes;
}

void Instance::CommitBatch(CommitQueue::Batch batch) {
    // A change goes into the image as soon as it is admitted, so that the next one of the batch is
    // checked against the tree and the sizes it leaves; what it replaced is kept to take it out
    // again should the transaction fail.
    struct Admitted {
        Pending* pending;
        SizeLedger::Plan sizes;
        size_t undoEnd = 0; // its writes' entries in `undo` end here
    };
    std::vector<Admitted> admitted;
    std::vector<Write> undo;
    std::unique_lock lock(mutex_);
    auto undoAll = [&] {
        for (auto it = undo.rbegin(); it != undo.rend(); ++it)
            tree::SetAt(image_, it->path, std::move(it->value));
        for (auto it = admitted.rbegin(); it != admitted.rend(); ++it)
            sizes_.Apply(Reversed(it->sizes));
    };
    std::vector<const std::vector<Write>*> groups;
    try {
        for (CommitQueue::Entry* entry : batch) {
            auto& pending = static_cast<Pending&>(*entry);
            common::Result<SizeLedger::Plan> sizes = Admit(pending.change, *pending.caller);
            if (!sizes) {
                pending.result = sizes.Error();
                continue;
            }
            admitted.push_back({&pending, std::move(*sizes)});
            sizes_.Apply(admitted.back().sizes);
            for (const Write& write : pending.change.writes) {
                undo.push_back(Replaced(image_, write.path));
                tree::SetAt(image_, write.path, write.value);
            }
            admitted.back().undoEnd = undo.size();
            groups.push_back(&pending.change.writes);
        }
    } catch (...) {
        undoAll();
        throw;
    }
    if (admitted.empty()) return;
    if (common::Status stored = store_.CommitBatch(config_.key, groups); !stored) {
        spdlog::error("store: a write to {} could not be stored: {}", config_.key, stored.Error().message);
        undoAll();
        for (Admitted& failed : admitted)
            failed.pending->result = common::Fail("The write could not be stored", 503);
        return;
    }
    {
        std::lock_guard textsLock(textsMutex_);
        texts_.clear();
    }
    // Thousands of listeners take a while to serve: readers go on meanwhile. No other write can
    // come between, as only the leader of a batch writes and this thread leads until the batch is
    // published.
    lock.unlock();
    std::shared_lock reading(mutex_);
    // Each change's events show the tree as that change left it: the image with the later changes
    // of the batch taken out again.
    std::vector<Write> later(std::make_move_iterator(undo.rbegin()), std::make_move_iterator(undo.rend()));
    for (const Admitted& change : admitted) {
        OverlayView data(image_, std::span<const Write>(later).first(undo.size() - change.undoEnd));
        Publish(change.pending->change, data);
    }
}

void Instance::Publish(const Change& change, const rules::DataView& data) {
    std::lock_guard lock(listenersMutex_);
    std::erase_if(listeners_, [](const std::weak_ptr<Subscription>& weak) {
        auto subscription = weak.lock();
        return !subscription || subscription->Closed();
    });
    std::map<Path, Subscription::Text> events;
    for (const auto& weak : listeners_) {
        auto subscription = weak.lock();
        if (!subscription) continue;
        const Path& at = subscription->Location();
        bool affected = false;
        for (const Write& write : change.writes) {
            affected =
                affected || protocol::IsPrefixOf(at, write.path) || protocol::IsPrefixOf(write.path, at);
        }
        if (!affected) continue;
        if (!subscription->AuthStillValid()) {
            subscription->Close(Subscription::Event("auth_revoked", "\"credential is no longer valid\""));
            continue;
        }
        const Caller& caller = subscription->Who();
        if (!caller.isOperator) {
            json auth = caller.AuthObject();
            if (!config_.rules->CanRead(at, &auth, data, NowMs())) {
                subscription->Close(Subscription::Event("cancel", "\"Permission denied\""));
                continue;
            }
        }
        // Listeners at one place get the same text, written out once for all of them.
        auto [cached, fresh] = events.try_emplace(at);
        if (fresh) cached->second = std::make_shared<const std::string>(EventFor(change, at, data));
        subscription->Push(cached->second);
    }
}

std::string Instance::EventFor(const Change& change, const Path& at, const rules::DataView& data) const {
    if (change.patch && protocol::IsPrefixOf(at, change.base)) {
        json members = json::object();
        for (const Write& write : change.writes)
            members[protocol::JoinPath(Relative(write.path, change.base))] = data.At(write.path);
        return Subscription::Event("patch", EventData(EventPath(Relative(change.base, at)), members));
    }
    if (protocol::IsPrefixOf(at, change.base))
        return Subscription::Event("put",
                                   EventData(EventPath(Relative(change.base, at)), data.At(change.base)));
    return Subscription::Event("put", EventData("/", data.At(at)));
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
    subscription->Push(Subscription::Event("put", EventData("/", tree::ValueAt(image_, path))));
    listeners_.push_back(subscription);
    return {};
}

void Instance::CloseListeners() {
    std::lock_guard lock(listenersMutex_);
    listenersClosed_ = true;
    for (const auto& weak : listeners_) {
        if (auto subscription = weak.lock()) subscription->Close();
    }
    listeners_.clear();
}

Database::Database(std::string defaultNs, const DatabaseLimits& limits)
    : writesByAddress_(limits.writesPerAddress, limits.clock),
      writesByAccount_(limits.writesPerAccount, limits.clock), maxWriteBytes_(limits.quotas.writeBytes),
      defaultNs_(std::move(defaultNs)) {}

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

common::Result<std::unique_ptr<Database>> Database::Open(Store& store, std::vector<InstanceConfig> instances,
                                                         std::string defaultNs, DatabaseLimits limits) {
    auto database = std::make_unique<Database>(std::move(defaultNs), limits);
    for (InstanceConfig& config : instances) {
        common::Result<json> image = store.Load(config.key);
        if (!image) return common::Fail("cannot load instance " + config.key + ": " + image.Error().message);
        database->instances_.push_back(std::make_unique<Instance>(
            std::move(config), store, database->pushIds_, std::move(*image), limits.quotas));
    }
    return database;
}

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
