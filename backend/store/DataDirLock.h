#pragma once

#include <filesystem>
#include <memory>

#include "common/Result.h"

namespace tumbra::backend {

// An exclusive advisory lock on a data folder, held while a server serves it: a second server,
// or an operator command that writes, would otherwise change the files behind the memory image.
class DataDirLock {
public:
    // Fails when the lock file cannot be made or another process holds the lock.
    static common::Result<std::unique_ptr<DataDirLock>> Acquire(const std::filesystem::path& dataDir);

    // Owns `fd`, an open descriptor of the lock file.
    explicit DataDirLock(int fd) : fd_(fd) {}
    DataDirLock(const DataDirLock&) = delete;
    DataDirLock& operator=(const DataDirLock&) = delete;
    ~DataDirLock();

private:
    int fd_ = -1;
};

} // namespace tumbra::backend
