// Writes of one instance committed together: every writer answered after the one transaction of
// its batch, each write checked against the tree the earlier ones of the batch left, refusals and a
// failed transaction leaving nothing behind, and listeners shown each change as it was.
#include <chrono>
#include <condition_variable>
#include <future>
#include <mutex>
#include <stdexcept>
#include <thread>

#include <gtest/gtest.h>

#include "TestServer.h"
#include "backend/db/Database.h"

namespace tumbra::backend::test {
namespace {

using nlohmann::json;

// The real store, with what a test needs to form a batch and to fail one: a commit can be held at
// the door until the test lets it through, and the next one can fail as a full disk fails it.
class GateStore final : public Store {
public:
    explicit GateStore(const std::filesystem::path& file)
        : store_(OpenSqliteStore(file, SyncMode::Normal).Value()) {}

    common::Result<json> Load(const std::string& instance) override { return store_->Load(instance); }
    common::Status CommitBatch(const std::string& instance,
                               std::span<const std::vector<Write>* const> groups) override {
        std::unique_lock lock(mutex_);
        batchSizes_.push_back(groups.size());
        const bool fails = std::exchange(failNext_, false);
        held_ = hold_;
        changed_.notify_all();
        changed_.wait(lock, [&] { return !hold_; });
        held_ = false;
        if (fails) return common::Fail("disk I/O error");
        return store_->CommitBatch(instance, groups);
    }

    void Hold() {
        std::lock_guard lock(mutex_);
        hold_ = true;
    }
    void WaitHeld() {
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [&] { return held_; });
    }
    void Release() {
        std::lock_guard lock(mutex_);
        hold_ = false;
        changed_.notify_all();
    }
    void FailNext() {
        std::lock_guard lock(mutex_);
        failNext_ = true;
    }
    // The number of writers in each transaction so far.
    std::vector<size_t> BatchSizes() const {
        std::lock_guard lock(mutex_);
        return batchSizes_;
    }

private:
    std::unique_ptr<Store> store_;
    mutable std::mutex mutex_;
    std::condition_variable changed_;
    bool hold_ = false, held_ = false, failNext_ = false;
    std::vector<size_t> batchSizes_;
};

// Each player writes their own ranking record; a claim is taken by the first to write it.
std::shared_ptr<const rules::RuleSet> TestRules() {
    return rules::RuleSet::FromJson(json::parse(R"json({"rules": {
        "ranking": {"$uid": {".write": "auth != null && auth.uid === $uid"}},
        "claims": {"$key": {".write": "auth != null && !data.exists()"}}}})json"));
}

Caller Player(const std::string& uid) {
    Caller caller;
    caller.signedIn = true;
    caller.uid = uid;
    caller.provider = "anonymous";
    return caller;
}

Caller Operator() {
    Caller caller;
    caller.isOperator = true;
    return caller;
}

template <typename T> common::Status StatusOf(const common::Result<T>& result) {
    if (!result) return result.Error();
    return {};
}

json ImageOf(Instance& instance) {
    json image;
    EXPECT_TRUE(instance.Read({}, Operator(), [&](const json* node) { image = node ? *node : json(); }));
    return image;
}

using Request = std::function<common::Status()>;

Request SetAs(Instance& instance, Path path, json value, Caller caller) {
    return [&instance, path, value, caller] { return StatusOf(instance.Set(path, value, caller)); };
}

Request UpdateAs(Instance& instance, Path path, json object, Caller caller) {
    return [&instance, path, object, caller] { return StatusOf(instance.Update(path, object, caller)); };
}

// The HTTP status of a refusal; 0 for a write that was accepted.
std::vector<int> CodesOf(const std::vector<common::Status>& results) {
    std::vector<int> codes;
    for (const common::Status& result : results)
        codes.push_back(result ? 0 : result.Error().code);
    return codes;
}

enum class Disk { Works, Fails };

