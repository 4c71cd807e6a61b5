#pragma once
// Field lists of plain records. A record lists its fields once, in declaration order:
//
//   struct ItemData {
//       ItemType itemType = ItemType::None;
//       float itemDuration = 0;
//       template <class Self, class V>
//       static void VisitFields(Self& self, V&& visit) {
//           visit("itemType", self.itemType);
//           visit("itemDuration", self.itemDuration);
//       }
//   };
//
// and the list serves the content loader, the data log line, DeepCopy and Copy.
#include <charconv>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "engine/math/Vector.h"
#include "util/EnumTraits.h"

namespace Korvel {

namespace detail {
struct AnyFieldVisitor {
    template <class F> void operator()(const char*, F&) const {}
};
template <class T> struct IsVector : std::false_type {};
template <class T, class A> struct IsVector<std::vector<T, A>> : std::true_type {};
} // namespace detail

template <class T>
concept FieldRecord = requires(T& t) {
    T::VisitFields(t, detail::AnyFieldVisitor{});
};

// A value as the log shows it.
std::string FieldText(bool v);
std::string FieldText(double v);
std::string FieldText(const std::string& v);
std::string FieldText(const engine::Color& v);
inline std::string FieldText(float v) {
    return FieldText(static_cast<double>(v));
}

template <class T>
requires std::is_integral_v<T> &&(!std::is_same_v<T, bool>)std::string FieldText(T v) {
    return std::to_string(v);
}

template <DeclaredEnum E> std::string FieldText(E v) {
    for (const auto& entry : EnumEntries<E>())
        if (entry.value == v) return std::string(entry.name);
    return std::to_string(static_cast<int32_t>(v));
}

template <FieldRecord R> std::string FieldText(const R& record);

template <class T, class A> std::string FieldText(const std::vector<T, A>& list) {
    std::string out = "[";
    for (size_t i = 0; i < list.size(); ++i) {
        if (i) out += ", ";
        out += FieldText(list[i]);
    }
    return out + "]";
}

template <FieldRecord R> std::string FieldText(const R& record) {
    std::string out = "{";
    bool first = true;
    R::VisitFields(record, [&](const char* name, const auto& value) {
        if (!first) out += ", ";
        first = false;
        out += std::string(name) + ": " + FieldText(value);
    });
    return out + "}";
}

// Name and text of every field, in declaration order.
template <FieldRecord R> std::vector<std::pair<std::string, std::string>> Fields(const R& record) {
    std::vector<std::pair<std::string, std::string>> out;
    R::VisitFields(record,
                   [&](const char* name, const auto& value) { out.emplace_back(name, FieldText(value)); });
    return out;
}

} // namespace Korvel
