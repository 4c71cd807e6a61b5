#pragma once
// The process-wide event bus: numbered events delivered at once, in registration order, to every
// listener registered for the number. A handler may post further events; they are delivered in full
// before the outer delivery goes on.
//
// Registering hands back a Subscription, and the listener stays on the bus exactly as long as that
// object lives, so a listener can never be called after its owner is gone:
//
//   subscription = bus.AddListeners(types, [this](EventType e, Component* s, EventPayload p) { ... });
#include <cstddef>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <memory>
#include <span>
#include <vector>

#include "core/EventPayload.h"
#include "core/EventType.h"
#include "engine/scene/Component.h"

namespace Korvel {

// A listener: the event, the posting component and the payload (possibly empty).
using OnEvent =
    std::function<void(Tumbra::EventType eventType, engine::Component* sender, EventPayload param)>;

// Keys of the bus are the plain integers of the event types.
struct EventTypeComparer {
    size_t operator()(int key) const { return static_cast<size_t>(key); }
    bool operator()(int a, int b) const { return a == b; }
};

namespace detail {
struct ListenerTable;
}

// The entries one registration put on the bus. Destroying it (or Reset) takes them off; when the bus
// has gone first, that touches nothing. It moves, it does not copy.
class [[nodiscard]] Subscription {
public:
    Subscription() = default;
    Subscription(Subscription&& other) noexcept;
    Subscription& operator=(Subscription&& other) noexcept;
    Subscription(const Subscription&) = delete;
    Subscription& operator=(const Subscription&) = delete;
    ~Subscription() { Reset(); }

    void Reset();
    // Entries this subscription put on a bus that still lives (RemoveEvent may have dropped them).
    bool IsConnected() const;

private:
    friend class GlobalEventManager;
    struct Entry {
        int key;
        uint64_t id;
    };
    std::weak_ptr<detail::ListenerTable> table_;
    std::vector<Entry> entries_;
};

class GlobalEventManager : public engine::Component {
public:
    GlobalEventManager();
    ~GlobalEventManager() override;
    GlobalEventManager(const GlobalEventManager&) = delete;
    GlobalEventManager& operator=(const GlobalEventManager&) = delete;

    // The same listener may be added more than once; it is then called once per entry.
    Subscription AddListener(Tumbra::EventType eventType, OnEvent listener);
    // An empty span adds nothing; a type named twice gets the listener twice.
    Subscription AddListeners(std::span<const Tumbra::EventType> eventTypes, const OnEvent& listener);
    Subscription AddListeners(std::initializer_list<Tumbra::EventType> eventTypes, const OnEvent& listener) {
        return AddListeners(std::span<const Tumbra::EventType>(eventTypes.begin(), eventTypes.size()),
                            listener);
    }
    void RemoveEvent(Tumbra::EventType eventType);
    void RemoveAllEvent();

    // Errors thrown by a listener end the delivery and reach the poster.
    void PostNotification(Tumbra::EventType eventType, engine::Component* sender, EventPayload param = {});

    // Listeners registered for the type (tests, diagnostics).
    size_t ListenerCount(Tumbra::EventType eventType) const;

    const char* TypeName() const override { return "GlobalEventManager"; }

private:
    // Shared with the subscriptions only weakly: they find out that the bus is gone.
    std::shared_ptr<detail::ListenerTable> listenerList;
};

} // namespace Korvel
