#pragma once

#include <functional>
#include <stdexcept>
#include <string>

namespace sk {

// A save that did not happen; the file is as it was. The message says why.
class SaveError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

// Makes the new content from the saved file's present state: `target` is the file the save
// replaces (the end of the link when the path is a symbolic link); it may not exist yet.
using ContentFor = std::function<std::string(const std::string& target)>;

// Replaces the file at `path` so that at every moment it holds either its old content or the
// complete new one, even across a crash or a power cut:
// - a link is followed, and the file it ends at is replaced (the link stays a link);
// - the new content goes to a file of a unique name beside it, created afresh (never through a
//   link), with the old file's permission bits and owner, synced, then renamed over the old one,
//   and the folder synced after the rename;
// - a file whose permission bits forbid writing is not replaced;
// - when the folder cannot take a new file but the file itself can be written, the file is
//   rewritten where it is;
// - saves of several programs at once follow one another: the folder is locked from the moment
//   `contentFor` looks at the present file until the new one is in place (waiting at most ten
//   seconds for another program's save); new files left by a save that was killed half-way are
//   removed then.
// Throws SaveError.
void saveFile(const std::string& path, const ContentFor& contentFor);

}  // namespace sk
