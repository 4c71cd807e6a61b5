#include "util/GlobalConfigData.h"

#include "util/ConfigAsset.h"

namespace Korvel {

std::mutex& GlobalConfigData::Lock() {
    static std::mutex mutex;
    return mutex;
}

GlobalConfigData* GlobalConfigData::InstanceLocked() {
    return ConfigAsset<GlobalConfigData>::Get("GlobalConfigData");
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
