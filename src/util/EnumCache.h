#pragma once
// The enumeration caches of Helper, one per enumeration type, built on first use from the declared
// names and values in declaration order.
#include <string>
#include <unordered_map>

#include "util/EnumTraits.h"

namespace Korvel {

template <DeclaredEnum E> class EnumInt {
public:
    static const EnumInt& Instance() {
        static const EnumInt cache;
        return cache;
    }
    std::unordered_map<E, int> enumKey;

private:
    EnumInt() {
        for (const auto& entry : EnumEntries<E>())
            enumKey.emplace(entry.value, static_cast<int>(entry.value));
    }
};

template <DeclaredEnum E> class EnumString {
public:
    static const EnumString& Instance() {
        static const EnumString cache;
        return cache;
    }
    static const std::unordered_map<std::string, E>& StringKeyDict() { return Instance().stringKeyDict; }

    std::unordered_map<E, std::string> enumKeyDict;
    std::unordered_map<std::string, E> stringKeyDict;

private:
    EnumString() {
        for (const auto& entry : EnumEntries<E>()) {
            enumKeyDict.emplace(entry.value, std::string(entry.name));
            stringKeyDict.emplace(std::string(entry.name), entry.value);
        }
    }
};

} // namespace Korvel
