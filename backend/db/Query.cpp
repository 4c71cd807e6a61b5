/*
 * Turns the text parameters of a database read into a Query and runs it over a JSON node. ParseOne
 * judges one parameter at a time and fills in the query. Check then judges the combination, so it
 * has to run after the last parameter is in. ApplyQuery relies on both: it pairs each child with
 * the value it sorts by, drops those outside the bounds, sorts the rest and only then cuts to the
 * limit.
 */
#include "backend/db/Query.h"

#include <algorithm>
#include <charconv>
#include <vector>

#include "backend/db/Tree.h"
#include "backend/db/Validation.h"

namespace tumbra::backend {

using nlohmann::json;

namespace {

// The whole key must be digits that fit 32 bits: "12a" stops early and "2147483648" overflows, so
// both stay texts.
std::optional<std::int32_t> IntegerKey(const std::string& key) {
    std::int32_t value = 0;
    auto [end, error] = std::from_chars(key.data(), key.data() + key.size(), value);
    if (error != std::errc() || end != key.data() + key.size() || key.empty()) return std::nullopt;
    // "01" and "-0" are texts, not numbers: only the canonical spelling counts.
    if (std::to_string(value) != key) return std::nullopt;
    return value;
}

// Numeric order puts "9" before "10", where a plain byte comparison would put "10" first.
int CompareKeys(const std::string& a, const std::string& b) {
    auto x = IntegerKey(a), y = IntegerKey(b);
    if (x && y) return *x < *y ? -1 : (*x > *y ? 1 : 0);
    if (x) return -1;
    if (y) return 1;
    int c = a.compare(b);
    return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

int Rank(const json& v) {
    if (v.is_null()) return 0;
    if (v.is_boolean()) return v.get<bool>() ? 2 : 1;
    if (v.is_number()) return 3;
    if (v.is_string()) return 4;
    return 5;
}

// Numbers compare as doubles, so integers beyond 2^53 that round to the same double count as
// equal.
int CompareValues(const json& a, const json& b) {
    int ra = Rank(a), rb = Rank(b);
    if (ra != rb) return ra < rb ? -1 : 1;
    if (ra == 3) {
        double x = a.get<double>(), y = b.get<double>();
        return x < y ? -1 : (x > y ? 1 : 0);
    }
    if (ra == 4) {
        int c = a.get_ref<const std::string&>().compare(b.get_ref<const std::string&>());
        return c < 0 ? -1 : (c > 0 ? 1 : 0);
    }
    // Equal ranks left here are nulls, equal booleans or two containers, whose contents are not
    // compared.
    return 0;
}

// Borrows key and value from the node being queried, so an Item must not outlive it. sortValue
// stays null when ordering by key.
struct Item {
    const std::string* key;
    const json* value;
    json sortValue;
};

} // namespace

common::Status Query::ParseOne(const std::string& name, const std::string& text, Query& query) {
    // With exceptions off, malformed text such as an unquoted abc gives a discarded value,
    // answered with status 400 below.
    json value = json::parse(text, nullptr, false);
    if (value.is_discarded() || value.is_object() || value.is_array())
        return BadRequest(name + " must be a JSON primitive, such as \"$key\" or 3");
    if (name == "orderBy") {
        if (!value.is_string()) return BadRequest("orderBy must be a text");
        const std::string& by = value.get_ref<const std::string&>();
        if (by == "$key")
            query.order = Order::Key;
        else if (by == "$value")
            query.order = Order::Value;
        else if (by == "$priority")
            return BadRequest("orderBy=\"$priority\" is not supported");
        else {
            query.order = Order::Child;
            query.child = protocol::SplitPath(by);
            if (query.child.empty()) return BadRequest("orderBy needs a child path");
            if (common::Status valid = CheckPath(query.child); !valid)
                return BadRequest("orderBy: " + valid.Error().message);
        }
    } else if (name == "startAt") {
        // A JSON null is kept as a bound that is set, so equalTo=null selects the children whose
        // sort value is null.
        query.startAt = value;
    } else if (name == "endAt") {
        query.endAt = value;
    } else if (name == "equalTo") {
        query.equalTo = value;
    } else if (name == "limitToFirst" || name == "limitToLast") {
        // Refuses -1 and 3.0 as well as 0, so a limit that is set is at least 1.
        if (!value.is_number_unsigned() || value.get<std::uint64_t>() == 0)
            return BadRequest(name + " must be a positive integer");
        (name == "limitToFirst" ? query.limitToFirst : query.limitToLast) = value.get<size_t>();
    } else if (name == "shallow") {
        if (!value.is_boolean()) return BadRequest("shallow must be true or false");
        query.shallow = value.get<bool>();
    }
    return {};
}

common::Status Query::Check() const {
    bool filters = startAt || endAt || equalTo || limitToFirst || limitToLast;
    if (filters && order == Order::None)
        return BadRequest("orderBy must be defined when other query parameters are defined");
    if (shallow && (filters || order != Order::None))
        return BadRequest("Mixing shallow with other query parameters is not allowed");
    if (limitToFirst && limitToLast) return BadRequest("limitToFirst and limitToLast cannot both be set");
    if (equalTo && (startAt || endAt)) return BadRequest("equalTo cannot be combined with startAt or endAt");
    if (order == Order::Key) {
        // ApplyQuery reads these bounds as strings when ordering by key, and get<std::string>
        // would throw on another type.
        for (const auto* bound : {&startAt, &endAt, &equalTo}) {
            if (*bound && !(*bound)->is_string()) return BadRequest("orderBy=\"$key\" takes text bounds");
        }
    }
    return {};
}

json ApplyQuery(const json& node, const Query& query) {
    if (!node.is_object()) return node;
    std::vector<Item> items;
    items.reserve(node.size());
    for (auto it = node.begin(); it != node.end(); ++it) {
        Item item{&it.key(), &it.value(), json()};
        if (query.order == Query::Order::Value)
            item.sortValue = it.value();
        else if (query.order == Query::Order::Child)
            item.sortValue = tree::ValueAt(it.value(), query.child);
        items.push_back(std::move(item));
    }
    auto compare = [&](const Item& item, const json& bound) {
        if (query.order == Query::Order::Key) return CompareKeys(*item.key, bound.get<std::string>());
        return CompareValues(item.sortValue, bound);
    };
    // Both bounds are inclusive: startAt=3 keeps a child that sorts as 3.
    std::erase_if(items, [&](const Item& item) {
        if (query.equalTo) return compare(item, *query.equalTo) != 0;
        if (query.startAt && compare(item, *query.startAt) < 0) return true;
        if (query.endAt && compare(item, *query.endAt) > 0) return true;
        return false;
    });
    std::stable_sort(items.begin(), items.end(), [&](const Item& a, const Item& b) {
        if (query.order != Query::Order::Key) {
            int c = CompareValues(a.sortValue, b.sortValue);
            if (c != 0) return c < 0;
        }
        // Keys are unique within an object, so this tie-break leaves no two items equal and the
        // limits always cut at the same place.
        return CompareKeys(*a.key, *b.key) < 0;
    });
    size_t begin = 0, end = items.size();
    if (query.limitToFirst && *query.limitToFirst < end) end = *query.limitToFirst;
    // With 5 items left and limitToLast=2, begin becomes 3 and the items at 3 and 4 remain. A
    // limit above the count keeps everything.
    if (query.limitToLast && *query.limitToLast < end) begin = end - *query.limitToLast;
    // A json object stores its members by key bytes, so the sorted order decides which children
    // survive the limits, not how they are laid out in the result.
    json result = json::object();
    for (size_t i = begin; i < end; ++i)
        result[*items[i].key] = *items[i].value;
    return result;
}

json Shallow(const json& node) {
    if (!node.is_object()) return node;
    json result = json::object();
    // Arrays and primitives are copied whole; only objects are cut down.
    for (auto it = node.begin(); it != node.end(); ++it)
        result[it.key()] = it->is_object() ? json(true) : *it;
    return result;
}

} // namespace tumbra::backend
