#include "services/safe_save.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <thread>

#include "services/regular_file.h"

namespace sk {

namespace {

// The file a save replaces, once any link has been followed.
struct Target {
    std::string path;
    std::string folder;
};

[[noreturn]] void fail(const std::string& what, int error) {
    throw SaveError(what + ": " + std::strerror(error));
}

Target resolve(const std::string& path) {
    struct stat status {};
    std::string target = path;
    if (::lstat(path.c_str(), &status) == 0 && S_ISLNK(status.st_mode)) {
        std::error_code error;
        const auto end = std::filesystem::canonical(path, error);
        if (error) fail("the link " + path + " leads nowhere", error.value());
        target = end.string();
    }
    std::string folder = std::filesystem::path(target).parent_path().string();
    return {target, folder.empty() ? "." : folder};
}

// Whether the permission bits let this program write the file: the owner's, the group's or the
// others' bits, whichever apply. (The superuser may write anything, but a file marked read-only
// is still meant to stay as it is.)
bool markedWritable(const struct stat& status) {
    if (status.st_uid == ::geteuid()) return status.st_mode & S_IWUSR;
    if (status.st_gid == ::getegid()) return status.st_mode & S_IWGRP;
    return status.st_mode & S_IWOTH;
}

mode_t newFileMode() {
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return 0666 & ~mask;
}

void writeAll(int fd, const std::string& content, const std::string& path) {
    std::size_t done = 0;
    while (done < content.size()) {
        const ssize_t wrote = ::write(fd, content.data() + done, content.size() - done);
        if (wrote < 0 && errno == EINTR) continue;
        if (wrote < 0) fail("cannot write " + path, errno);
        done += static_cast<std::size_t>(wrote);
    }
}

// The folder takes no new file: the file is rewritten where it is. The new line goes in with one
// write from the start, so that a crash half-way leaves the new numbers first in the file.
void rewriteInPlace(const Target& target, const std::string& content) {
    FileDescriptor file(::open(target.path.c_str(), O_WRONLY | O_NOFOLLOW | O_CLOEXEC));
    if (file.get() < 0) fail("cannot write " + target.path, errno);
    if (::pwrite(file.get(), content.data(), content.size(), 0) !=
        static_cast<ssize_t>(content.size()))
        fail("cannot write " + target.path, errno);
    if (::ftruncate(file.get(), static_cast<off_t>(content.size())) != 0 ||
        ::fsync(file.get()) != 0)
        fail("cannot write " + target.path, errno);
}

// Writes the content to a fresh file beside the target and renames it over the target.
void replaceBeside(const Target& target, const FileDescriptor& folder, const std::string& content,
                   const struct stat* old) {
    std::string fresh = target.path + ".new-XXXXXX";
    FileDescriptor file(::mkostemp(fresh.data(), O_CLOEXEC));
    if (file.get() < 0) fail("cannot make a new file in " + target.folder, errno);
    try {
        if (old && ::fchown(file.get(), old->st_uid, old->st_gid) != 0) {
            // Only the superuser may give a file away; the owner keeps it anyway.
        }
        const mode_t mode = old ? old->st_mode & 07777 : newFileMode();
        if (::fchmod(file.get(), mode) != 0) fail("cannot set the mode of " + fresh, errno);
        writeAll(file.get(), content, fresh);
        // On the disk before it replaces the old file, so that a power cut leaves one or the
        // other.
        if (::fsync(file.get()) != 0) fail("cannot write " + fresh, errno);
        if (::close(file.release()) != 0) fail("cannot write " + fresh, errno);
        if (::rename(fresh.c_str(), target.path.c_str()) != 0)
            fail("cannot replace " + target.path, errno);
    } catch (...) {
        ::unlink(fresh.c_str());
        throw;
    }
    if (::fsync(folder.get()) != 0) fail("cannot sync the folder " + target.folder, errno);
}

// The folder's lock, waited for a while: a program stopped in the middle of its save (a debugger,
// Ctrl+Z) must not hold this one for ever.
void lockFolder(const FileDescriptor& folder, const std::string& name) {
    constexpr auto kLongestWait = std::chrono::seconds(10);
    const auto giveUp = std::chrono::steady_clock::now() + kLongestWait;
    while (::flock(folder.get(), LOCK_EX | LOCK_NB) != 0) {
        if (errno != EWOULDBLOCK && errno != EINTR) fail("cannot lock the folder " + name, errno);
        if (std::chrono::steady_clock::now() >= giveUp)
            throw SaveError("another program has been saving in " + name + " for too long");
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

// New files that a save killed half-way left behind. Under the lock no other save is writing one.
void removeLeftovers(const Target& target) {
    const std::string prefix = std::filesystem::path(target.path).filename().string() + ".new-";
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(target.folder, error)) {
        const std::string name = entry.path().filename().string();
        if (name.size() == prefix.size() + 6 && name.rfind(prefix, 0) == 0)
            ::unlink(entry.path().c_str());
    }
}

}  // namespace

void saveFile(const std::string& path, const ContentFor& contentFor) {
    const Target target = resolve(path);
    FileDescriptor folder(::open(target.folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (folder.get() < 0) fail("cannot open the folder " + target.folder, errno);
    lockFolder(folder, target.folder);
    removeLeftovers(target);
    struct stat old {};
    const bool exists = ::lstat(target.path.c_str(), &old) == 0;
    if (!exists && errno != ENOENT) fail("cannot look at " + target.path, errno);
    if (exists && !S_ISREG(old.st_mode))
        throw SaveError(target.path + " is not a plain file; it is left as it is");
    if (exists && !markedWritable(old))
        throw SaveError(target.path + " is read-only; it is left as it is");
    const std::string content = contentFor(target.path);
    if (exists && ::faccessat(folder.get(), ".", W_OK, AT_EACCESS) != 0 &&
        (errno == EACCES || errno == EROFS)) {
        rewriteInPlace(target, content);
        return;
    }
    replaceBeside(target, folder, content, exists ? &old : nullptr);
}

}  // namespace sk
