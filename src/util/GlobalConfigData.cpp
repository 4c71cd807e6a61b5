#include "util/GlobalConfigData.h"

#include "util/ConfigAsset.h"

namespace Korvel {

std::mutex& GlobalConfigData::Lock() {
    static std::mutex mutex;
    return mutex;
}

namespace {
constexpr const char* kResourceName = "GlobalConfigData";

// The outcome of the last look for the asset, missing included, for the generation of assets it was
// taken in: a line costs no file probe even while the asset is missing. Guarded by Lock().
struct Kept {
    GlobalConfigData* asset = nullptr;
    int generation = -1;
};
Kept& KeptAsset() {
    static Kept kept;
    return kept;
}

GlobalConfigData* LoadLocked(std::vector<std::string>* problems) {
    Kept& kept = KeptAsset();
    kept.asset = ConfigAsset<GlobalConfigData>::Get(kResourceName, problems);
    kept.generation = ConfigAsset<GlobalConfigData>::Generation();
    return kept.asset;
}
} // namespace

GlobalConfigData* GlobalConfigData::InstanceLocked() {
    const Kept& kept = KeptAsset();
    if (kept.generation == ConfigAsset<GlobalConfigData>::Generation()) return kept.asset;
    return LoadLocked(nullptr);
}

GlobalConfigData* GlobalConfigData::Reload(std::vector<std::string>& problems) {
    std::lock_guard lock(Lock());
    ConfigAsset<GlobalConfigData>::Unload();
    return LoadLocked(&problems);
}

GlobalConfigData* GlobalConfigData::Instance() {
    std::lock_guard lock(Lock());
    return InstanceLocked();
}

void GlobalConfigData::InitStatic() {
    std::lock_guard lock(Lock());
    ConfigAsset<GlobalConfigData>::Unload();
}

void ConfigLog::SetIsUseFirebaseLog(bool on) {
    std::lock_guard lock(::Korvel::GlobalConfigData::Lock());
    isUseFirebaseLog = on;
}

void ConfigLog::SetIsUseLogGlobal(bool on) {
    std::lock_guard lock(::Korvel::GlobalConfigData::Lock());
    isUseLogGlobal = on;
}

GlobalConfigData* ConfigLog::GlobalConfigData() {
    return ::Korvel::GlobalConfigData::Instance();
}

} // namespace Korvel
