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

void ReportOnce(engine::LogLevel level, const std::string& text,
                std::vector<std::string>* problems = nullptr) {
    // The start-up check hears of every problem, also of one the log has already said.
    if (problems) problems->push_back(text);
    bool first = false;
    {
        std::lock_guard lock(ReportedMutex());
        first = Reported().insert(text).second;
    }
    if (first) engine::Log::Write(level, text);
}
} // namespace

std::optional<nlohmann::json> LoadAssetJson(const std::string& resourcePath, std::filesystem::path* file,
                                            std::vector<std::string>* problems) {
    *file = engine::Resources::Resolve(resourcePath, ".json");
    auto json = engine::Resources::LoadJsonFile(*file);
    if (!json) {
        bool missing = json.Error().code == engine::Resources::kMissing;
        ReportOnce(missing ? engine::LogLevel::Warning : engine::LogLevel::Error,
                   missing
                       ? "Configuration asset " + resourcePath + " not found: " + file->string()
                       : "Configuration asset " + resourcePath + " is unreadable: " + json.Error().message,
                   problems);
        return std::nullopt;
    }
    return std::move(*json);
}

bool AcceptAsset(const std::string& resourcePath, const FieldReader& reader,
                 std::vector<std::string>* problems) {
    for (const auto& w : reader.Warnings())
        ReportOnce(engine::LogLevel::Warning, w);
    if (reader.Ok()) return true;
    for (const auto& e : reader.Errors())
        ReportOnce(engine::LogLevel::Error, e, problems);
    ReportOnce(engine::LogLevel::Error,
               "Configuration asset " + resourcePath + " is malformed and is not used until it is fixed");
    return false;
}

void ForgetReports() {
    std::lock_guard lock(ReportedMutex());
    Reported().clear();
}

} // namespace Korvel::detail
