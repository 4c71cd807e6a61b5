#pragma once
// The shape every listening component shares: a table from event number to one handler, filled by
// AddEvents and registered once with the bus, so a component receives exactly the types in its table.
//
//   class MainPanel : public BasePanel, public Korvel::EventListener {
//       void AddEvents() override { AddEvent(EventType::GameOver, [this] { OnGameOver(); }); }
//       void Awake() override { RegisterEvents(); }
//   };
#include <functional>
#include <string>
#include <unordered_map>
#include <vector>

#include "core/GlobalEventManager.h"
#include "engine/log/Log.h"

namespace Korvel {

using EventAction = std::function<void(EventPayload)>;

class EventListener {
public:
    // Takes this component's listener off the bus: a listener left behind would call into freed memory.
    virtual ~EventListener();

    // Routes an event to its handler; the sender is not used.
    void OnEvent(Tumbra::EventType eventType, engine::Component* sender, EventPayload data);

protected:
    EventListener() = default;
    EventListener(const EventListener&) {}
    EventListener& operator=(const EventListener&) { return *this; }

    virtual void AddEvents() = 0;
    // AddEvents, then one listener for every type of the table, through the scene registry's bus.
    // Returns false (with an error line) when no bus is active.
    bool RegisterEvents();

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

    // Where and for which types this component registered (a copy starts unregistered).
    engine::Ref<GlobalEventManager> registeredBus_;
    std::vector<Tumbra::EventType> registeredTypes_;
};

} // namespace Korvel
