#pragma once

#include "backend/auth/Sqlite.h"

#include <filesystem>
#include <iosfwd>
#include <mutex>

namespace httplib {
class Server;
}

namespace tumbra::backend {

struct AnalyticsBatch;

// Takes analytics event batches over HTTP and keeps them in <dataDir>/analytics.sqlite until an
// operator exports them. Safe to call from the HTTP server's worker threads.
class AnalyticsService {
public:
    // Throws std::runtime_error when the store cannot be opened.
    explicit AnalyticsService(const std::filesystem::path& dataDir);

    // POST /analytics/v1/batch: {"appInstanceId", "events": [...]} -> {"accepted": n}.
    void RegisterRoutes(httplib::Server& server);

    // Stores every event of the batch in one transaction; returns how many were stored.
    std::size_t Store(const AnalyticsBatch& batch);

    // Prints every stored event as one JSON object a line, oldest first. Returns a process exit
    // code: 0 on success, 1 (with a message on stderr) when there is no readable store.
    static int ExportCli(const std::filesystem::path& dataDir, std::ostream& out);

private:
    std::mutex mutex_;
    lite::Database db_;
};

} // namespace tumbra::backend
