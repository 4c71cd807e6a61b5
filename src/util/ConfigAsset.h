#pragma once
// Configuration assets: JSON content files read into records by resource path, loaded once and
// shared by reference. A missing asset reads as nullptr and is looked for again on the next read; a
// malformed one is reported once (file, line and field) and treated as missing.
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "util/FieldJson.h"

namespace Korvel {

namespace detail {
// Reads the JSON of an asset; reports a missing or unreadable file once per distinct problem.
std::optional<nlohmann::json> LoadAssetJson(const std::string& resourcePath, std::filesystem::path* file);
// Reports the problems of a parsed asset (each once); true when the asset is usable.
bool AcceptAsset(const std::string& resourcePath, const FieldReader& reader);
void ForgetReports();
} // namespace detail

template <FieldRecord T> class ConfigAsset {
public:
    // The asset at the resource path ("Data/Korvel.Tumbra.PlayerConfigData").
    static T* Get(const std::string& resourcePath) {
        auto& loaded = Loaded();
        if (auto it = loaded.find(resourcePath); it != loaded.end()) return it->second.get();
        std::filesystem::path file;
        auto json = detail::LoadAssetJson(resourcePath, &file);
        if (!json) return nullptr;
        auto asset = std::make_unique<T>();
        FieldReader reader(file);
        reader.Read(*json, "", *asset);
        if (!detail::AcceptAsset(resourcePath, reader)) return nullptr;
        T* raw = asset.get();
        loaded.emplace(resourcePath, std::move(asset));
        return raw;
    }
    // Drops the loaded assets of this type: the next read loads them again (tests, content reload).
    static void Unload() {
        Loaded().clear();
        ++Generation();
        detail::ForgetReports();
    }
    // Changes on every Unload, so holders of a cached pointer know it went stale.
    static int& Generation() {
        static int generation = 0;
        return generation;
    }

private:
    static std::map<std::string, std::unique_ptr<T>>& Loaded() {
        static std::map<std::string, std::unique_ptr<T>> loaded;
        return loaded;
    }
};

} // namespace Korvel