// Runs `first` alone with its commit held at the store while `queued` line up behind it, one after
// the other; let through, they go as one batch, whose transaction `disk` may fail. The results are
// those of `queued`.
std::vector<common::Status> InOneBatch(Instance& instance, GateStore& store, const Request& first,
                                       const std::vector<Request>& queued, Disk disk = Disk::Works) {
    store.Hold();
    common::Status firstResult;
    std::vector<common::Status> results(queued.size());
    std::vector<std::thread> threads;
    threads.emplace_back([&] { firstResult = first(); });
    store.WaitHeld();
    for (size_t i = 0; i < queued.size(); ++i) {
        threads.emplace_back([&, i] { results[i] = queued[i](); });
        while (instance.QueuedWrites() < i + 1)
            std::this_thread::yield();
    }
    if (disk == Disk::Fails) store.FailNext();
    store.Release();
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_TRUE(firstResult);
    return results;
}

struct Fixture {
    TempDir dir;
    std::filesystem::path file = dir.Path() / "db.sqlite";
    std::unique_ptr<GateStore> store = std::make_unique<GateStore>(file);
    std::unique_ptr<Database> database;
    Instance* ranking = nullptr;
    std::shared_ptr<Subscription> listener;

    explicit Fixture(QuotaLimits quotas = {}) {
        DatabaseLimits limits;
        limits.quotas = quotas;
        database = Database::Open(*store, {{"Ranking", "Ranking", TestRules()}}, "Ranking", limits).Value();
        ranking = database->FindByKey("Ranking");
        listener = std::make_shared<Subscription>(Path{"ranking"}, Operator(), nullptr);
        EXPECT_TRUE(ranking->Listen(listener));
    }

    // The events the listener got since the last call, first put included.
    // The listener's events so far, each whole; events come in pieces that share their data.
    std::vector<std::string> Events() {
        ranking->DrainListeners();
        std::string text;
        for (const auto& piece : listener->Take().texts)
            text += *piece;
        std::vector<std::string> events;
        for (size_t start = 0, end; (end = text.find("\n\n", start)) != std::string::npos; start = end + 2)
            events.push_back(text.substr(start, end + 2 - start));
        return events;
    }
    // What the store holds once opened afresh.
    json Reopened() {
        database.reset();
        store.reset();
        return OpenSqliteStore(file, SyncMode::Normal).Value()->Load("Ranking").Value();
    }
};

std::string Event(const std::string& name, const std::string& path, const json& data) {
    return Subscription::Event(name, "{\"path\":" + json(path).dump() + ",\"data\":" + data.dump() + "}");
}

TEST(GroupCommitTest, ConcurrentWritersAreAllAcknowledgedAndEveryWriteSurvivesAReopen) {
    Fixture fixture;
    constexpr int kThreads = 8, kWrites = 40;
    std::atomic<int> claimed{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&, t] {
            const std::string uid = "u" + std::to_string(t);
            const Caller caller = Player(uid);
            if (fixture.ranking->Set({"claims", "prize"}, uid, caller)) ++claimed;
            for (int n = 0; n < kWrites; ++n) {
                const std::string record = std::to_string(n) + "," + uid;
                common::Status written =
                    n % 2 ? StatusOf(fixture.ranking->Set({"ranking", uid}, record, caller))
                          : StatusOf(fixture.ranking->Update({"ranking"}, {{uid, record}}, caller));
                EXPECT_TRUE(written) << written.Error().message;
            }
        });
    }
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(claimed, 1) << "claims were checked one after the other";
    json image = ImageOf(*fixture.ranking);
    for (int t = 0; t < kThreads; ++t)
        EXPECT_EQ(image["ranking"]["u" + std::to_string(t)],
                  std::to_string(kWrites - 1) + ",u" + std::to_string(t));
    EXPECT_EQ(fixture.Reopened(), image);
}

