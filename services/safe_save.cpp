#include "services/safe_save.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <thread>

#include "services/regular_file.h"

namespace sk {

namespace {

// Marks of the files a save makes beside the file it saves: names no player would choose.
constexpr std::string_view kSaveMark = ".skordavane-save-";
constexpr std::string_view kUnsavedMark = ".skordavane-unsaved-";
// What mkostemp puts in place of XXXXXX.
constexpr std::size_t kUniqueLength = 6;

SaveCalls calls{::fchmod, ::fsync};
StopRequests* stopRequests = nullptr;

// While it lives, the stop requests wait (StopRequests::hold).
class StopsHeld {
  public:
    StopsHeld() {
        if (stopRequests) stopRequests->hold();
    }
    ~StopsHeld() {
        if (stopRequests) stopRequests->release();
    }
    StopsHeld(const StopsHeld&) = delete;
    StopsHeld& operator=(const StopsHeld&) = delete;
};

// The file a save replaces, once any link has been followed.
struct Target {
    std::string path;
    std::string folder;
    std::string name;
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
    const std::filesystem::path place(target);
    const std::string folder = place.parent_path().string();
    return {target, folder.empty() ? "." : folder, place.filename().string()};
}

// A name beside the target: the folder, a dot (so that it stays out of sight), the target's
// name and the mark.
std::string besideName(const Target& target, std::string_view mark) {
    return target.folder + "/." + target.name + std::string(mark);
}

// Whether `name` is one a save of `target` made: the dot, the target's name, the mark, with
// `withNumber` a process's number and a dash, then mkostemp's six letters and digits.
bool madeBeside(const std::string& name, const Target& target, std::string_view mark,
                bool withNumber) {
    const std::string prefix = "." + target.name + std::string(mark);
    if (name.size() < prefix.size() + kUniqueLength || name.rfind(prefix, 0) != 0) return false;
    std::string_view rest(name);
    rest.remove_prefix(prefix.size());
    const auto isAlnum = [](char c) { return std::isalnum(static_cast<unsigned char>(c)) != 0; };
    const std::string_view unique = rest.substr(rest.size() - kUniqueLength);
    if (!std::all_of(unique.begin(), unique.end(), isAlnum)) return false;
    rest.remove_suffix(kUniqueLength);
    if (!withNumber) return rest.empty();
    if (rest.size() < 2 || rest.back() != '-') return false;
    rest.remove_suffix(1);
    return std::all_of(rest.begin(), rest.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// The plain files (never a link or anything else) of the folder that a save of `target` made.
std::vector<std::string> filesMadeBeside(const Target& target, std::string_view mark,
                                         bool withNumber) {
    std::vector<std::string> found;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(target.folder, error)) {
        const std::string name = entry.path().filename().string();
        if (!madeBeside(name, target, mark, withNumber)) continue;
        if (entry.symlink_status(error).type() == std::filesystem::file_type::regular)
            found.push_back(entry.path().string());
    }
    std::sort(found.begin(), found.end());
    return found;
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

// A file system that keeps no permission bits (FAT) says so in one of these ways.
bool keepsNoModes(int error) {
    return error == EPERM || error == EOPNOTSUPP || error == ENOSYS;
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

// The folder takes no new file: the file is rewritten where it is. The new line goes in from
// the start, so that a crash half-way leaves the new numbers first in the file; a write that
// goes in part is followed by one for the rest.
void rewriteInPlace(const Target& target, const std::string& content) {
    FileDescriptor file(::open(target.path.c_str(), O_WRONLY | O_NOFOLLOW | O_CLOEXEC));
    if (file.get() < 0) fail("cannot write " + target.path, errno);
    std::size_t done = 0;
    while (done < content.size()) {
        const ssize_t wrote = ::pwrite(file.get(), content.data() + done, content.size() - done,
                                       static_cast<off_t>(done));
        if (wrote < 0 && errno == EINTR) continue;
        if (wrote < 0) fail("cannot write " + target.path, errno);
        done += static_cast<std::size_t>(wrote);
    }
    if (::ftruncate(file.get(), static_cast<off_t>(content.size())) != 0 ||
        ::fsync(file.get()) != 0)
        fail("cannot write " + target.path, errno);
}

// A new file of a unique name starting with `prefix`, created afresh (never through a link,
// never an existing file), holding `content` with permission bits `mode`, synced. Returns its
// path; removes it again when any step fails.
std::string freshFile(std::string prefix, const std::string& content, mode_t mode,
                      const struct stat* owner) {
    std::string fresh = prefix + "XXXXXX";
    FileDescriptor file(::mkostemp(fresh.data(), O_CLOEXEC));
    if (file.get() < 0) {
        fail("cannot make a new file in " + std::filesystem::path(fresh).parent_path().string(),
             errno);
    }
    try {
        if (owner && ::fchown(file.get(), owner->st_uid, owner->st_gid) != 0) {
            // Only the superuser may give a file away; the owner keeps it anyway.
        }
        if (calls.changeMode(file.get(), mode) != 0 && !keepsNoModes(errno))
            fail("cannot set the mode of " + fresh, errno);
        writeAll(file.get(), content, fresh);
        // On the disk before it replaces the old file, so that a power cut leaves one or the
        // other.
        if (::fsync(file.get()) != 0) fail("cannot write " + fresh, errno);
        if (::close(file.release()) != 0) fail("cannot write " + fresh, errno);
    } catch (...) {
        ::unlink(fresh.c_str());
        throw;
    }
    return fresh;
}

// Writes the content to a fresh file beside the target and renames it over the target.
void replaceBeside(const Target& target, const std::string& content, const struct stat* old) {
    const mode_t mode = old ? old->st_mode & 07777 : newFileMode();
    const std::string fresh = freshFile(besideName(target, kSaveMark), content, mode, old);
    if (::rename(fresh.c_str(), target.path.c_str()) != 0) {
        const int error = errno;
        ::unlink(fresh.c_str());
        fail("cannot replace " + target.path, error);
    }
}

// Whether the folder's lock is this program's now, without waiting.
bool lockedAtOnce(const FileDescriptor& folder, const std::string& name) {
    if (::flock(folder.get(), LOCK_EX | LOCK_NB) == 0) return true;
    if (errno != EWOULDBLOCK && errno != EINTR) fail("cannot lock the folder " + name, errno);
    return false;
}

// The folder's lock, waited for a while: a program stopped in the middle of its save (a debugger,
// Ctrl+Z) must not hold this one for ever, and a program asked to stop waits no more.
// `beforeWaiting` runs first, when there is a wait.
void lockFolder(const FileDescriptor& folder, const std::string& name,
                const std::function<void()>& beforeWaiting) {
    if (lockedAtOnce(folder, name)) return;
    if (beforeWaiting) {
        const StopsHeld held;
        beforeWaiting();
    }
    constexpr auto kLongestWait = std::chrono::seconds(10);
    const auto giveUp = std::chrono::steady_clock::now() + kLongestWait;
    while (!lockedAtOnce(folder, name)) {
        if (stopRequests && stopRequests->hurried())
            throw SaveStopped("the save was stopped while another program held the lock on " +
                              name);
        if (std::chrono::steady_clock::now() >= giveUp) {
            throw LockHeld("another program has held the lock on " + name + " for " +
                           std::to_string(kLongestWait.count()) + " s");
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

// New files that a save killed half-way left behind. Under the lock no other save is writing one.
void removeLeftovers(const Target& target) {
    for (const auto& leftover : filesMadeBeside(target, kSaveMark, false))
        ::unlink(leftover.c_str());
}

// The file as it is now, checked to be one a save may replace. Returns whether it exists.
bool replaceable(const Target& target, struct stat& old) {
    const bool exists = ::lstat(target.path.c_str(), &old) == 0;
    if (!exists && errno != ENOENT) fail("cannot look at " + target.path, errno);
    if (exists && !S_ISREG(old.st_mode))
        throw SaveError(target.path + " is not a plain file; it is left as it is");
    if (exists && !markedWritable(old))
        throw SaveError(target.path + " is read-only; it is left as it is");
    return exists;
}

}  // namespace

SaveDone saveFile(const std::string& path, const ContentFor& contentFor,
                  const std::function<void()>& afterReplace,
                  const std::function<void()>& beforeWaiting) {
    const Target target = resolve(path);
    FileDescriptor folder(::open(target.folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (folder.get() < 0) fail("cannot open the folder " + target.folder, errno);
    lockFolder(folder, target.folder, beforeWaiting);
    const StopsHeld held;
    removeLeftovers(target);
    struct stat old {};
    const bool exists = replaceable(target, old);
    const std::optional<std::string> content = contentFor(target.path);
    if (!content) return {};
    SaveDone done{true, std::nullopt};
    if (exists && ::faccessat(folder.get(), ".", W_OK, AT_EACCESS) != 0 &&
        (errno == EACCES || errno == EROFS)) {
        rewriteInPlace(target, *content);
    } else {
        replaceBeside(target, *content, exists ? &old : nullptr);
        if (calls.syncFolder(folder.get()) != 0) done.folderNotSynced = std::strerror(errno);
    }
    if (afterReplace) afterReplace();
    return done;
}

void replaceWhileLocked(const std::string& path, const std::string& content) {
    const std::filesystem::path place(path);
    const Target target{path, place.parent_path().string(), place.filename().string()};
    struct stat old {};
    // What stands at that name is replaced, never followed or written into.
    const bool exists = ::lstat(target.path.c_str(), &old) == 0 && S_ISREG(old.st_mode);
    replaceBeside(target, content, exists ? &old : nullptr);
}

std::string keepBeside(const std::string& path, const std::string& content) {
    const Target target = resolve(path);
    const std::string prefix = besideName(target, kUnsavedMark) + std::to_string(::getpid()) + "-";
    const std::string kept = freshFile(prefix, content, newFileMode(), nullptr);
    FileDescriptor folder(::open(target.folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (folder.get() < 0 || ::fsync(folder.get()) != 0) {
        const int error = errno;
        ::unlink(kept.c_str());
        fail("cannot sync the folder " + target.folder, error);
    }
    return kept;
}

std::vector<std::string> keptBeside(const std::string& target) {
    return filesMadeBeside(resolve(target), kUnsavedMark, true);
}

SaveCalls systemSaveCalls() {
    return {::fchmod, ::fsync};
}

void useSaveCalls(const SaveCalls& newCalls) {
    calls = newCalls;
}

void answerStopRequests(StopRequests* requests) {
    stopRequests = requests;
}

}  // namespace sk
