#include "util/GlobalConfigData.h"

#include "core/ConfigAsset.h"

namespace Korvel {

namespace {
// Lines come from any thread; the first one may arrive before the main thread loaded the asset.
std::mutex& InstanceMutex() {
    static std::mutex mutex;
    return mutex;
}
} // namespace

GlobalConfigData* GlobalConfigData::Instance() {
    std::lock_guard lock(InstanceMutex());
    return ConfigAsset<GlobalConfigData>::Get("GlobalConfigData");
}

void GlobalConfigData::InitStatic() {
    std::lock_guard lock(InstanceMutex());
    ConfigAsset<GlobalConfigData>::Unload();
}

GlobalConfigData* ConfigLog::GlobalConfigData() {
    return ::Korvel::GlobalConfigData::Instance();
}

} // namespace Korvel
