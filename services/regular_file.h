#pragma once

#include <stdexcept>
#include <string>

namespace sk {

// A file that is not there, cannot be opened or is not a plain file of data.
class FileReadError : public std::runtime_error {
  public:
    FileReadError(const std::string& path, const std::string& reason, int errorNumber)
        : std::runtime_error(path + ": " + reason), reason_(reason), errorNumber_(errorNumber) {}
    // Why, without the path: the system's reason, or what is wrong with the file.
    const std::string& reason() const { return reason_; }
    // The system's error number (ENOENT for a missing file, 0 for a file of the wrong kind).
    int errorNumber() const { return errorNumber_; }

  private:
    std::string reason_;
    int errorNumber_;
};

// An open file descriptor, closed when it goes.
class FileDescriptor {
  public:
    explicit FileDescriptor(int fd = -1) : fd_(fd) {}
    ~FileDescriptor();
    FileDescriptor(FileDescriptor&& other) noexcept : fd_(other.release()) {}
    FileDescriptor& operator=(FileDescriptor&& other) noexcept;
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;

    int get() const { return fd_; }
    int release();

  private:
    int fd_;
};

// Opens a regular file for reading. A FIFO, a device or a folder in its place is refused
// without waiting on it: such a thing never ends, or never begins. Throws FileReadError.
FileDescriptor openRegularFile(const std::string& path);

// Reads the whole of a regular file of at most `largest` bytes. Throws FileReadError.
std::string readRegularFile(const std::string& path, std::size_t largest);

// Reads at most `largest` bytes from the file; throws FileReadError naming `path`.
std::string readUpTo(const FileDescriptor& file, const std::string& path, std::size_t largest);

}  // namespace sk
