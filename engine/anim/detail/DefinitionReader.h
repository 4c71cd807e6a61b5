#pragma once
// What the animation definition readers (state machines, skeletons) share: every problem is named by
// file and field and collected, and any problem marks the definition as unusable.
#include <filesystem>
#include <string>
#include <vector>

namespace engine {

struct DefinitionReader {
    const std::filesystem::path& file;
    std::vector<std::string>& errors;
    bool ok = true;

    void Fail(const std::string& field, const std::string& problem);
};

// "#RRGGBB" or "#RRGGBBAA", the colour form the definitions use.
bool IsHexColor(const std::string& text);

} // namespace engine
