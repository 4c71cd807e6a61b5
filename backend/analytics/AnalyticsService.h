#pragma once

#include "backend/auth/Sqlite.h"

#include <filesystem>
#include <iosfwd>
#include <memory>
#include <mutex>

#include "common/Result.h"

#include "backend/http/Router.h"
#include "backend/limits/RateLimiter.h"

namespace tumbra::backend {

struct AnalyticsBatch;

// What the ingest lets in; all off unless set.
struct AnalyticsLimits {
    RateLimit batchesPerAddress;  // refused on the header, before the body is read
    RateLimit batchesPerInstance; // by the batch's appInstanceId
    // The store's size; beyond it the oldest events go first. 0: no bound.
    std::uint64_t maxStoreBytes = 0;
    LimitClock clock;
};

// Takes analytics event batches over HTTP and keeps them in <dataDir>/analytics.sqlite until an
// operator exports them. Safe to call from the HTTP server's worker threads.
class AnalyticsService {
public:
    // Opens (creating if needed) <dataDir>/analytics.sqlite; `dataDir` may be a folder of its own,
    // so that events filling a disk never take the players' data with them.
    static common::Result<std::unique_ptr<AnalyticsService>> Open(const std::filesystem::path& dataDir,
                                                                  const AnalyticsLimits& limits = {});
    AnalyticsService(lite::Database db, const AnalyticsLimits& limits);

    // POST /analytics/v1/batch: {"appInstanceId", "events": [...]} -> {"accepted": n}.
    void RegisterRoutes(Router& router);

    // Stores every event of the batch in one transaction; returns how many were stored.
    common::Result<std::size_t> Store(const AnalyticsBatch& batch);

    // Prints every stored event as one JSON object a line, oldest first. A folder without a store
    // fails with code 404, an unreadable store or output with 0.
    static common::Status Export(const std::filesystem::path& dataDir, std::ostream& out);

private:
    std::size_t StoreOrThrow(const AnalyticsBatch& batch);
    // Drops the oldest events while the store is past its size; under mutex_.
    void Trim();

    RateLimiter byAddress_;
    RateLimiter byInstance_;
    const std::uint64_t maxStoreBytes_;
    std::mutex mutex_;
    lite::Database db_;
};

} // namespace tumbra::backend
