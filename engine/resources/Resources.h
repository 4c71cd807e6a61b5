#pragma once
// Content found by resource path under the content folder (the repository's data/ by default), and
// the user's data folder (preferences, the embedded back end's database, logs).
#include <filesystem>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

namespace engine {

class Resources {
public:
    // TUMBRA_CONTENT_DIR, else the data/ folder the program was built from.
    static const std::filesystem::path& ContentRoot();
    static void SetContentRoot(std::filesystem::path root);
    // "Data/Settings" + ".json" -> <content>/Data/Settings.json
    static std::filesystem::path Resolve(const std::string& resourcePath, const std::string& extension = "");
    static bool Exists(const std::string& resourcePath, const std::string& extension = "");

    // Parses a JSON resource; on failure returns nothing and sets error to a message naming the file
    // and the line. A missing file says so (missing is set).
    static std::optional<nlohmann::json> LoadJson(const std::string& resourcePath, std::string* error = nullptr,
                                                  bool* missing = nullptr);
    static std::optional<nlohmann::json> LoadJsonFile(const std::filesystem::path& file, std::string* error = nullptr,
                                                      bool* missing = nullptr);
    static std::optional<std::string> LoadText(const std::filesystem::path& file);

    // "<file>:<line>: field '<field>' <problem>", the line found by the field's key in the text.
    static std::string FieldError(const std::filesystem::path& file, const std::string& field,
                                  const std::string& problem);
};

class Paths {
public:
    // $XDG_DATA_HOME/<application>, else ~/.local/share/<application>, unless set.
    static const std::filesystem::path& UserDataDir();
    static void SetUserDataDir(std::filesystem::path dir);
    // The program's folder name under the user's data folder ("engine" until set at start-up).
    static void SetApplicationName(std::string name);
};

} // namespace engine
