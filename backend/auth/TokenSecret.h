#pragma once

#include <filesystem>
#include <string>

#include "common/Result.h"

namespace tumbra::backend {

inline constexpr std::size_t kTokenSecretSize = 32;

// Reads the ID-token signing secret from `file`, creating it (32 random bytes, owner-only
// permissions) on first use. A file that others may read, or of the wrong size, is refused rather
// than used: a leaked or truncated secret would let anyone sign tokens.
common::Result<std::string> LoadOrCreateTokenSecret(const std::filesystem::path& file);

} // namespace tumbra::backend
