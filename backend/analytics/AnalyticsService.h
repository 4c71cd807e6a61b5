#pragma once

#include "backend/auth/Sqlite.h"

#include <filesystem>
#include <iosfwd>
#include <memory>
#include <mutex>

#include "common/Result.h"

#include "backend/http/Router.h"

namespace tumbra::backend {

struct AnalyticsBatch;

// Takes analytics event batches over HTTP and keeps them in <dataDir>/analytics.sqlite until an
// operator exports them. Safe to call from the HTTP server's worker threads.
class AnalyticsService {
public:
    // Opens (creating if needed) <dataDir>/analytics.sqlite.
    static common::Result<std::unique_ptr<AnalyticsService>> Open(const std::filesystem::path& dataDir);
    explicit AnalyticsService(lite::Database db);

    // POST /analytics/v1/batch: {"appInstanceId", "events": [...]} -> {"accepted": n}.
    void RegisterRoutes(Router& router);

    // Stores every event of the batch in one transaction; returns how many were stored.
    common::Result<std::size_t> Store(const AnalyticsBatch& batch);

    // Prints every stored event as one JSON object a line, oldest first. A folder without a store
    // fails with code 404, an unreadable store or output with 0.
    static common::Status Export(const std::filesystem::path& dataDir, std::ostream& out);

private:
    std::size_t StoreOrThrow(const AnalyticsBatch& batch);

    std::mutex mutex_;
    lite::Database db_;
};

} // namespace tumbra::backend
