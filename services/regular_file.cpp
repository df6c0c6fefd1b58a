/*
 * Opens and reads files that must be plain data, with a limit on their size. openRegularFile()
 * checks the kind of file on the descriptor it has opened, and readRegularFile() then weighs the
 * reported size before readUpTo() reads the content. Failures come out as FileReadError, with the
 * system's error number or 0 when the file itself is unsuitable.
 */
#include "services/regular_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>

namespace sk {

namespace {

const char* kindOf(mode_t mode) {
    if (S_ISDIR(mode)) return "a folder";
    if (S_ISFIFO(mode)) return "a FIFO";
    if (S_ISSOCK(mode)) return "a socket";
    return "a device";
}

[[noreturn]] void failWithErrno(const std::string& path) {
    // Copied first, because building the message may change errno.
    const int error = errno;
    throw FileReadError(path, std::strerror(error), error);
}

}  // namespace

FileDescriptor::~FileDescriptor() {
    if (fd_ >= 0) ::close(fd_);
}

FileDescriptor& FileDescriptor::operator=(FileDescriptor&& other) noexcept {
    // Without this check, moving an object onto itself would close the descriptor it is meant to
    // keep.
    if (this != &other) {
        if (fd_ >= 0) ::close(fd_);
        fd_ = other.release();
    }
    return *this;
}

// The caller takes over closing the descriptor; this object's destructor then finds -1 and does
// nothing.
int FileDescriptor::release() {
    const int fd = fd_;
    fd_ = -1;
    return fd;
}

FileDescriptor openRegularFile(const std::string& path) {
    // Without O_NONBLOCK, opening a FIFO would wait for a writer for ever.
    FileDescriptor file(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    if (file.get() < 0) failWithErrno(path);
    struct stat status {};
    // Asked of the open descriptor, not the path, so the file checked is the file read even if the
    // name changes hands.
    if (::fstat(file.get(), &status) != 0) failWithErrno(path);
    if (!S_ISREG(status.st_mode))
        throw FileReadError(path, std::string("it is ") + kindOf(status.st_mode) + ", not a file",
                            0);
    ::fcntl(file.get(), F_SETFL, ::fcntl(file.get(), F_GETFL) & ~O_NONBLOCK);
    return file;
}

std::string readUpTo(const FileDescriptor& file, const std::string& path, std::size_t largest) {
    std::string text;
    char buffer[65536];
    // Reading goes on until the text is longer than `largest`, so the result can exceed it by up
    // to one buffer. That excess is how readRegularFile() notices a file that is too large; one of
    // exactly `largest` bytes ends with a read of 0.
    while (text.size() <= largest) {
        const ssize_t got = ::read(file.get(), buffer, sizeof buffer);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) failWithErrno(path);
        if (got == 0) break;
        text.append(buffer, static_cast<std::size_t>(got));
    }
    return text;
}

std::string readRegularFile(const std::string& path, std::size_t largest) {
    const FileDescriptor file = openRegularFile(path);
    struct stat status {};
    // The size told first, so that a huge file is refused before it is read; the read itself is
    // bounded too, for files whose size is not what they hold.
    const bool tooLarge =
        ::fstat(file.get(), &status) == 0 && static_cast<std::uint64_t>(status.st_size) > largest;
    std::string text = tooLarge ? std::string() : readUpTo(file, path, largest);
    if (tooLarge || text.size() > largest)
        throw FileReadError(path, "it is larger than " + std::to_string(largest) + " bytes", 0);
    return text;
}

}  // namespace sk
