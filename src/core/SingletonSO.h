#pragma once
// A configuration asset of which one instance is shared per type, loaded from "Data/" followed by the
// type's full name. Run-time changes to its fields are seen by every reader.
//
//   class GameConfigData : public Korvel::SingletonSO<GameConfigData> {
//       static constexpr const char* FullTypeName = "Korvel.Tumbra.GameConfigData"; ...
//   };
#include <atomic>
#include <string>

#include "util/ConfigAsset.h"

namespace Korvel {

template <class T> class SingletonSO {
public:
    // nullptr while the asset is missing or malformed; read again on the next call.
    // Safe from several threads: the pointer is published with the generation it was read in.
    static T* Instance() {
        static std::atomic<T*> instance{nullptr};
        static std::atomic<int> generation{-1};
        T* found = instance.load(std::memory_order_acquire);
        if (found && generation.load(std::memory_order_acquire) == ConfigAsset<T>::Generation()) return found;
        const int now = ConfigAsset<T>::Generation();
        found = ConfigAsset<T>::Get(ResourcePath());
        instance.store(found, std::memory_order_release);
        generation.store(now, std::memory_order_release);
        return found;
    }
    static std::string ResourcePath() { return std::string("Data/") + T::FullTypeName; }

protected:
    SingletonSO() = default;
};

} // namespace Korvel
