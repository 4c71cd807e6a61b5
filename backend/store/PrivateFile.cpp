/*
 * Inspects the path, then either creates the file with its final mode or refuses it or tightens
 * what is there. Failures come back as a Status carrying the system's reason, and SQLite is not
 * involved yet.
 */
#include "backend/store/PrivateFile.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tumbra::backend {

namespace {

common::Error SystemFailure(const std::string& what, const std::filesystem::path& file) {
    return common::Fail(what + " " + file.string() + ": " + std::strerror(errno));
}

// 0600 on an existing file; absent is fine.
common::Status Restrict(const std::filesystem::path& file) {
    // The mode is changed through the opened descriptor, so it applies to the very file that was
    // opened. O_NOFOLLOW makes a symbolic link fail instead of reaching its target.
    const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0) return errno == ENOENT ? common::Status{} : SystemFailure("cannot open", file);
    const int rc = ::fchmod(fd, S_IRUSR | S_IWUSR);
    ::close(fd);
    if (rc != 0) return SystemFailure("cannot restrict", file);
    return {};
}

} // namespace

common::Status PreparePrivateFile(const std::filesystem::path& file) {
    struct stat info {};
    // lstat looks at the link itself, so a symbolic link is refused below as not being a regular
    // file.
    if (::lstat(file.c_str(), &info) != 0) {
        if (errno != ENOENT) return SystemFailure("cannot inspect", file);
        // SQLite gives its -wal and -shm files the mode of the database file.
        const int fd =
            ::open(file.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, S_IRUSR | S_IWUSR);
        // EEXIST means the file appeared after lstat; it then goes through the loop below like any
        // existing file.
        if (fd < 0 && errno != EEXIST) return SystemFailure("cannot create", file);
        if (fd >= 0) {
            ::close(fd);
            return {};
        }
    } else if (!S_ISREG(info.st_mode)) {
        return common::Fail(file.string() + " is not a file");
    } else if (info.st_size == 0) {
        return common::Fail(
            file.string() +
            " is empty (0 bytes), so its data is lost; restore it from a backup, or remove it to "
            "start with an empty database");
    }
    // The first suffix stands for the database file itself. Companions that are absent count as
    // success.
    for (const char* suffix : {"", "-wal", "-shm"}) {
        if (common::Status restricted = Restrict(file.string() + suffix); !restricted) return restricted;
    }
    return {};
}

} // namespace tumbra::backend
