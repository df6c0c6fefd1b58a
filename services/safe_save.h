#pragma once

#include <sys/types.h>

#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace sk {

// A save that did not happen; the file is as it was. The message says why.
class SaveError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

// Another program held the folder's lock for the whole of the save's wait.
class LockHeld : public SaveError {
  public:
    using SaveError::SaveError;
};

// The program was asked to stop while its save waited for another program's lock: the wait
// ended there.
class SaveStopped : public LockHeld {
  public:
    using LockHeld::LockHeld;
};

// What the program's saves know of the requests to stop it (its stop signals, which are the
// whole process's): a save waits for another program's lock only until hurried() says that a
// request has come that nothing answered, and holds them off while it writes, so that even one
// that ends the program at once comes after the write.
class StopRequests {
  public:
    virtual ~StopRequests() = default;
    virtual bool hurried() = 0;
    virtual void hold() = 0;
    virtual void release() = 0;
};
// From now on, saves answer to `requests` (none, as at the start: they wait their whole time and
// hold nothing).
void answerStopRequests(StopRequests* requests);

// Makes the new content from the saved file's present state: `target` is the file the save
// replaces (the end of the link when the path is a symbolic link); it may not exist yet.
// Nothing leaves the file as it is. It may throw SaveError to refuse the save.
using ContentFor = std::function<std::optional<std::string>(const std::string& target)>;

// A save that did not fail: whether it wrote the file, and, when the folder could not be synced
// after the rename, the system's reason (the file holds the new content; only a power cut at
// that moment could still undo the rename).
struct SaveDone {
    bool written = false;
    std::optional<std::string> folderNotSynced;
};

// Replaces the file at `path` so that at every moment it holds either its old content or the
// complete new one, even across a crash or a power cut:
// - a link is followed, and the file it ends at is replaced (the link stays a link);
// - the new content goes to a file created afresh beside it (never through a link), named
//   .NAME.skordavane-save-XXXXXX, with the old file's permission bits (where the file system
//   keeps any) and owner, synced, then renamed over the old one, and the folder synced after;
// - a file whose permission bits forbid writing is not replaced;
// - when the folder cannot take a new file but the file itself can be written, the file is
//   rewritten where it is;
// - saves of several programs at once follow one another: the folder is locked from the moment
//   `contentFor` looks at the present file until the new one is in place (waiting at most ten
//   seconds for another program's save, then throwing LockHeld, or until the program is asked to
//   stop, then throwing SaveStopped); files of that exact form left by a save that was killed
//   half-way are removed then. `beforeWaiting` runs once before such a wait, with the stop
//   requests held (what the save must not lose if the program ends meanwhile is kept there);
//   `afterReplace` runs once the new content is in place, still under the lock, which the stop
//   requests are held for too.
// Throws SaveError.
SaveDone saveFile(const std::string& path, const ContentFor& contentFor,
                  const std::function<void()>& afterReplace = {},
                  const std::function<void()>& beforeWaiting = {});

// For `contentFor`, under its save's lock: replaces `path`, another file in the same folder, in
// the same safe way, without taking the lock again. Whatever stands at that name (a link too)
// is replaced, never followed. Throws SaveError.
void replaceWhileLocked(const std::string& path, const std::string& content);

// When a save could not have the lock: keeps `content` in a new file beside the file at `path`
// (the end of its link), .NAME.skordavane-unsaved-PID-XXXXXX, created afresh and synced, for a
// later save to take in. Returns its path. Throws SaveError.
std::string keepBeside(const std::string& path, const std::string& content);
// Under a save's lock (from `contentFor`): the plain files keepBeside left beside `target`, in
// the order of their names.
std::vector<std::string> keptBeside(const std::string& target);

// The system calls of a save that a test may have fail, to play a file system that keeps no
// permission bits (FAT through FUSE) or a folder that cannot be synced.
struct SaveCalls {
    int (*changeMode)(int fd, mode_t mode);
    int (*syncFolder)(int fd);
};
// fchmod and fsync.
SaveCalls systemSaveCalls();
// From now on, saves make these calls.
void useSaveCalls(const SaveCalls& calls);

}  // namespace sk
