#include "util/GlobalConfigData.h"

#include "engine/world/World.h"
#include "util/ConfigAsset.h"

namespace Korvel {

namespace {
constexpr const char* kResourceName = "GlobalConfigData";

// The outcome of a world's last look for the asset, missing included, for the generation of assets it
// was taken in: a line costs no file probe even while the asset is missing.
struct Kept {
    GlobalConfigData* asset = nullptr;
    int generation = -1;
};

common::Result<GlobalConfigData*> Load(engine::World& world) {
    Kept& kept = world.Local<Kept>();
    common::Result<GlobalConfigData*> loaded = ConfigAsset<GlobalConfigData>::Load(kResourceName);
    kept.asset = loaded ? *loaded : nullptr;
    kept.generation = ConfigAsset<GlobalConfigData>::Generation();
    return loaded;
}
} // namespace

GlobalConfigData* GlobalConfigData::Instance() {
    engine::World* world = engine::World::TryCurrent();
    if (!world) return nullptr;
    const Kept& kept = world->Local<Kept>();
    if (kept.generation == ConfigAsset<GlobalConfigData>::Generation()) return kept.asset;
    return Load(*world).ValueOr(nullptr);
}

common::Status GlobalConfigData::Reload() {
    ConfigAsset<GlobalConfigData>::Unload();
    if (common::Result<GlobalConfigData*> loaded = Load(engine::World::Current()); !loaded)
        return loaded.Error();
    return {};
}

void GlobalConfigData::InitStatic() {
    if (engine::World::TryCurrent()) ConfigAsset<GlobalConfigData>::Unload();
}

GlobalConfigData* ConfigLog::GlobalConfigData() {
    return ::Korvel::GlobalConfigData::Instance();
}

} // namespace Korvel
