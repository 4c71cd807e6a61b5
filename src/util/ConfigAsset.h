#pragma once
// Configuration assets: JSON content files read into records by resource path, loaded once a world
// and shared by reference within it. A missing asset reads as nullptr and is looked for again on the next
// read; a malformed one is reported once (file, line and field) and treated as missing. The start-up check
// passes a list that receives every problem, so the game does not start without its rules.
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "engine/world/World.h"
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

// The assets of one type a world has loaded, and how often they were dropped.
template <class T> struct LoadedAssets {
    std::map<std::string, std::unique_ptr<T>> byPath;
    int generation = 0;
};

template <FieldRecord T> class ConfigAsset {
public:
    // The asset at the resource path ("Data/Korvel.Tumbra.PlayerConfigData") as the current world
    // loaded it from its content. When it is missing or malformed, each problem is added to
    // `problems` if given. Each world keeps its own, so worlds on several threads (the verifier, the
    // lab) read their own content without a lock.
    static T* Get(const std::string& resourcePath, std::vector<std::string>* problems = nullptr) {
        auto& loaded = Loaded().byPath;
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
    // Drops the current world's loaded assets of this type: the next read loads them again (tests,
    // content reload).
    static void Unload() {
        LoadedAssets<T>& loaded = Loaded();
        loaded.byPath.clear();
        ++loaded.generation;
        detail::ForgetReports();
    }
    // Changes on every Unload of the current world, so holders of a cached pointer know it went stale.
    static int Generation() { return Loaded().generation; }

private:
    static LoadedAssets<T>& Loaded() { return engine::World::Current().Local<LoadedAssets<T>>(); }
};

} // namespace Korvel
