/*
 * Loads the token secret from its file and makes the file first when there is none. A new secret
 * is written to a temporary file, linked to its final name and then read back through ReadSecret,
 * so a fresh file passes the same checks as an old one. The helpers report failure by throwing,
 * and LoadOrCreateTokenSecret turns that into a failed Result.
 */
#include "backend/auth/TokenSecret.h"

#include "backend/auth/Crypto.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>

namespace tumbra::backend {

namespace {

// Closes a descriptor on every road out.
class FileDescriptor {
public:
    // Takes ownership of `fd`; a negative value, as from a failed open, is held but not closed.
    explicit FileDescriptor(int fd) : fd_(fd) {}
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    ~FileDescriptor() {
        if (fd_ >= 0) ::close(fd_);
    }
    int Get() const { return fd_; }

private:
    int fd_;
};

// Reads errno, so it must be called before anything else can change it.
std::runtime_error SystemError(const std::string& what, const std::filesystem::path& file) {
    return std::runtime_error(what + " " + file.string() + ": " + std::strerror(errno));
}

std::string ReadSecret(const std::filesystem::path& file) {
    // O_NOFOLLOW makes the open fail when the last part of the path is a symbolic link.
    FileDescriptor fd(::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW));
    if (fd.Get() < 0) throw SystemError("cannot open the token secret", file);
    struct stat info {};
    // Inspecting the open descriptor, not the path, ties the checks to the very file that is read,
    // even if the name is pointed elsewhere meanwhile.
    if (::fstat(fd.Get(), &info) != 0) throw SystemError("cannot inspect the token secret", file);
    if (!S_ISREG(info.st_mode))
        throw std::runtime_error("the token secret " + file.string() + " is not a file");
    // Mode 0600 or 0400 passes; 0640 is refused for its group read bit.
    if ((info.st_mode & (S_IRWXG | S_IRWXO)) != 0) {
        throw std::runtime_error("the token secret " + file.string() +
                                 " is accessible to other users; restrict it with: chmod 600 " +
                                 file.string());
    }
    // One byte more than needed, so a file that is too long shows: 40 bytes on disk give a total
    // of 33, which is refused just as 31 would be.
    std::string secret(kTokenSecretSize + 1, '\0');
    std::size_t total = 0;
    while (total < secret.size()) {
        const ssize_t n = ::read(fd.Get(), secret.data() + total, secret.size() - total);
        // A signal may interrupt the read before it got anything, which is no failure. A short
        // read just goes round the loop again.
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) throw SystemError("cannot read the token secret", file);
        if (n == 0) break;
        total += static_cast<std::size_t>(n);
    }
    if (total != kTokenSecretSize) {
        throw std::runtime_error("the token secret " + file.string() + " is damaged (it must hold exactly " +
                                 std::to_string(kTokenSecretSize) +
                                 " bytes); remove it to make a new one, which signs out every user");
    }
    secret.resize(kTokenSecretSize);
    return secret;
}

void WriteAll(int fd, const std::string& bytes, const std::filesystem::path& file) {
    std::size_t total = 0;
    while (total < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + total, bytes.size() - total);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) throw SystemError("cannot write", file);
        total += static_cast<std::size_t>(n);
    }
}

std::string LoadOrCreate(const std::filesystem::path& file) {
    std::error_code ec;
    // With `ec` a failed lookup reads as "not there" and does not throw. Going on cannot overwrite
    // a secret, as link refuses a name that is taken.
    if (std::filesystem::exists(file, ec)) return ReadSecret(file);

    // Written to a private temporary file and linked into place, so a crash never leaves a
    // half-written secret and two servers starting at once agree on one secret.
    std::string pattern = file.string() + ".tmp-XXXXXX";
    // mkstemp puts the real name into `pattern`, so the path is taken from it afterwards. The file
    // lies beside its target because a hard link cannot cross file systems.
    const int raw = ::mkstemp(pattern.data());
    if (raw < 0) throw SystemError("cannot create a temporary file beside", file);
    const std::filesystem::path temporary = pattern;
    {
        FileDescriptor fd(raw);
        try {
            if (::fchmod(fd.Get(), S_IRUSR | S_IWUSR) != 0) throw SystemError("cannot restrict", temporary);
            WriteAll(fd.Get(), crypto::RandomBytes(kTokenSecretSize), temporary);
            // The bytes are flushed before the final name exists, so that name does not lead to
            // content still waiting to be written.
            if (::fsync(fd.Get()) != 0) throw SystemError("cannot flush", temporary);
        } catch (...) {
            ::unlink(temporary.c_str());
            throw;
        }
    }
    const int linked = ::link(temporary.c_str(), file.c_str());
    // Saved because the unlink that follows may change errno.
    const int linkErrno = errno;
    ::unlink(temporary.c_str());
    // EEXIST means another process linked its secret first. Ours is dropped, and the read below
    // returns the one in place.
    if (linked != 0 && linkErrno != EEXIST) {
        errno = linkErrno;
        throw SystemError("cannot create the token secret", file);
    }
    return ReadSecret(file);
}

} // namespace

common::Result<std::string> LoadOrCreateTokenSecret(const std::filesystem::path& file) {
    try {
        return LoadOrCreate(file);
    } catch (const std::runtime_error& error) {
        return common::Fail(error.what());
    }
}

} // namespace tumbra::backend
