#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>

namespace sk {

// Something the run writes beside the game could not be written (a full disk, a broken pipe):
// that output stops with the system's reason, the game goes on, and the run ends with exit
// code 1.
class OutputError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

// Opens a file to write (creating it, emptying it when `truncate`) without waiting: a FIFO with
// nobody reading it is refused, not waited on. Returns the descriptor, or -1 with errno set.
int openForWriting(const std::string& path, bool truncate);

// "cannot write PATH: reason", with the system's reason for error number `error`.
std::string cannotWrite(const std::string& path, int error);

// A file the run writes as it goes (the recording, the sound), with every write checked.
class OutputFile {
  public:
    // Creates or empties the file; throws std::runtime_error "cannot write PATH: reason".
    explicit OutputFile(const std::string& path);
    // Writes to `fd`, a file already open for writing as `path`, and closes it when done.
    OutputFile(int fd, std::string path);
    ~OutputFile();
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;

    // Throws OutputError when the bytes cannot be written.
    void write(std::string_view bytes);
    // Writes what is still held back.
    void flush();
    // Writes bytes at an offset from the start, after everything before (a header's sizes).
    void writeAt(std::uint64_t offset, std::string_view bytes);
    // Writes the rest and closes the file; throws OutputError.
    void close();

    const std::string& path() const { return path_; }
    // How many bytes of the file have been written from its start, the part that failed not.
    std::uint64_t written() const { return written_; }

  private:
    [[noreturn]] void fail(int error) const;

    std::string path_;
    int fd_ = -1;
    std::string pending_;
    std::uint64_t written_ = 0;
};

}  // namespace sk
