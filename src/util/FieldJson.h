/*
 * Maps whole records, lists and enumerations to JSON and back at compile time, using each record's
 * VisitFields and each enumeration's entry table. The templates recurse through overloads until
 * they reach the single-value functions. On reading, the field path grows with each level, such as
 * "items[2].color.r", so a problem deep inside still names its place. Errors make Ok false,
 * warnings do not, and reading goes on after both so that one pass collects the problems of the
 * whole document.
 */
#pragma once
// Records to JSON and back through their field lists. Reading is strict about types (a content
// mistake names its file, line and field) and lenient about absence (a missing field keeps the
// record's code default).
#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>
#include <type_traits>
#include <vector>

#include "engine/math/Vector.h"
#include "util/Fields.h"

namespace Korvel {

nlohmann::json ToJson(bool v);
nlohmann::json ToJson(double v);
nlohmann::json ToJson(const std::string& v);
nlohmann::json ToJson(const engine::Color& v);
// Widened so that a NaN or infinite float also becomes null.
inline nlohmann::json ToJson(float v) {
    return ToJson(static_cast<double>(v));
}
// Without this overload an int would convert equally well to bool and to double, and the call
// would be ambiguous.
template <class T>
requires std::is_integral_v<T> &&(!std::is_same_v<T, bool>)nlohmann::json ToJson(T v) {
    return v;
}
// Written by name, the form the enumeration reader matches. A value outside the declared list
// becomes its number as text.
template <DeclaredEnum E> nlohmann::json ToJson(E v) {
    return FieldText(v);
}
// Declared ahead of the list overload because lists can hold records and records can hold lists.
template <FieldRecord R> nlohmann::json ToJson(const R& record);
template <class T, class A> nlohmann::json ToJson(const std::vector<T, A>& list) {
    nlohmann::json out = nlohmann::json::array();
    for (const auto& item : list)
        out.push_back(ToJson(item));
    return out;
}
template <FieldRecord R> nlohmann::json ToJson(const R& record) {
    nlohmann::json out = nlohmann::json::object();
    // The JSON object sorts its keys, so the output is in alphabetical order, not in declaration
    // order.
    R::VisitFields(record, [&](const char* name, const auto& value) { out[name] = ToJson(value); });
    return out;
}

// Reads JSON values into fields and collects the problems, each naming the file, line and field.
class FieldReader {
public:
    explicit FieldReader(std::filesystem::path file = {}) : file_(std::move(file)) {}

    const std::vector<std::string>& Errors() const { return errors_; }
    const std::vector<std::string>& Warnings() const { return warnings_; }
    bool Ok() const { return errors_.empty(); }

    void Read(const nlohmann::json& j, const std::string& path, bool& out);
    void Read(const nlohmann::json& j, const std::string& path, float& out);
    void Read(const nlohmann::json& j, const std::string& path, double& out);
    void Read(const nlohmann::json& j, const std::string& path, int32_t& out);
    void Read(const nlohmann::json& j, const std::string& path, int64_t& out);
    void Read(const nlohmann::json& j, const std::string& path, std::string& out);
    void Read(const nlohmann::json& j, const std::string& path, engine::Color& out);

    // Names must match exactly, including case. Where two names share a number, both give the same
    // value.
    template <DeclaredEnum E> void Read(const nlohmann::json& j, const std::string& path, E& out) {
        if (j.is_string()) {
            const auto& text = j.get_ref<const std::string&>();
            for (const auto& entry : EnumEntries<E>())
                if (entry.name == text) {
                    out = entry.value;
                    return;
                }
            Fail(path, "names no declared value: \"" + text + "\"");
        } else if (j.is_number_integer()) {
            auto n = j.get<int64_t>();
            // Compared as 64-bit numbers: cut to 32 bits, 4294967297 would pass for a declared 1.
            for (const auto& entry : EnumEntries<E>())
                if (static_cast<int64_t>(entry.value) == n) {
                    out = entry.value;
                    return;
                }
            Fail(path, "is not a declared value: " + std::to_string(n));
        } else {
            Fail(path, "must be the name of a declared value");
        }
    }

    template <class T, class A>
    void Read(const nlohmann::json& j, const std::string& path, std::vector<T, A>& out) {
        if (!j.is_array()) {
            Fail(path, "must be an array");
            return;
        }
        // Filled on the side and moved in whole, so the array replaces the old items instead of
        // adding to them: two items read over five defaults leave two. An item starts from its
        // type's defaults, and a faulty one is reported under its index.
        std::vector<T, A> items(j.size());
        for (size_t i = 0; i < j.size(); ++i)
            Read(j[i], path + "[" + std::to_string(i) + "]", items[i]);
        out = std::move(items);
    }

    template <FieldRecord R> void Read(const nlohmann::json& j, const std::string& path, R& out) {
        if (!j.is_object()) {
            Fail(path.empty() ? "(root)" : path, "must be an object");
            return;
        }
        std::vector<std::string> known;
        R::VisitFields(out, [&](const char* name, auto& field) {
            known.emplace_back(name);
            auto it = j.find(name);
            // Absence is accepted, but an explicit null counts as present and fails the field's
            // type check.
            if (it != j.end()) Read(*it, path.empty() ? std::string(name) : path + "." + name, field);
        });
        // Catches misspelt names, which would otherwise pass unnoticed because the real field just
        // keeps its default. This is a warning, so the record stays usable.
        for (const auto& [key, value] : j.items()) {
            bool isKnown = false;
            for (const auto& k : known)
                isKnown = isKnown || k == key;
            if (!isKnown)
                Warn(path.empty() ? key : path + "." + key, "is not a field of this record (ignored)");
        }
    }

    void Fail(const std::string& path, const std::string& problem);
    void Warn(const std::string& path, const std::string& problem);

private:
    std::filesystem::path file_;
    // Only ever appended to: readers compare its size before and after an inner Read, so removing
    // entries during a read would hide failures.
    std::vector<std::string> errors_;
    std::vector<std::string> warnings_;
};

} // namespace Korvel