TEST(GroupCommitTest, EachWriteOfABatchIsCheckedAgainstTheEarlierOnesAndTheRefusedLeaveNothing) {
    const std::string big(40, 'x'); // with its path, more than half the quota of one record
    QuotaLimits quotas;
    quotas.userBytes = 70;
    Fixture fixture(quotas);
    Instance& ranking = *fixture.ranking;
    // In this order, each after the one before it in the same batch.
    const std::vector<Request> requests = {
        SetAs(ranking, {"claims", "x"}, "a", Player("a")),
        SetAs(ranking, {"claims", "x"}, "b", Player("b")), // taken by the one before
        SetAs(ranking, {"ranking", "a"}, "1", Player("a")),
        SetAs(ranking, {"ranking", "a"}, "2", Player("b")), // someone else's record
        UpdateAs(ranking, {"ranking", "c"}, {{"p1", big}}, Player("c")),
        UpdateAs(ranking, {"ranking", "c"}, {{"p2", big}}, Player("c")), // with the one before, too big
        UpdateAs(ranking, {}, {{"ranking/a", "3"}}, Player("a")),
    };
    std::vector<common::Status> results =
        InOneBatch(ranking, *fixture.store, SetAs(ranking, {"first"}, 1, Operator()), requests);
    EXPECT_EQ(CodesOf(results), (std::vector<int>{0, 401, 0, 401, 0, 413, 0}));
    EXPECT_EQ(fixture.store->BatchSizes(), (std::vector<size_t>{1, 4}))
        << "the admitted writes share one transaction";

    json expected = {{"first", 1}, {"claims", {{"x", "a"}}}, {"ranking", {{"a", "3"}, {"c", {{"p1", big}}}}}};
    EXPECT_EQ(ImageOf(ranking), expected);
    // Each change is shown as it left the tree, not as the batch did.
    EXPECT_EQ(fixture.Events(), (std::vector<std::string>{Event("put", "/", nullptr), Event("put", "/a", "1"),
                                                          Event("patch", "/c", {{"p1", big}}),
                                                          Event("put", "/", expected["ranking"])}));
    EXPECT_EQ(fixture.Reopened(), expected);
}

TEST(GroupCommitTest, AFailedTransactionUndoesItsWholeBatchAndFailsEveryWriterOfIt) {
    QuotaLimits quotas;
    quotas.instanceBytes = 100;
    Fixture fixture(quotas);
    Instance& ranking = *fixture.ranking;
    ASSERT_TRUE(ranking.Set({"ranking"}, {{"a", "0"}, {"z", "9"}}, Operator()));
    ASSERT_TRUE(ranking.Set({"leaf"}, "x", Operator()));
    const std::string big(50, 'x'); // twice over, beyond the instance's quota
    const Request first = SetAs(ranking, {"first"}, 1, Operator());
    const std::vector<Request> failing = {
        UpdateAs(ranking, {}, {{"ranking/b", "1"}, {"leaf/below", 5}}, Operator()),
        SetAs(ranking, {"ranking", "z"}, nullptr, Operator()),
        SetAs(ranking, {}, {{"all", "gone"}}, Operator()),
        SetAs(ranking, {"ranking", "a"}, big, Player("a")),
        SetAs(ranking, {"ranking", "a"}, "2", Player("b")),
    };
    fixture.Events();
    std::vector<common::Status> results = InOneBatch(ranking, *fixture.store, first, failing, Disk::Fails);
    EXPECT_EQ(CodesOf(results), (std::vector<int>{503, 503, 503, 503, 401}));
    EXPECT_EQ(fixture.store->BatchSizes().back(), 4u);

    const json expected = {{"first", 1}, {"leaf", "x"}, {"ranking", {{"a", "0"}, {"z", "9"}}}};
    EXPECT_EQ(ImageOf(ranking), expected);
    EXPECT_EQ(fixture.Events(), std::vector<std::string>{})
        << "listeners never see a write that was not stored";
    // The sizes are back as they were too: the record fits the quota once, not twice.
    EXPECT_TRUE(ranking.Set({"ranking", "a"}, big, Player("a")));
    common::Result<json> beyond = ranking.Set({"ranking", "b"}, big, Player("b"));
    ASSERT_FALSE(beyond);
    EXPECT_EQ(beyond.Error().code, 507);
    json stored = expected;
    stored["ranking"]["a"] = big;
    EXPECT_EQ(fixture.Reopened(), stored);
}

