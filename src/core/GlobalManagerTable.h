#pragma once
// The registry of the managers that live as long as the app runs. Same rules as ManagerTable.
#include "core/ManagerSlot.h"
#include "core/ManagerTypes.h"

namespace Korvel {

class GlobalEventManager;

class GlobalManagerTable {
public:
    template <class T = ::Korvel::RankingManager> static T* RankingManager() {
        return detail::ManagerSlot<GlobalManagerTable, T>::Find();
    }
    // The app-wide popup controller: the first active one whose isGlobal is true.
    template <class T = ::Korvel::Tumbra::PopupController> static T* PopupController() {
        return detail::ManagerSlot<GlobalManagerTable, T>::template FindByGlobalFlag<true>();
    }
    template <class T = ::Korvel::GlobalTimeManager> static T* TimeManager() {
        return detail::ManagerSlot<GlobalManagerTable, T>::Find();
    }
    template <class T = ::Korvel::GlobalAnalyticsManager> static T* AnalyticsManager() {
        return detail::ManagerSlot<GlobalManagerTable, T>::Find();
    }
    template <class T = ::Korvel::GlobalFirebaseManager> static T* FirebaseManager() {
        return detail::ManagerSlot<GlobalManagerTable, T>::Find();
    }
    template <class T = ::Korvel::GlobalDataManager> static T* DataManager() {
        return detail::ManagerSlot<GlobalManagerTable, T>::Find();
    }
    template <class T = ::Korvel::GlobalSoundManager> static T* SoundManager() {
        return detail::ManagerSlot<GlobalManagerTable, T>::Find();
    }
    template <class T = ::Korvel::GlobalFlowManager> static T* FlowManager() {
        return detail::ManagerSlot<GlobalManagerTable, T>::Find();
    }
    template <class T = ::Korvel::GlobalAdsManager> static T* AdsManager() {
        return detail::ManagerSlot<GlobalManagerTable, T>::Find();
    }
    template <class T = ::Korvel::GDPRManager> static T* GDPRManager() {
        return detail::ManagerSlot<GlobalManagerTable, T>::Find();
    }
    // The same bus as ManagerTable::EventManager.
    static GlobalEventManager* EventManager();
};

} // namespace Korvel
