/*
 * Converts single values to JSON and reads them back with type and range checks. The narrower
 * readers build on the wider ones: float goes through double, int32 through int64, and a colour
 * through float for each channel. A failed read does not throw; it adds to the reader's error
 * list, and the scalar readers then leave the target as it was. The calling reader notices an
 * inner failure by the growth of that list.
 */
#include "util/FieldJson.h"

#include <cmath>
#include <cstdint>
#include <limits>

#include "engine/resources/Resources.h"

namespace Korvel {

nlohmann::json ToJson(bool v) {
    return v;
}
nlohmann::json ToJson(double v) {
    // JSON has no NaN or infinity, so these are written as null.
    return std::isfinite(v) ? nlohmann::json(v) : nlohmann::json(nullptr);
}
nlohmann::json ToJson(const std::string& v) {
    return v;
}
nlohmann::json ToJson(const engine::Color& v) {
    return {{"r", v.r}, {"g", v.g}, {"b", v.b}, {"a", v.a}};
}

// Without a file, as when the JSON came from memory, the message names the field path alone.
void FieldReader::Fail(const std::string& path, const std::string& problem) {
    errors_.push_back(file_.empty() ? "field '" + path + "' " + problem
                                    : engine::Resources::FieldError(file_, path, problem));
}

void FieldReader::Warn(const std::string& path, const std::string& problem) {
    warnings_.push_back(file_.empty() ? "field '" + path + "' " + problem
                                      : engine::Resources::FieldError(file_, path, problem));
}

void FieldReader::Read(const nlohmann::json& j, const std::string& path, bool& out) {
    if (j.is_boolean()) {
        out = j.get<bool>();
    } else {
        Fail(path, "must be true or false");
    }
}

void FieldReader::Read(const nlohmann::json& j, const std::string& path, double& out) {
    if (j.is_number()) {
        out = j.get<double>();
    } else {
        Fail(path, "must be a number");
    }
}

void FieldReader::Read(const nlohmann::json& j, const std::string& path, float& out) {
    double v = 0;
    // The inner Read returns nothing, so a longer error list is the sign that it failed. Going on
    // would store the placeholder 0 and lose the default.
    size_t before = errors_.size();
    Read(j, path, v);
    if (errors_.size() != before) return;
    // Checked before the cast, which is undefined for a double beyond float's range: 1e39 fails
    // here.
    if (std::fabs(v) > std::numeric_limits<float>::max()) {
        Fail(path, "is out of range");
        return;
    }
    out = static_cast<float>(v);
}

void FieldReader::Read(const nlohmann::json& j, const std::string& path, int64_t& out) {
    // Must come before the integer branch, because is_number_integer is also true for unsigned
    // values. 9223372036854775808, one above the largest int64, stops here.
    if (j.is_number_unsigned() &&
        j.get<uint64_t>() > static_cast<uint64_t>(std::numeric_limits<int64_t>::max())) {
        // Read as int64 it would wrap to a negative number.
        Fail(path, "is out of range");
    } else if (j.is_number_integer()) {
        // A number written with a fraction part is accepted below when that part is zero: 3.0
        // reads as 3, while 3.5 fails. The 9.2e18 limit lies just under the int64 maximum of about
        // 9.223e18, so the cast cannot overflow.
        out = j.get<int64_t>();
    } else if (j.is_number_float() && std::trunc(j.get<double>()) == j.get<double>() &&
               std::fabs(j.get<double>()) < 9.2e18) {
        out = static_cast<int64_t>(j.get<double>());
    } else {
        Fail(path, "must be a whole number");
    }
}

void FieldReader::Read(const nlohmann::json& j, const std::string& path, int32_t& out) {
    int64_t v = 0;
    size_t before = errors_.size();
    Read(j, path, v);
    if (errors_.size() != before) return;
    // Compared while still 64 bits wide: 2147483648 is refused here, where a cast would turn it
    // negative.
    if (v < std::numeric_limits<int32_t>::min() || v > std::numeric_limits<int32_t>::max()) {
        Fail(path, "is out of the 32-bit range");
        return;
    }
    out = static_cast<int32_t>(v);
}

void FieldReader::Read(const nlohmann::json& j, const std::string& path, std::string& out) {
    if (j.is_string()) {
        out = j.get<std::string>();
    } else {
        Fail(path, "must be a text");
    }
}

void FieldReader::Read(const nlohmann::json& j, const std::string& path, engine::Color& out) {
    if (!j.is_object()) {
        Fail(path, "must be a colour {\"r\", \"g\", \"b\", \"a\"} with channels from 0 to 1");
        return;
    }
    // Starts from the current colour, so a channel left out of the JSON keeps its default.
    engine::Color c = out;
    float* channels[] = {&c.r, &c.g, &c.b, &c.a};
    const char* names[] = {"r", "g", "b", "a"};
    for (int i = 0; i < 4; ++i) {
        auto it = j.find(names[i]);
        if (it == j.end()) continue;
        size_t before = errors_.size();
        Read(*it, path + "." + names[i], *channels[i]);
        // The range is tested only when the channel was read, so a wrong type gives one error and
        // not two.
        if (errors_.size() == before && (*channels[i] < 0 || *channels[i] > 1))
            Fail(path + "." + names[i], "must be between 0 and 1");
    }
    out = c;
}

} // namespace Korvel
