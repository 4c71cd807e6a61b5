#pragma once

#include <filesystem>

namespace tumbra::backend {

// An exclusive advisory lock on a data folder, held while a server serves it: a second server,
// or an operator command that writes, would otherwise change the files behind the memory image.
class DataDirLock {
public:
    // Throws std::runtime_error when another process holds the lock or the file cannot be made.
    explicit DataDirLock(const std::filesystem::path& dataDir);
    DataDirLock(const DataDirLock&) = delete;
    DataDirLock& operator=(const DataDirLock&) = delete;
    ~DataDirLock();

private:
    int fd_ = -1;
};

} // namespace tumbra::backend
