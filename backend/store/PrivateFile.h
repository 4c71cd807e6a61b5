#pragma once

#include <filesystem>

#include "common/Result.h"

namespace tumbra::backend {

// Readies one of the server's database files before SQLite opens it: created owner-only (0600)
// when absent, whatever the folder's mode or the process's umask, and brought back to 0600, with
// its -wal and -shm companions, when it exists. An existing file of zero bytes is refused: every
// database the server makes holds its schema from the first start, so an empty one means its data
// was lost, and serving it as a new empty database would let clients write over what a backup
// could still restore.
common::Status PreparePrivateFile(const std::filesystem::path& file);

} // namespace tumbra::backend
