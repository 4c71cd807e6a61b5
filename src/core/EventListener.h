#pragma once
// The shape every listening component shares: a table from event number to one handler, filled by
// AddEvents and registered once with the bus, so a component receives exactly the types in its table.
// The component holds its subscriptions, so it leaves the bus when it is destroyed.
//
//   class GameFlowManager : public engine::Component, public Korvel::EventListener {
//       void AddEvents() override { AddEvent(EventType::GameOver, [this] { OnGameOver(); }); }
//       void Awake() override { RegisterEvents(); }
//   };
#include <functional>
#include <string>
#include <unordered_map>
#include <vector>

#include "core/GlobalEventManager.h"

namespace Korvel {

using EventAction = std::function<void(EventPayload)>;

class EventListener {
public:
    virtual ~EventListener() = default;

    // Routes an event to its handler; the sender is not used.
    void OnEvent(Tumbra::EventType eventType, engine::Component* sender, EventPayload data);

protected:
    EventListener() = default;
    // A copy starts with an empty table and unregistered: the original's handlers call the original.
    EventListener(const EventListener&) {}
    EventListener& operator=(const EventListener&) { return *this; }

    virtual void AddEvents() = 0;
    // AddEvents, then RegisterEventTable.
    bool RegisterEvents();
    // One listener for every type now in the table, through the scene registry's bus. An empty table
    // needs no bus; otherwise false (with an error line) when no bus is active.
    bool RegisterEventTable();

    // A handler without payload.
    void AddEvent(Tumbra::EventType type, std::function<void()> handler);
    // A handler of a record or enumeration payload; a payload of another type is reported and skipped.
    template <class P> void AddEvent(Tumbra::EventType type, std::function<void(const P&)> handler) {
        eventActionDict[static_cast<int>(type)] = [type, h = std::move(handler)](EventPayload payload) {
            if (const P* value = payload.As<P>()) {
                h(*value);
            } else {
                ReportPayloadMismatch(type, payload);
            }
        };
    }

    std::unordered_map<int, EventAction, EventTypeComparer, EventTypeComparer> eventActionDict;

private:
    static void ReportPayloadMismatch(Tumbra::EventType type, EventPayload payload);

    std::vector<Subscription> subscriptions_;
};

} // namespace Korvel
