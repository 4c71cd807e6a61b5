#pragma once
// A configuration asset of which one instance is shared per type, loaded from "Data/" followed by the
// type's full name. Run-time changes to its fields are seen by every reader.
//
//   class GameConfigData : public Korvel::SingletonSO<GameConfigData> {
//       static constexpr const char* FullTypeName = "Korvel.Tumbra.GameConfigData"; ...
//   };
#include <string>

#include "util/ConfigAsset.h"

namespace Korvel {

template <class T> class SingletonSO {
public:
    // nullptr while the asset is missing or malformed; read again on the next call.
    static T* Instance() {
        static T* instance = nullptr;
        static int generation = -1;
        if (instance && generation == ConfigAsset<T>::Generation()) return instance;
        instance = ConfigAsset<T>::Get(ResourcePath());
        generation = ConfigAsset<T>::Generation();
        return instance;
    }
    static std::string ResourcePath() { return std::string("Data/") + T::FullTypeName; }

protected:
    SingletonSO() = default;
};

} // namespace Korvel
