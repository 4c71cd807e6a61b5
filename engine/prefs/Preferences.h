#pragma once
// Integer, float and text values by key, kept in a JSON file in the user's data folder. Every change
// is written at once, atomically (a temporary file, then a rename), so a crash never leaves half a
// file. An unreadable file is moved aside (kept for inspection) and the defaults apply.
#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>

#include "common/Result.h"
#include "engine/world/World.h"

namespace engine {

// A world module: install it to give the world its preferences file.
class Preferences : public WorldModule {
public:
    // The current world's preferences.
    static Preferences& Instance() { return World::Current().Get<Preferences>(); }

    // Uses <dir>/prefs.json from now on (loads it).
    void Open(const std::filesystem::path& file);
    const std::filesystem::path& File() const { return file_; }
    // Values that live only as long as the world, in no file: replays and simulations.
    void OpenInMemory();

    int GetInt(const std::string& key, int defaultValue = 0);
    float GetFloat(const std::string& key, float defaultValue = 0);
    std::string GetString(const std::string& key, const std::string& defaultValue = "");
    void SetInt(const std::string& key, int value);
    void SetFloat(const std::string& key, float value);
    void SetString(const std::string& key, const std::string& value);
    bool HasKey(const std::string& key);
    void DeleteKey(const std::string& key);
    void DeleteAll();
    // Writes now; fails (with a log line) when the folder cannot be written.
    common::Status Save();

private:
    friend class World;
    explicit Preferences(World&) {}
    void EnsureOpen();
    void Load();
    // A change is kept in memory when its file cannot be written; Save has logged why.
    void SaveChange() { (void)Save(); }
    nlohmann::json values_ = nlohmann::json::object();
    std::filesystem::path file_;
    bool opened_ = false;
};

} // namespace engine
