/*
 * Takes batches of analytics events over HTTP into one SQLite table and prints them back as lines
 * of JSON. A POST that passes the router's throttle and body limit is parsed, held to its app
 * instance's rate and handed to Store, which turns SQLite errors into a failed Result. Requests
 * share the one connection db_, so mutex_ is held across both the insert and the trim that follows
 * it. The table must exist before the service is constructed, which Open sees to. Export needs no
 * service object and opens the file through a connection of its own.
 */
#include "backend/analytics/AnalyticsService.h"

#include "backend/analytics/AnalyticsBatch.h"
#include "backend/store/StoreFiles.h"

#include <nlohmann/json.hpp>
#include <spdlog/spdlog.h>

#include <chrono>
#include <ostream>

namespace tumbra::backend {

namespace {

using nlohmann::json;

// 500 events of 25 parameters fit well below this; larger bodies are refused unread.
constexpr std::size_t kMaxBatchBytes = 1024 * 1024;

// Inserts leave `id` out, so SQLite assigns one above the largest present. Id order is therefore
// storing order, which Trim and Export rely on to find the oldest events.
constexpr const char* kSchema = R"sql(
CREATE TABLE IF NOT EXISTS analytics_events (
    id INTEGER PRIMARY KEY,
    received_at_ms INTEGER NOT NULL,
    app_instance_id TEXT NOT NULL,
    name TEXT NOT NULL,
    time_ms INTEGER NOT NULL,
    params TEXT NOT NULL
);
)sql";

// Wall-clock time, which can step backwards when the system clock is set.
std::int64_t NowMillis() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

} // namespace

AnalyticsService::AnalyticsService(lite::Database db, const AnalyticsLimits& limits)
    : byAddress_(limits.batchesPerAddress, limits.clock),
      byInstance_(limits.batchesPerInstance, limits.clock), maxStoreBytes_(limits.maxStoreBytes),
      db_(std::move(db)) {}

common::Result<std::unique_ptr<AnalyticsService>> AnalyticsService::Open(const std::filesystem::path& dataDir,
                                                                         const AnalyticsLimits& limits) {
    std::error_code ec;
    // Returns false for a folder that already exists, so only `ec` tells a failure.
    std::filesystem::create_directories(dataDir, ec);
    if (ec)
        return common::Fail("analytics: cannot create the data folder " + dataDir.string() + ": " +
                            ec.message());
    try {
        lite::Database db = lite::Database::Open(AnalyticsStoreFile(dataDir));
        db.Exec(kSchema);
        return std::make_unique<AnalyticsService>(std::move(db), limits);
    } catch (const lite::Error& error) {
        return common::Fail(std::string("analytics: ") + error.what());
    }
}

common::Result<std::size_t> AnalyticsService::Store(const AnalyticsBatch& batch) {
    try {
        return StoreOrThrow(batch);
    } catch (const lite::Error& error) {
        return common::Fail(std::string("the analytics store failed: ") + error.what(), 500);
    }
}

std::size_t AnalyticsService::StoreOrThrow(const AnalyticsBatch& batch) {
    // Read once, before waiting for the lock: the whole batch shares one arrival time, and a batch
    // that waited may be stored after one with a later time.
    const std::int64_t receivedAt = NowMillis();
    std::lock_guard lock(mutex_);
    lite::Transaction transaction(db_);
    lite::Statement insert(
        db_, "INSERT INTO analytics_events (received_at_ms, app_instance_id, name, time_ms, params) "
             "VALUES (?, ?, ?, ?, ?)");
    for (const AnalyticsEvent& event : batch.events) {
        insert.Bind(1, receivedAt).Bind(2, batch.appInstanceId).Bind(3, event.name).Bind(4, event.timeMillis);
        insert.Bind(5, event.params.dump());
        insert.Step();
        // SQLite needs a stepped statement reset before it can be bound and run again for the next
        // event.
        insert.Reset();
    }
    transaction.Commit();
    if (maxStoreBytes_) Trim();
    return batch.events.size();
}

