#pragma once
// The process-wide event bus: numbered events delivered at once, in registration order, to every
// listener registered for the number. A handler may post further events; they are delivered in full
// before the outer delivery goes on.
#include <functional>
#include <initializer_list>
#include <span>
#include <unordered_map>
#include <vector>

#include "core/EventPayload.h"
#include "core/EventType.h"
#include "engine/scene/Component.h"

namespace Korvel {

// A listener: a method bound to its object. Two listeners are equal when they name the same method
// on the same object.
class OnEvent {
public:
    using Thunk = void (*)(void* target, Tumbra::EventType, engine::Component* sender, EventPayload param);

    OnEvent() = default;
    // OnEvent::Bind<&MainPanel::OnEvent>(panel)
    template <auto Method, class T> static OnEvent Bind(T* target) {
        return OnEvent(
            target,
            [](void* t, Tumbra::EventType e, engine::Component* s, EventPayload p) {
                (static_cast<T*>(t)->*Method)(e, s, p);
            },
            &kMethodTag<Method>);
    }

    void operator()(Tumbra::EventType e, engine::Component* sender, EventPayload param) const {
        thunk_(target_, e, sender, param);
    }
    explicit operator bool() const { return target_ && thunk_; }
    bool operator==(const OnEvent& o) const { return target_ == o.target_ && method_ == o.method_; }

private:
    // One address per method; thunks of different methods could be folded by the linker, variables not.
    template <auto Method> static constexpr char kMethodTag = 0;

    OnEvent(void* target, Thunk thunk, const void* method)
        : target_(target), thunk_(thunk), method_(method) {}
    void* target_ = nullptr;
    Thunk thunk_ = nullptr;
    const void* method_ = nullptr;
};

// Keys of the bus are the plain integers of the event types.
struct EventTypeComparer {
    size_t operator()(int key) const { return static_cast<size_t>(key); }
    bool operator()(int a, int b) const { return a == b; }
};

class GlobalEventManager : public engine::Component {
public:
    using ListenerList = std::vector<OnEvent>;

    void AddListener(Tumbra::EventType eventType, const OnEvent& listener);
    // An empty span does nothing; a type named twice gets the listener twice.
    void AddListeners(std::span<const Tumbra::EventType> eventTypes, const OnEvent& listener);
    void AddListeners(std::initializer_list<Tumbra::EventType> eventTypes, const OnEvent& listener) {
        AddListeners(std::span<const Tumbra::EventType>(eventTypes.begin(), eventTypes.size()), listener);
    }
    // Removes the first entry equal to the listener.
    void RemoveListener(Tumbra::EventType eventType, const OnEvent& listener);
    void RemoveListeners(std::span<const Tumbra::EventType> eventTypes, const OnEvent& listener);
    void RemoveEvent(Tumbra::EventType eventType);
    void RemoveAllEvent();

    // Errors thrown by a listener end the delivery and reach the poster.
    void PostNotification(Tumbra::EventType eventType, engine::Component* sender, EventPayload param = {});

    // Listeners registered for the type (tests, diagnostics).
    size_t ListenerCount(Tumbra::EventType eventType) const;

    const char* TypeName() const override { return "GlobalEventManager"; }

private:
    // Removal empties a list instead of erasing its node, so a delivery in progress never holds a
    // reference to a destroyed list.
    std::unordered_map<int, ListenerList, EventTypeComparer, EventTypeComparer> listenerList;
};

} // namespace Korvel
