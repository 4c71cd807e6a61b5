#pragma once
// Reads state machine definitions (data/anim/<name>.json) into controllers. Every problem is named by
// file and field; a definition with any problem is not used, so a half-read machine never plays.
#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "engine/anim/AnimatorController.h"

namespace engine {

// Fills out from the document; returns false and appends messages to errors on any problem.
bool ParseAnimatorController(const nlohmann::json& doc, const std::filesystem::path& file,
                             AnimatorController& out, std::vector<std::string>& errors);

} // namespace engine