void AnalyticsService::Trim() {
    auto usedBytes = [&] {
        // Deleting rows leaves the file's length as it is and moves emptied pages to the freelist,
        // so only pages in use show progress. With 1000 pages of 4096 bytes, 200 of them free,
        // this gives 800 * 4096 = 3276800.
        lite::Statement used(db_,
                             "SELECT (page_count - freelist_count) * page_size FROM pragma_page_count(), "
                             "pragma_freelist_count(), pragma_page_size()");
        used.Step();
        return static_cast<std::uint64_t>(used.Int(0));
    };
    // A tenth of the events at a time: the freed pages take the next batches, so the file stays
    // near its bound without being rewritten.
    for (int round = 0; round < 10 && usedBytes() > maxStoreBytes_; ++round) {
        // The division is integral, so MAX keeps a table of fewer than ten events shrinking: 5 /
        // 10 is 0, and one event goes. From 1000 events the rounds drop 100, then 90, then 81; ten
        // rounds leave about a third of a large table, and a later batch continues if that is
        // still too much.
        lite::Statement drop(db_, "DELETE FROM analytics_events WHERE id IN (SELECT id FROM analytics_events "
                                  "ORDER BY id LIMIT MAX(1, (SELECT COUNT(*) FROM analytics_events) / 10))");
        drop.Step();
    }
}

void AnalyticsService::RegisterRoutes(Router& router) {
    // Batches carry no credential: an app instance reports before anybody signs in.
    RouteOptions options(
        Authentication::Anyone(),
        Throttle::PerAddress(byAddress_, 429,
                             "too many analytics batches from this address; try again later"),
        BodyLimit::Bytes(kMaxBatchBytes, "the batch exceeds 1 MiB; send fewer events at a time"));
    options.tooDeep = "the batch nests deeper than 32 levels";
    // A batch is hundreds of inserts: off the connections' threads.
    options.runsAside = [](const Request&) { return true; };
    // The handler captures `this`, so the service must outlive the router's use of it.
    router.Add(
        "POST", "/analytics/v1/batch",
        [this](const Request& req, Response& res) {
            common::Result<AnalyticsBatch> parsed = ParseAnalyticsBatch(req.body);
            if (!parsed) {
                RefuseWithError(res, parsed.Error().code, parsed.Error().message);
                return;
            }
            // The instance id is inside the body, so unlike the address limit this one can refuse
            // only after parsing.
            if (!byInstance_.Allow(parsed->appInstanceId)) {
                RefuseWithError(res, 429,
                                "too many analytics batches from this app instance; try again later");
                return;
            }
            common::Result<std::size_t> accepted = Store(*parsed);
            if (!accepted) {
                spdlog::error("analytics: {}", accepted.Error().message);
                RefuseWithError(res, 500, "the analytics store failed; see the server log");
                return;
            }
            res.Set(json{{"accepted", *accepted}}.dump(), "application/json");
        },
        options);
}

common::Status AnalyticsService::Export(const std::filesystem::path& dataDir, std::ostream& out) {
    const auto file = AnalyticsStoreFile(dataDir);
    std::error_code ec;
    // With an error code passed, a path that cannot be examined also counts as absent and ends in
    // the 404.
    if (!std::filesystem::exists(file, ec)) {
        return common::Fail(
            "no analytics store at " + file.string() + " (is --data-dir the server's data folder?)", 404);
    }
    try {
        lite::Database db = lite::Database::Open(file, true);
        lite::Statement select(db, "SELECT id, received_at_ms, app_instance_id, name, time_ms, params "
                                   "FROM analytics_events ORDER BY id");
        while (select.Step()) {
            // Parsing without exceptions lets a row with unreadable params go out with an empty
            // object instead of ending the export.
            json params = json::parse(select.Text(5), nullptr, false);
            if (params.is_discarded()) params = json::object();
            out << json{{"id", select.Int(0)},
                        {"receivedAtMillis", select.Int(1)},
                        {"appInstanceId", select.Text(2)},
                        {"name", select.Text(3)},
                        {"timeMillis", select.Int(4)},
                        {"params", params}}
                       .dump()
                << '\n';
        }
        // Flushing first brings out write errors still hidden in the buffer, such as a full disk,
        // before the stream is tested.
        out.flush();
        if (!out) return common::Fail("the events could not be written out");
        return {};
    } catch (const lite::Error& error) {
        return common::Fail(error.what());
    }
}

} // namespace tumbra::backend
