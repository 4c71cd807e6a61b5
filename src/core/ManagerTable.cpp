#include "core/ManagerTable.h"

#include "core/GlobalEventManager.h"
#include "core/GlobalManagerTable.h"

namespace Korvel::Tumbra {

// Both registries share one slot for the bus, so they always hand out the same object.
GlobalEventManager* ManagerTable::EventManager() {
    return detail::ManagerSlot<GlobalEventManager, GlobalEventManager>::Find();
}

} // namespace Korvel::Tumbra

namespace Korvel {

GlobalEventManager* GlobalManagerTable::EventManager() {
    return Tumbra::ManagerTable::EventManager();
}

} // namespace Korvel
