#pragma once
// A configuration asset of which one instance is shared per type within a world, loaded from "Data/"
// followed by the type's full name. Run-time changes to its fields are seen by every reader in that
// world, never by another world.
//
//   class GameConfigData : public Korvel::SingletonSO<GameConfigData> {
//       static constexpr const char* FullTypeName = "Korvel.Tumbra.GameConfigData"; ...
//   };
#include <string>

#include "engine/world/World.h"
#include "util/ConfigAsset.h"

namespace Korvel {

template <class T> class SingletonSO {
public:
    // The current world's asset; nullptr while it is missing or malformed, read again on the next
    // call. Kept with the generation it was read in, so an Unload is seen.
    static T* Instance() {
        Kept& kept = engine::World::Current().Local<Kept>();
        const int now = ConfigAsset<T>::Generation();
        if (kept.instance && kept.generation == now) return kept.instance;
        kept.instance = ConfigAsset<T>::Get(ResourcePath());
        kept.generation = now;
        return kept.instance;
    }
    static std::string ResourcePath() { return std::string("Data/") + T::FullTypeName; }

protected:
    SingletonSO() = default;

private:
    struct Kept {
        T* instance = nullptr;
        int generation = -1;
    };
};

} // namespace Korvel
