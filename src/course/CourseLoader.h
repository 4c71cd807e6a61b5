#pragma once
// Reads the compact course text: data/course/course.txt with the settings and the list of ground
// files, each ground file with one line per stage. Lines:
//   set <name> <number>
//   grounds <file> <file> ...
//   ground <GroundType> direction <DirectionType> next <row> [ratio <r>] [offset <o>]
//   stage <MapType> <one character per row> [land <GroundType>:<row>,...]
//   coins <CoinType> <row>[:<height>] ...
// '#' starts a comment. Problems are collected as "<file>:<line>: ..." messages.
#include <filesystem>
#include <string>
#include <vector>

#include "course/CourseLayout.h"

namespace Korvel::Tumbra {

bool LoadCourseLayout(const std::filesystem::path& courseFile, CourseLayout& layout,
                      std::vector<std::string>& errors);
// One ground file's text (tests feed broken files through it).
bool ParseGroundText(const std::string& text, const std::string& fileName, GroundLayout& ground,
                     std::vector<std::string>& errors);

} // namespace Korvel::Tumbra
