#pragma once
// Declared names and values of the game's enumerations, listed once where each enumeration is declared
// and read by the enumeration caches of Helper (names in declaration order, as the content files and
// the log use them).
#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <type_traits>

namespace Korvel {

template <class E> struct EnumEntry {
    std::string_view name;
    E value;
};

// An enumeration declared with KORVEL_ENUM or KORVEL_MEMBER_ENUM (found by argument-dependent lookup).
template <class E>
concept DeclaredEnum = std::is_enum_v<E> && requires {
    KorvelEnumEntries(E{});
};

template <DeclaredEnum E> constexpr auto EnumEntries() {
    return KorvelEnumEntries(E{});
}

} // namespace Korvel

#define KORVEL_ENUM_VALUE_(name, value) name = value,
#define KORVEL_ENUM_ENTRY_(name, value) ::Korvel::EnumEntry<KorvelEnumT_>{#name, KorvelEnumT_::name},

// KORVEL_ENUM(Name, LIST) with LIST(X) expanding to X(Value, number) for each declared value: the
// enumeration and its table of names come from the one list.
#define KORVEL_ENUM(Type, LIST)                                                                              \
    enum class Type : int32_t { LIST(KORVEL_ENUM_VALUE_) };                                                  \
    constexpr auto KorvelEnumEntries(Type) {                                                                 \
        using KorvelEnumT_ = Type;                                                                           \
        return std::array{LIST(KORVEL_ENUM_ENTRY_)};                                                         \
    }

// The same for an enumeration nested in a class.
#define KORVEL_MEMBER_ENUM(Type, LIST)                                                                       \
    enum class Type : int32_t { LIST(KORVEL_ENUM_VALUE_) };                                                  \
    friend constexpr auto KorvelEnumEntries(Type) {                                                          \
        using KorvelEnumT_ = Type;                                                                           \
        return std::array{LIST(KORVEL_ENUM_ENTRY_)};                                                         \
    }