TEST(GroupCommitTest, AWriteIsSeenOnlyOnceOnDiskAndReadersNeverWaitForItsDisk) {
    Fixture fixture;
    Instance& ranking = *fixture.ranking;
    ASSERT_TRUE(ranking.Set({"ranking", "a"}, "1", Player("a")));
    const json before = ImageOf(ranking);
    fixture.Events();
    std::promise<common::Result<json>> answer;
    fixture.store->Hold();
    ranking.Set({"ranking", "a"}, "2", Player("a"),
                [&](common::Result<json> written) { answer.set_value(std::move(written)); });
    fixture.store->WaitHeld();
    // While the transaction waits for the disk, readers go on, and see the tree without it.
    auto read = std::async(std::launch::async, [&] {
        auto text = ranking.ReadText({"ranking"}, Operator(), false);
        return std::make_pair(ImageOf(ranking), text ? **text : std::string());
    });
    ASSERT_EQ(read.wait_for(std::chrono::seconds(30)), std::future_status::ready)
        << "a reader waited for a commit";
    auto [image, text] = read.get();
    EXPECT_EQ(image, before);
    EXPECT_EQ(text, R"({"a":"1"})");
    EXPECT_EQ(fixture.Events(), std::vector<std::string>{});
    auto answered = answer.get_future();
    fixture.store->Release();
    common::Result<json> written = answered.get();
    ASSERT_TRUE(written) << written.Error().message;
    EXPECT_EQ(*written, "2");
    EXPECT_EQ(ImageOf(ranking)["ranking"]["a"], "2");
    EXPECT_EQ(*ranking.ReadText({"ranking"}, Operator(), false).Value(), R"({"a":"2"})")
        << "the text cached before the commit went with it";
    EXPECT_EQ(fixture.Events(), std::vector<std::string>{Event("put", "/a", "2")});
}

// A writer whose batch could not even be tried is answered all the same, and the writers after it
// are not left behind.
TEST(CommitQueueTest, ACommitThatThrowsAnswersItsWholeBatchAndTheQueueGoesOn) {
    std::atomic<int> calls{0};
    std::promise<void> held, release;
    auto commit = [&, released = release.get_future().share()](CommitQueue::Batch batch) {
        const int call = calls++;
        if (call == 0) {
            held.set_value();
            released.wait();
        }
        if (call == 1) throw std::runtime_error("out of memory");
        for (CommitQueue::Entry* entry : batch)
            entry->result = {};
    };
    CommitQueue queue(commit);
    std::vector<std::promise<common::Status>> answers(4);
    auto submit = [&](size_t i) {
        auto entry = std::make_unique<CommitQueue::Entry>();
        entry->result = common::Fail("not committed");
        entry->done = [&answers, i](common::Status result) { answers[i].set_value(std::move(result)); };
        queue.Submit(std::move(entry));
    };
    submit(0);
    held.get_future().wait();
    submit(1);
    submit(2);
    EXPECT_EQ(queue.Queued(), 2u) << "the two wait together for the next batch";
    release.set_value();
    EXPECT_TRUE(answers[0].get_future().get());
    for (size_t i : {1, 2}) {
        common::Status failed = answers[i].get_future().get();
        ASSERT_FALSE(failed);
        EXPECT_EQ(failed.Error().code, 500);
    }
    submit(3);
    EXPECT_TRUE(answers[3].get_future().get());
    EXPECT_EQ(calls, 3);
}

} // namespace
} // namespace tumbra::backend::test
