/*
 * Holds the preferences as one JSON object in memory and rewrites the whole file after each
 * change. Reads and writes first make sure a store is open; if neither Open nor OpenInMemory was
 * called, that is prefs.json in the user data folder. A getter returns the caller's default when
 * the key is missing or holds another type, and does not store that default. An empty file_ marks
 * the in-memory mode, in which Save succeeds without writing.
 */
#include "engine/prefs/Preferences.h"

#include <chrono>
#include <cmath>
#include <cstdint>
#include <fstream>
#include <limits>

#include "engine/log/Log.h"
#include "engine/resources/Resources.h"

namespace engine {

namespace {
common::Status Unsaved(std::string why) {
    // Logged before the move, which leaves the string's content unspecified.
    Log::Warning(why);
    return common::Fail(std::move(why));
}
} // namespace

void Preferences::Open(const std::filesystem::path& file) {
    file_ = file;
    opened_ = true;
    Load();
}

void Preferences::OpenInMemory() {
    file_.clear();
    // Marks the store as open, or the next access would load the default file over it.
    opened_ = true;
    values_ = nlohmann::json::object();
}

void Preferences::EnsureOpen() {
    if (!opened_) Open(Paths::UserDataDir() / "prefs.json");
}

void Preferences::Load() {
    // Starting from an empty object means that each early way out leaves the defaults in force. A
    // missing file is normal and is not logged.
    values_ = nlohmann::json::object();
    std::error_code ec;
    if (!std::filesystem::exists(file_, ec)) return;
    auto text = Resources::LoadText(file_);
    // The false makes a syntax error yield a discarded value instead of an exception. Valid JSON
    // that is not an object, such as [1], is also refused below, because values are looked up by
    // key.
    nlohmann::json parsed = text ? nlohmann::json::parse(*text, nullptr, false) : nlohmann::json();
    if (text && !parsed.is_discarded() && parsed.is_object()) {
        values_ = std::move(parsed);
        return;
    }
    auto stamp =
        std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch())
            .count();
    auto aside = file_;
    aside += ".corrupt-" + std::to_string(stamp);
    std::filesystem::rename(file_, aside, ec);
    Log::Warning("Preferences file " + file_.string() + " could not be read; kept as " + aside.string() +
                 ", defaults are used");
}

int Preferences::GetInt(const std::string& key, int defaultValue) {
    EnsureOpen();
    auto it = values_.find(key);
    if (it == values_.end() || !it->is_number()) return defaultValue;
    // An edited or damaged file can hold numbers no int can carry; those read as the default.
    constexpr auto lo = std::numeric_limits<int>::min(), hi = std::numeric_limits<int>::max();
    // Tested first because is_number_integer is also true for unsigned values. Read as int64,
    // 18446744073709551615 would turn into -1 and pass the range check.
    if (it->is_number_unsigned()) {
        auto v = it->get<std::uint64_t>();
        return v <= static_cast<std::uint64_t>(hi) ? static_cast<int>(v) : defaultValue;
    }
    if (it->is_number_integer()) {
        auto v = it->get<std::int64_t>();
        return v >= lo && v <= hi ? static_cast<int>(v) : defaultValue;
    }
    // The range is checked before the cast, which is undefined for a double no int can hold.
    // Fractions are cut toward zero: 3.9 reads as 3 and -3.9 as -3, while 1e10 gives the default.
    double d = it->get<double>();
    return d >= lo && d <= hi ? static_cast<int>(d) : defaultValue;
}

float Preferences::GetFloat(const std::string& key, float defaultValue) {
    EnsureOpen();
    auto it = values_.find(key);
    if (it == values_.end() || !it->is_number()) return defaultValue;
    double d = it->get<double>();
    // JSON numbers are read as doubles, so 1e39 is valid in the file but too large for a float.
    // NaN fails the comparison as well and gives the default.
    return std::fabs(d) <= std::numeric_limits<float>::max() ? static_cast<float>(d) : defaultValue;
}

std::string Preferences::GetString(const std::string& key, const std::string& defaultValue) {
    EnsureOpen();
    auto it = values_.find(key);
    if (it == values_.end() || !it->is_string()) return defaultValue;
    return it->get<std::string>();
}

void Preferences::SetInt(const std::string& key, int value) {
    EnsureOpen();
    values_[key] = value;
    SaveChange();
}

void Preferences::SetFloat(const std::string& key, float value) {
    EnsureOpen();
    values_[key] = value;
    SaveChange();
}

void Preferences::SetString(const std::string& key, const std::string& value) {
    EnsureOpen();
    values_[key] = value;
    SaveChange();
}

bool Preferences::HasKey(const std::string& key) {
    EnsureOpen();
    return values_.contains(key);
}

void Preferences::DeleteKey(const std::string& key) {
    EnsureOpen();
    values_.erase(key);
    SaveChange();
}

void Preferences::DeleteAll() {
    EnsureOpen();
    values_ = nlohmann::json::object();
    SaveChange();
}

common::Status Preferences::Save() {
    EnsureOpen();
    if (file_.empty()) return {}; // kept in memory only
    std::error_code ec;
    // An error here is not checked, because opening the temporary file then fails and is reported.
    std::filesystem::create_directories(file_.parent_path(), ec);
    // The temporary file sits beside the real one, so the rename stays within one file system and
    // can replace it in a single step.
    auto tmp = file_;
    tmp += ".tmp";
    {
        std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
        if (out) {
            out << values_.dump(2);
            // Flushing brings out late errors, such as a full disk, while the old file is still
            // untouched. The check after it covers a failed open, write or flush, and the stream
            // is closed before the rename.
            out.flush();
        }
        if (!out) return Unsaved("Preferences could not be written to " + tmp.string());
    }
    std::filesystem::rename(tmp, file_, ec);
    if (ec) return Unsaved("Preferences could not be saved to " + file_.string() + ": " + ec.message());
    return {};
}

} // namespace engine
