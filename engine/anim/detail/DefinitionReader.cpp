/*
 * Collects the problems found in a definition as messages that name its file and field, and checks
 * colour strings.
 */
#include "engine/anim/detail/DefinitionReader.h"

#include <algorithm>
#include <cctype>

#include "engine/resources/Resources.h"

namespace engine {

void DefinitionReader::Fail(const std::string& field, const std::string& problem) {
    ok = false;
    errors.push_back(Resources::FieldError(file, field, problem));
}

bool IsHexColor(const std::string& text) {
    // The size test comes first, so text[0] is only read from a string of 7 or 9 characters.
    if ((text.size() != 7 && text.size() != 9) || text[0] != '#') return false;
    return std::all_of(text.begin() + 1, text.end(),
                       [](char c) { return std::isxdigit(static_cast<unsigned char>(c)); });
}

} // namespace engine
