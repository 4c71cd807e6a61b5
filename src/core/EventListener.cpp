/*
 * Connects a component's handler table to the event bus. RegisterEvents lets the subclass fill the
 * table and then subscribes one forwarding listener for its keys; when the bus delivers an event,
 * OnEvent looks up the handler by event number.
 */
#include "core/EventListener.h"

#include <vector>

#include "core/ManagerTable.h"
#include "engine/log/Log.h"
#include "util/Helper.h"

namespace Korvel {

void EventListener::OnEvent(Tumbra::EventType eventType, engine::Component*, EventPayload data) {
    auto it = eventActionDict.find(Helper::EnumToInt(eventType));
    if (it != eventActionDict.end() && it->second) it->second(data);
}

bool EventListener::RegisterEvents() {
    AddEvents();
    return RegisterEventTable();
}

bool EventListener::RegisterEventTable() {
    if (eventActionDict.empty()) return true;
    GlobalEventManager* bus = Tumbra::ManagerTable::EventManager();
    if (!bus) {
        engine::Log::Error("No active GlobalEventManager: the events of this component are not registered");
        return false;
    }
    std::vector<Tumbra::EventType> types;
    types.reserve(eventActionDict.size());
    for (const auto& [key, action] : eventActionDict)
        types.push_back(static_cast<Tumbra::EventType>(key));
    // The bus gets the types present now, so one added to the table later is not delivered. A
    // second call would subscribe again and run each handler twice per event.
    subscriptions_.push_back(bus->AddListeners(types, [this](Tumbra::EventType e, engine::Component* sender,
                                                             EventPayload p) { OnEvent(e, sender, p); }));
    return true;
}

void EventListener::AddEvent(Tumbra::EventType type, std::function<void()> handler) {
    // Assignment replaces an earlier handler of the same type.
    eventActionDict[Helper::EnumToInt(type)] = [h = std::move(handler)](EventPayload) { h(); };
}

void EventListener::ReportPayloadMismatch(Tumbra::EventType type, EventPayload payload) {
    engine::Log::Error("Event " + Helper::EnumToString(type) + " carried " +
                       (payload.empty() ? std::string("no payload") : std::string(payload.TypeName())) +
                       " instead of the record its handler reads");
}

} // namespace Korvel
