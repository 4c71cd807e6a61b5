#pragma once
// Configuration assets: JSON content files read into records by resource path, loaded once a world
// and shared by reference within it. A missing asset fails to load and is looked for again on the
// next read; a malformed one is reported once (file, line and field) and treated as missing. The
// start-up check reads why each failed, so the game does not start without its rules.
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>

#include "common/Result.h"
#include "engine/world/World.h"
#include "util/FieldJson.h"

namespace Korvel {

namespace detail {
// The JSON of an asset; a missing or unreadable file fails with its one problem, said once in the log.
common::Result<nlohmann::json> LoadAssetJson(const std::string& resourcePath, std::filesystem::path* file);
// Says the problems of a parsed asset once each; fails with its errors, one a line, when it is unusable.
common::Status AcceptAsset(const std::string& resourcePath, const FieldReader& reader);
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
    // loaded it from its content, or why it cannot be used (its problems, one a line). Each world
    // keeps its own, so worlds on several threads (the verifier, the lab) read their own content
    // without a lock.
    static common::Result<T*> Load(const std::string& resourcePath) {
        auto& loaded = Loaded().byPath;
        if (auto it = loaded.find(resourcePath); it != loaded.end()) return it->second.get();
        std::filesystem::path file;
        common::Result<nlohmann::json> json = detail::LoadAssetJson(resourcePath, &file);
        if (!json) return json.Error();
        auto asset = std::make_unique<T>();
        FieldReader reader(file);
        reader.Read(*json, "", *asset);
        if (common::Status usable = detail::AcceptAsset(resourcePath, reader); !usable) return usable.Error();
        T* raw = asset.get();
        loaded.emplace(resourcePath, std::move(asset));
        return raw;
    }
    // Load for play: nullptr while the asset is missing or malformed (the log has said why).
    static T* Get(const std::string& resourcePath) {
        common::Result<T*> asset = Load(resourcePath);
        return asset ? *asset : nullptr;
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
