#pragma once
// The SQLite files a server keeps in its data folder, and what is done with one that holds no sound
// database (overwritten, cut short, emptied, another program's file). The server never serves such a
// file; a caller that can start over without its data may have it set aside for a fresh one.
#include <filesystem>
#include <vector>

#include "common/Result.h"

namespace tumbra::backend {

std::filesystem::path DatabaseStoreFile(const std::filesystem::path& dataDir);
std::filesystem::path AccountStoreFile(const std::filesystem::path& dataDir);
std::filesystem::path AnalyticsStoreFile(const std::filesystem::path& dataDir);
std::vector<std::filesystem::path> StoreFiles(const std::filesystem::path& dataDir);

// Fails, saying why, when the file is there and is no sound database; succeeds when it is absent or
// sound, and when it cannot be checked for a reason that is not damage (the open then reports it).
// Reads every page (an integrity check), so it suits the small stores of a server of one's own.
common::Status CheckStoreFile(const std::filesystem::path& file);

// Moves the file and its write-ahead log to <file>.damaged-<UTC time> and drops its shared-memory
// index, which a fresh store would otherwise take for its own. Returns the new name.
common::Result<std::filesystem::path> SetAsideStoreFile(const std::filesystem::path& file);

} // namespace tumbra::backend
