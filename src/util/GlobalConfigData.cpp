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

GlobalConfigData* Load(engine::World& world, std::vector<std::string>* problems) {
    Kept& kept = world.Local<Kept>();
    kept.asset = ConfigAsset<GlobalConfigData>::Get(kResourceName, problems);
    kept.generation = ConfigAsset<GlobalConfigData>::Generation();
    return kept.asset;
}
} // namespace

GlobalConfigData* GlobalConfigData::Instance() {
    engine::World* world = engine::World::TryCurrent();
    if (!world) return nullptr;
    const Kept& kept = world->Local<Kept>();
    if (kept.generation == ConfigAsset<GlobalConfigData>::Generation()) return kept.asset;
    return Load(*world, nullptr);
}

GlobalConfigData* GlobalConfigData::Reload(std::vector<std::string>& problems) {
    ConfigAsset<GlobalConfigData>::Unload();
    return Load(engine::World::Current(), &problems);
}

void GlobalConfigData::InitStatic() {
    if (engine::World::TryCurrent()) ConfigAsset<GlobalConfigData>::Unload();
}

GlobalConfigData* ConfigLog::GlobalConfigData() {
    return ::Korvel::GlobalConfigData::Instance();
}

} // namespace Korvel
