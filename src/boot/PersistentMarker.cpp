/*
 * Keeps its object alive across scene loads, from Start on.
 */
#include "boot/PersistentMarker.h"

#include "engine/scene/GameObject.h"

namespace Korvel {

void PersistentMarker::Start() {
    engine::DontDestroyOnLoad(gameObject());
}

} // namespace Korvel
