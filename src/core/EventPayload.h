#pragma once
// The payload of an event: a reference to any value the poster owns, possibly empty. Delivery is
// synchronous, so the poster's value (even a temporary) outlives every handler. A handler reads it
// back as the type it expects and gets nothing when the poster sent another type.
#include <type_traits>
#include <typeinfo>

namespace Korvel {

class EventPayload {
public:
    EventPayload() = default;
    EventPayload(std::nullptr_t) {}
    template <class T>
    requires(!std::is_same_v<std::decay_t<T>, EventPayload> && !std::is_pointer_v<std::decay_t<T>> &&
             !std::is_null_pointer_v<std::decay_t<T>>) EventPayload(const T& value)
        : value_(&value), type_(&typeid(T)) {}

    bool empty() const { return value_ == nullptr; }
    template <class T> const T* As() const {
        return (type_ && *type_ == typeid(T)) ? static_cast<const T*>(value_) : nullptr;
    }
    // The name of the carried type, for messages.
    const char* TypeName() const { return type_ ? type_->name() : "nothing"; }

private:
    const void* value_ = nullptr;
    const std::type_info* type_ = nullptr;
};

} // namespace Korvel
