#include "util/ConfigAsset.h"

#include <mutex>
#include <set>

#include "engine/log/Log.h"
#include "engine/resources/Resources.h"

namespace Korvel::detail {

namespace {
// Problems already reported: a content mistake is said once, not on every read that retries nor in
// every world that reads it. Part of the log, which is the process's one object, not a world's.
std::set<std::string>& Reported() {
    static std::set<std::string> reported;
    return reported;
}

// Worlds on several threads report into the one set.
std::mutex& ReportedMutex() {
    static std::mutex mutex;
    return mutex;
}

void ReportOnce(engine::LogLevel level, const std::string& text) {
    bool first = false;
    {
        std::lock_guard lock(ReportedMutex());
        first = Reported().insert(text).second;
    }
    if (first) engine::Log::Write(level, text);
}
} // namespace

common::Result<nlohmann::json> LoadAssetJson(const std::string& resourcePath, std::filesystem::path* file) {
    *file = engine::Resources::Resolve(resourcePath, ".json");
    auto json = engine::Resources::LoadJsonFile(*file);
    if (json) return std::move(*json);
    const bool missing = json.Error().code == engine::Resources::kMissing;
    const std::string problem =
        missing ? "Configuration asset " + resourcePath + " not found: " + file->string()
                : "Configuration asset " + resourcePath + " is unreadable: " + json.Error().message;
    ReportOnce(missing ? engine::LogLevel::Warning : engine::LogLevel::Error, problem);
    return common::Fail(problem);
}

common::Status AcceptAsset(const std::string& resourcePath, const FieldReader& reader) {
    for (const auto& w : reader.Warnings())
        ReportOnce(engine::LogLevel::Warning, w);
    if (reader.Ok()) return {};
    std::string errors;
    for (const auto& e : reader.Errors()) {
        ReportOnce(engine::LogLevel::Error, e);
        errors += (errors.empty() ? "" : "\n") + e;
    }
    const std::string unused =
        "Configuration asset " + resourcePath + " is malformed and is not used until it is fixed";
    ReportOnce(engine::LogLevel::Error, unused);
    return common::Fail(errors.empty() ? unused : errors);
}

void ForgetReports() {
    std::lock_guard lock(ReportedMutex());
    Reported().clear();
}

} // namespace Korvel::detail
