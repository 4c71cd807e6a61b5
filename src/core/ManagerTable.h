#pragma once
// The registry of the game scene's managers. Each accessor returns the first active manager of its
// type, kept until that object is destroyed (then the next read searches again); nullptr when none.
#include "core/ManagerSlot.h"
#include "core/ManagerTypes.h"

namespace Korvel {
class GlobalEventManager;
}

namespace Korvel::Tumbra {

class ManagerTable {
public:
    template <class T = ::Korvel::Tumbra::UIManager> static T* UIManager() {
        return detail::ManagerSlot<ManagerTable, T>::Find();
    }
    template <class T = ::Korvel::Tumbra::MapManager> static T* MapManager() {
        return detail::ManagerSlot<ManagerTable, T>::Find();
    }
    template <class T = ::Korvel::Tumbra::GameFlowManager> static T* GameFlowManager() {
        return detail::ManagerSlot<ManagerTable, T>::Find();
    }
    template <class T = ::Korvel::Tumbra::PlayerManager> static T* PlayerManager() {
        return detail::ManagerSlot<ManagerTable, T>::Find();
    }
    // The game scene's popup controller: the first active one whose isGlobal is false.
    template <class T = ::Korvel::Tumbra::PopupController> static T* PopupController() {
        return detail::ManagerSlot<ManagerTable, T>::template FindByGlobalFlag<false>();
    }
    // The one bus; listeners register through this accessor.
    static GlobalEventManager* EventManager();
};

} // namespace Korvel::Tumbra
