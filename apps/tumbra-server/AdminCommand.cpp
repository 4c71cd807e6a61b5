/*
 * Carries out one operator command straight on the data folder's SQLite store, with no server in
 * between. RunAdmin checks that the folder exists, passes export-analytics to the analytics
 * service and everything else to Run. Run opens the store with a database of just the one named
 * instance, then reads or writes through it as an operator caller. Results are printed to out;
 * failures come back as a Status.
 */
#include "AdminCommand.h"

#include <ostream>

#include "backend/db/Database.h"
#include "backend/db/Tree.h"
#include "backend/db/Validation.h"
#include "backend/store/DataDirLock.h"
#include "backend/store/StoreFiles.h"

namespace tumbra::server {

using namespace tumbra::backend;
using nlohmann::json;

namespace {

common::Status Run(const Settings& settings, const AdminRequest& request, std::ostream& out) {
    bool known = false;
    for (const InstanceSettings& instance : settings.instances)
        known = known || instance.key == request.instance;
    if (!known) {
        std::string message = "unknown instance \"" + request.instance + "\"; the settings list:";
        for (const InstanceSettings& instance : settings.instances)
            message += " " + instance.key;
        return BadRequest(message);
    }
    // Stays null for a delete, which then goes through the same Set as a write.
    json value;
    if (request.verb == "set") {
        if (!NestingWithin(request.json, kMaxDepth + 1))
            return BadRequest("the value nests deeper than 32 levels");
        // With exceptions off, bad text yields a discarded value instead of a throw.
        value = json::parse(request.json, nullptr, false);
        if (value.is_discarded()) return BadRequest("the value is not valid JSON");
    }
    const std::filesystem::path file = DatabaseStoreFile(settings.dataDir);
    std::error_code ec;
    // Reading a folder that was never served would print null as if the node were empty.
    if (request.verb == "get" && !std::filesystem::exists(file, ec))
        return common::Fail(settings.dataDir.string() + " holds no tumbra-server database", 404);
    // Writes would change the files behind a running server's memory image.
    std::unique_ptr<DataDirLock> lock;
    if (request.verb != "get") {
        common::Result<std::unique_ptr<DataDirLock>> acquired = DataDirLock::Acquire(settings.dataDir);
        if (!acquired) return acquired.Error();
        lock = std::move(*acquired);
    }
    // Store and database are declared after the lock, so they are destroyed before it: the folder
    // is released only once the store is closed.
    common::Result<std::unique_ptr<Store>> store = OpenSqliteStore(file, SyncMode::Full);
    if (!store) return store.Error();
    common::Result<std::unique_ptr<Database>> database =
        Database::Open(**store, {{request.instance, request.instance, nullptr}}, request.instance);
    if (!database) return database.Error();
    Instance& instance = *(*database)->FindByKey(request.instance);
    Caller operatorCaller;
    operatorCaller.isOperator = true;
    Path path = protocol::SplitPath(request.path);
    if (request.verb == "get") {
        return instance.Read(path, operatorCaller, [&](const json* node) {
            // A null pointer prints as JSON null, so an absent node is no failure.
            out << tree::Dump(node ? *node : json(), true) << "\n";
        });
    }
    common::Result<json> written = instance.Set(path, std::move(value), operatorCaller);
    if (!written) return written.Error();
    out << tree::Dump(*written, true) << "\n";
    return {};
}

} // namespace

common::Status RunAdmin(const Settings& settings, const AdminRequest& request, std::ostream& out) {
    std::error_code ec;
    // With ec given, an error while looking counts as no folder instead of throwing.
    if (!std::filesystem::is_directory(settings.dataDir, ec))
        return common::Fail("no data folder at " + settings.dataDir.string() + " (check --data-dir)", 404);
    if (request.verb == "export-analytics") return AnalyticsService::Export(settings.dataDir, out);
    return Run(settings, request, out);
}

} // namespace tumbra::server
