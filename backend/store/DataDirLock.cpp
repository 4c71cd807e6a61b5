/*
 * Takes the lock with flock on a file in the data folder. The lock belongs to the open descriptor,
 * so closing it, or the end of the process, releases it.
 */
#include "backend/store/DataDirLock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace tumbra::backend {

common::Result<std::unique_ptr<DataDirLock>> DataDirLock::Acquire(const std::filesystem::path& dataDir) {
    std::filesystem::path file = dataDir / "server.lock";
    const int fd = ::open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0) return common::Fail("cannot create " + file.string());
    // Owns the descriptor before flock is tried, so the failure return closes it.
    auto lock = std::make_unique<DataDirLock>(fd);
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0)
        return common::Fail("a tumbra-server is already serving " + dataDir.string());
    return lock;
}

DataDirLock::~DataDirLock() {
    if (fd_ >= 0) ::close(fd_);
}

} // namespace tumbra::backend
