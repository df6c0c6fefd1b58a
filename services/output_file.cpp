/*
 * Gathers bytes in memory and passes them to a descriptor in large writes. Both writeAt() and
 * close() flush first, so that bytes go out in the order they were given. The destructor only
 * closes the descriptor: bytes still held back need a flush() or close() before it.
 */
#include "services/output_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <utility>

namespace sk {

namespace {

// Bytes held back before they go to the file in one write.
constexpr std::size_t kHeldBack = 64 * 1024;

}  // namespace

int openForWriting(const std::string& path, bool truncate) {
    const int flags =
        O_WRONLY | O_CREAT | O_NONBLOCK | O_NOCTTY | O_CLOEXEC | (truncate ? O_TRUNC : 0);
    const int fd = ::open(path.c_str(), flags, 0666);
    // O_NONBLOCK was for the open alone; with it off again, a write to a full pipe waits instead
    // of failing with EAGAIN.
    if (fd >= 0) ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    return fd;
}

std::string cannotWrite(const std::string& path, int error) {
    // Opening a FIFO without waiting fails so when nobody reads it.
    const std::string reason = error == ENXIO ? "nobody reads it" : std::strerror(error);
    return "cannot write " + path + ": " + reason;
}

OutputFile::OutputFile(const std::string& path) : path_(path), fd_(openForWriting(path, true)) {
    if (fd_ < 0) throw std::runtime_error(cannotWrite(path, errno));
}

OutputFile::OutputFile(int fd, std::string path) : path_(std::move(path)), fd_(fd) {}

OutputFile::~OutputFile() {
    if (fd_ >= 0) ::close(fd_);
}

void OutputFile::fail(int error) const {
    throw OutputError(cannotWrite(path_, error));
}

void OutputFile::write(std::string_view bytes) {
    pending_.append(bytes);
    if (pending_.size() >= kHeldBack) flush();
}

void OutputFile::flush() {
    std::size_t done = 0;
    while (done < pending_.size()) {
        const ssize_t wrote = ::write(fd_, pending_.data() + done, pending_.size() - done);
        if (wrote < 0 && errno == EINTR) continue;
        if (wrote < 0) {
            const int error = errno;
            // Dropped, so that a later flush, such as the one in close(), does not send the part
            // already written again.
            pending_.clear();
            fail(error);
        }
        done += static_cast<std::size_t>(wrote);
        written_ += static_cast<std::uint64_t>(wrote);
    }
    pending_.clear();
}

void OutputFile::writeAt(std::uint64_t offset, std::string_view bytes) {
    flush();
    std::size_t done = 0;
    while (done < bytes.size()) {
        // pwrite leaves the file position alone, so the next flush goes on where the last one
        // ended.
        const ssize_t wrote = ::pwrite(fd_, bytes.data() + done, bytes.size() - done,
                                       static_cast<off_t>(offset + done));
        if (wrote < 0 && errno == EINTR) continue;
        if (wrote < 0) fail(errno);
        done += static_cast<std::size_t>(wrote);
    }
}

void OutputFile::close() {
    if (fd_ < 0) return;
    try {
        flush();
    } catch (const OutputError&) {
        ::close(fd_);
        fd_ = -1;
        throw;
    }
    const int fd = fd_;
    // Cleared before the close, so the destructor does not close the descriptor a second time when
    // fail() throws.
    fd_ = -1;
    if (::close(fd) != 0) fail(errno);
}

}  // namespace sk
