#pragma once
// Content found by resource path under the content folder (the repository's data/ by default), and
// the user's data folder (preferences, the embedded back end's database, logs).
#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>

#include "common/Result.h"

namespace engine {

class Resources {
public:
    // The content folder of the current world: its own when it was given one, else the default
    // (TUMBRA_CONTENT_DIR, else the data/ folder the program was built from, unless a program set it).
    // Without a current world, the default.
    static const std::filesystem::path& ContentRoot();
    // The current world's own content folder (there must be a current world).
    static void SetContentRoot(std::filesystem::path root);
    // The content folder of every world not given one of its own: a program's choice at start-up,
    // made before its worlds run.
    static void SetDefaultContentRoot(std::filesystem::path root);
    // "Data/Settings" + ".json" -> <content>/Data/Settings.json
    static std::filesystem::path Resolve(const std::string& resourcePath, const std::string& extension = "");
    static bool Exists(const std::string& resourcePath, const std::string& extension = "");

    // The error code of a file that is not there (a folder or an unreadable file is another failure).
    static constexpr int kMissing = 1;
    // Parses a JSON resource; a failure names the file, and the line of a syntax error.
    static common::Result<nlohmann::json> LoadJson(const std::string& resourcePath);
    static common::Result<nlohmann::json> LoadJsonFile(const std::filesystem::path& file);
    static common::Result<std::string> LoadText(const std::filesystem::path& file);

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
