#include "AdminCommand.h"

#include <ostream>

#include "backend/db/Database.h"
#include "backend/db/Tree.h"
#include "backend/db/Validation.h"
#include "backend/store/DataDirLock.h"

namespace tumbra::server {

using namespace tumbra::backend;
using nlohmann::json;

int RunAdmin(const Settings& settings, const AdminRequest& request, std::ostream& out, std::ostream& err) {
    try {
        bool known = false;
        for (const InstanceSettings& instance : settings.instances)
            known = known || instance.key == request.instance;
        if (!known) {
            err << "unknown instance \"" << request.instance << "\"; the settings list:";
            for (const InstanceSettings& instance : settings.instances)
                err << " " << instance.key;
            err << "\n";
            return 2;
        }
        json value;
        if (request.verb == "set") {
            if (!NestingWithin(request.json, kMaxDepth + 1)) {
                err << "the value nests deeper than 32 levels\n";
                return 2;
            }
            value = json::parse(request.json, nullptr, false);
            if (value.is_discarded()) {
                err << "the value is not valid JSON\n";
                return 2;
            }
        }
        if (!std::filesystem::exists(settings.dataDir / "database.sqlite")) {
            if (request.verb == "get") {
                out << "null\n";
                return 0;
            }
            std::filesystem::create_directories(settings.dataDir);
        }
        // Writes would change the files behind a running server's memory image.
        std::unique_ptr<DataDirLock> lock;
        if (request.verb != "get") lock = std::make_unique<DataDirLock>(settings.dataDir);
        auto store = OpenSqliteStore(settings.dataDir / "database.sqlite", SyncMode::Full);
        Database database(*store, {{request.instance, request.instance, nullptr}}, request.instance);
        Instance& instance = *database.FindByKey(request.instance);
        Caller operatorCaller;
        operatorCaller.isOperator = true;
        Path path = protocol::SplitPath(request.path);
        std::optional<Failure> failure;
        if (request.verb == "get") {
            failure = instance.Read(path, operatorCaller, [&](const json* node) {
                out << tree::Dump(node ? *node : json(), true) << "\n";
            });
        } else {
            json written;
            failure = instance.Set(path, std::move(value), operatorCaller, written);
            if (!failure) out << tree::Dump(written, true) << "\n";
        }
        if (failure) {
            err << failure->message << "\n";
            return 1;
        }
        return 0;
    } catch (const std::exception& error) {
        err << error.what() << "\n";
        return 1;
    }
}

} // namespace tumbra::server
