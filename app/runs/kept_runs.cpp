#include "app/runs/kept_runs.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <iostream>
#include <system_error>
#include <utility>

#include "app/runs/run_recording.h"
#include "runs/run_file.h"
#include "services/regular_file.h"

namespace sk {

namespace {

constexpr std::string_view kRunSuffix = ".keys";
// Enough for every game a player could start within one second.
constexpr int kMostInOneSecond = 1000;

// A kept run's name, split into what orders it: its date and time, and its number in the second.
struct KeptName {
    std::string dateTime;
    int sameSecond = 1;
    auto operator<=>(const KeptName&) const = default;
};

std::optional<KeptName> keptNameOf(const std::string& name) {
    constexpr std::string_view kPattern = "9999-99-99T99-99-99";
    if (name.size() < kPattern.size() + kRunSuffix.size() || !name.ends_with(kRunSuffix))
        return std::nullopt;
    for (std::size_t i = 0; i < kPattern.size(); ++i) {
        const bool digit = name[i] >= '0' && name[i] <= '9';
        if (kPattern[i] == '9' ? !digit : name[i] != kPattern[i]) return std::nullopt;
    }
    KeptName kept{name.substr(0, kPattern.size())};
    const std::string rest =
        name.substr(kPattern.size(), name.size() - kPattern.size() - kRunSuffix.size());
    if (rest.empty()) return kept;
    if (rest.size() < 2 || rest.size() > 5 || rest[0] != '-' || rest[1] == '0' ||
        !std::all_of(rest.begin() + 1, rest.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return std::nullopt;
    kept.sameSecond = std::stoi(rest.substr(1));
    return kept;
}

// Whether a run's text, one of the game's own, says a round of it set a best score.
bool setABest(std::string_view text) {
    for (std::size_t at = text.find("\n# round "); at != std::string_view::npos;
         at = text.find("\n# round ", at + 1)) {
        const auto end = text.find('\n', at + 1);
        if (text.substr(at, end - at).find(" best yes ") != std::string_view::npos) return true;
    }
    return false;
}

bool isPlainFileOfOneLink(const struct stat& status) {
    return S_ISREG(status.st_mode) && status.st_nlink == 1;
}

bool sameFile(const struct stat& one, const struct stat& other) {
    return one.st_dev == other.st_dev && one.st_ino == other.st_ino;
}

// A shared lock: a game writing the run holds an exclusive one, and pruners leave each other be.
bool lockShared(int fd) {
    while (::flock(fd, LOCK_SH | LOCK_NB) != 0)
        if (errno != EINTR) return false;
    return true;
}

// A file of the runs folder opened to be looked at, with which file it is.
struct OpenRun {
    FileDescriptor file;
    struct stat status {};
};

// The file `name` in the folder `dir`, opened without following a link, when it is a plain file
// of one link that no game is writing; it stays so while it is held open with its lock, for a game
// locks only a file it has just made. A file that cannot be locked is never known finished.
std::optional<OpenRun> openFinishedRun(int dir, const std::string& name) {
    struct stat named {};
    // Looked at before it is opened: opening a device or a FIFO does things of its own.
    if (::fstatat(dir, name.c_str(), &named, AT_SYMLINK_NOFOLLOW) != 0 ||
        !isPlainFileOfOneLink(named))
        return std::nullopt;
    OpenRun run{FileDescriptor(
        ::openat(dir, name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC))};
    if (run.file.get() < 0 || ::fstat(run.file.get(), &run.status) != 0 ||
        !isPlainFileOfOneLink(run.status) || !sameFile(named, run.status) ||
        !lockShared(run.file.get()))
        return std::nullopt;
    return run;
}

// A finished run of the game's own that set no best score, as the pruning found it.
struct OtherRun {
    KeptName order;
    std::string name;
    struct stat status {};
};

// What the file `name` is to the pruning: nothing to it (not the game's own finished run, one
// that set a best, one that cannot be read), or one of the others.
std::optional<OtherRun> otherRunAt(int dir, const std::string& name) {
    const auto order = keptNameOf(name);
    if (!order) return std::nullopt;
    const auto run = openFinishedRun(dir, name);
    if (!run) return std::nullopt;
    std::string text;
    try {
        text = readUpTo(run->file, name, kLargestKeyScript);
    } catch (const FileReadError&) {
        return std::nullopt;
    }
    if (text.size() > kLargestKeyScript || !text.starts_with(kRunFormatLine) || setABest(text))
        return std::nullopt;
    return OtherRun{*order, name, run->status};
}

// Removes the run found earlier if its name still means that file, finished as it was.
bool removeRun(int dir, const OtherRun& found) {
    const auto run = openFinishedRun(dir, found.name);
    if (!run || !sameFile(run->status, found.status)) return false;
    // The name once more, the lock held, just before it goes.
    struct stat named {};
    if (::fstatat(dir, found.name.c_str(), &named, AT_SYMLINK_NOFOLLOW) != 0 ||
        !sameFile(named, run->status) || !isPlainFileOfOneLink(named))
        return false;
    return ::unlinkat(dir, found.name.c_str(), 0) == 0;
}

// The names in the folder `dir`; none when it cannot be read.
std::vector<std::string> namesIn(int dir) {
    std::vector<std::string> names;
    const int listed = ::dup(dir);
    if (listed < 0) return names;
    DIR* const folder = ::fdopendir(listed);
    if (!folder) {
        ::close(listed);
        return names;
    }
    while (const dirent* entry = ::readdir(folder)) names.emplace_back(entry->d_name);
    ::closedir(folder);
    return names;
}

// Makes the folder and an empty file of this run's own there, locked as a run being written (on
// a file system without locks it stays unlocked: pruners there cannot lock it either, and remove
// nothing). Throws std::runtime_error.
std::pair<FileDescriptor, std::string> newRunFile(const std::filesystem::path& folder,
                                                  const std::tm& local) {
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    if (error)
        throw std::runtime_error("cannot make the folder " + folder.string() + ": " +
                                 error.message());
    for (int sameSecond = 1; sameSecond <= kMostInOneSecond; ++sameSecond) {
        const std::string path = (folder / keptRunName(local, sameSecond)).string();
        FileDescriptor file(::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644));
        if (file.get() < 0 && errno == EEXIST) continue;
        if (file.get() < 0) throw std::runtime_error(cannotWrite(path, errno));
        // Waits only for a pruner looking at the empty file; it finds no run there.
        while (::flock(file.get(), LOCK_EX) != 0 && errno == EINTR) {
        }
        return {std::move(file), path};
    }
    throw std::runtime_error("too many runs began in the same second in " + folder.string());
}

}  // namespace

std::string keptRunName(const std::tm& local, int sameSecond) {
    char text[40];
    std::strftime(text, sizeof text, "%Y-%m-%dT%H-%M-%S", &local);
    const std::string number = sameSecond > 1 ? "-" + std::to_string(sameSecond) : "";
    return text + number + std::string(kRunSuffix);
}

std::vector<std::string> pruneRuns(const std::filesystem::path& folder) {
    // Every name is looked up in the folder opened once, whatever its path comes to mean.
    const FileDescriptor dir(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    std::vector<std::string> removed;
    if (dir.get() < 0) return removed;
    std::vector<OtherRun> others;
    for (const std::string& name : namesIn(dir.get()))
        if (auto other = otherRunAt(dir.get(), name)) others.push_back(std::move(*other));
    std::sort(others.begin(), others.end(),
              [](const OtherRun& one, const OtherRun& other) { return one.order < other.order; });
    for (std::size_t i = 0; i + kOtherRunsKept < others.size(); ++i)
        if (removeRun(dir.get(), others[i])) removed.push_back(others[i].name);
    return removed;
}

KeptRunText::KeptRunText(const std::filesystem::path& folder, const std::tm& local) {
    try {
        auto [file, path] = newRunFile(folder, local);
        file_.emplace(file.release(), std::move(path));
    } catch (const std::runtime_error& failure) {
        giveUp(failure.what());
    }
}

void KeptRunText::append(std::string_view text) {
    if (!file_) return;
    try {
        file_->write(text);
        file_->flush();
    } catch (const OutputError& failure) {
        giveUp(failure.what());
    }
}

std::optional<std::string> KeptRunText::path() const {
    if (!file_) return std::nullopt;
    return file_->path();
}

KeptRun::KeptRun(std::filesystem::path folder, const std::tm& local)
    : folder_(std::move(folder)), text_(folder_, local), recorder_(text_, localDateTime(local)) {}

void KeptRun::close(const GameEnd& end) {
    recorder_.close(runEndOf(end));
    const bool kept = text_.path().has_value();
    // Closed first: still locked, this game's own run would count as one being written.
    text_.close();
    if (kept) pruneRuns(folder_);
}

void KeptRunText::giveUp(const std::string& reason) {
    file_.reset();
    std::cerr << "skordavane: this game is not kept as a run: " << reason << "\n";
}

}  // namespace sk
