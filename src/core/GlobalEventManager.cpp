#include "core/GlobalEventManager.h"

#include <algorithm>

#include "util/Helper.h"

namespace Korvel {

void GlobalEventManager::AddListener(Tumbra::EventType eventType, const OnEvent& listener) {
    listenerList[Helper::EnumToInt(eventType)].push_back(listener);
}

void GlobalEventManager::AddListeners(std::span<const Tumbra::EventType> eventTypes,
                                      const OnEvent& listener) {
    for (Tumbra::EventType type : eventTypes)
        AddListener(type, listener);
}

void GlobalEventManager::RemoveListener(Tumbra::EventType eventType, const OnEvent& listener) {
    auto it = listenerList.find(Helper::EnumToInt(eventType));
    if (it == listenerList.end()) return;
    auto& list = it->second;
    auto found = std::find(list.begin(), list.end(), listener);
    if (found != list.end()) list.erase(found);
}

void GlobalEventManager::RemoveListeners(std::span<const Tumbra::EventType> eventTypes,
                                         const OnEvent& listener) {
    for (Tumbra::EventType type : eventTypes)
        RemoveListener(type, listener);
}

void GlobalEventManager::RemoveEvent(Tumbra::EventType eventType) {
    auto it = listenerList.find(Helper::EnumToInt(eventType));
    if (it != listenerList.end()) it->second.clear();
}

void GlobalEventManager::RemoveAllEvent() {
    for (auto& [key, list] : listenerList)
        list.clear();
}

void GlobalEventManager::PostNotification(Tumbra::EventType eventType, engine::Component* sender,
                                          EventPayload param) {
    auto it = listenerList.find(Helper::EnumToInt(eventType));
    if (it == listenerList.end()) return;
    const ListenerList& list = it->second;
    // The length is read again at every step: a listener added during the delivery is called too.
    for (size_t i = 0; i < list.size(); ++i) {
        OnEvent listener = list[i];
        if (listener) listener(eventType, sender, param);
    }
}

size_t GlobalEventManager::ListenerCount(Tumbra::EventType eventType) const {
    auto it = listenerList.find(Helper::EnumToInt(eventType));
    return it == listenerList.end() ? 0 : it->second.size();
}

} // namespace Korvel
