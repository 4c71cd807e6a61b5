#pragma once
// Configuration assets: JSON content files read into records by resource path, loaded once and
// shared by reference. A missing asset reads as nullptr and is looked for again on the next read; a
// malformed one is reported once (file, line and field) and treated as missing. The start-up check
// passes a list that receives every problem, so the game does not start without its rules.
#include <atomic>
#include <map>
#include <memory>
#include <mutex>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "util/FieldJson.h"

namespace Korvel {

namespace detail {
// Reads the JSON of an asset; reports a missing or unreadable file once per distinct problem, and adds
// it to `problems` when given.
std::optional<nlohmann::json> LoadAssetJson(const std::string& resourcePath, std::filesystem::path* file,
                                            std::vector<std::string>* problems);
// Reports the problems of a parsed asset (each once, errors also to `problems`); true when usable.
bool AcceptAsset(const std::string& resourcePath, const FieldReader& reader,
                 std::vector<std::string>* problems);
void ForgetReports();
} // namespace detail

template <FieldRecord T> class ConfigAsset {
public:
    // The asset at the resource path ("Data/Korvel.Tumbra.PlayerConfigData"). When it is missing or
    // malformed, each problem is added to `problems` if given.
    // Worlds on several threads (the verifier, the lab) may read the same asset first at once.
    static T* Get(const std::string& resourcePath, std::vector<std::string>* problems = nullptr) {
        std::lock_guard lock(Mutex());
        auto& loaded = Loaded();
        if (auto it = loaded.find(resourcePath); it != loaded.end()) return it->second.get();
        std::filesystem::path file;
        auto json = detail::LoadAssetJson(resourcePath, &file, problems);
        if (!json) return nullptr;
        auto asset = std::make_unique<T>();
        FieldReader reader(file);
        reader.Read(*json, "", *asset);
        if (!detail::AcceptAsset(resourcePath, reader, problems)) return nullptr;
        T* raw = asset.get();
        loaded.emplace(resourcePath, std::move(asset));
        return raw;
    }
    // Drops the loaded assets of this type: the next read loads them again (tests, content reload).
    static void Unload() {
        std::lock_guard lock(Mutex());
        Loaded().clear();
        ++Generation();
        detail::ForgetReports();
    }
    // Changes on every Unload, so holders of a cached pointer know it went stale.
    static std::atomic<int>& Generation() {
        static std::atomic<int> generation{0};
        return generation;
    }

private:
    static std::mutex& Mutex() {
        static std::mutex mutex;
        return mutex;
    }
    static std::map<std::string, std::unique_ptr<T>>& Loaded() {
        static std::map<std::string, std::unique_ptr<T>> loaded;
        return loaded;
    }
};

} // namespace Korvel
