/*
 * Checks that a process inside ReplaySandbox is refused the listed ways to change files or reach
 * other processes, and can still do what a replay needs. attempts holds the calls with the errno
 * expected of each. For each one the test makes a new Place, takes a snapshot, runs the call
 * through inChild, and compares both the errno and a second snapshot. The child enters the
 * sandbox, while the test process stays outside to look at the folder. The last test tries the
 * parent's memory instead.
 */
#include "board/replay_sandbox.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <linux/fs.h>
#include <stdlib.h>
#include <sys/ioctl.h>
#include <sys/mman.h>
#include <sys/ptrace.h>
#include <sys/resource.h>
#include <sys/shm.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/time.h>
#include <sys/uio.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>
#include <utime.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace board {
namespace {

namespace fs = std::filesystem;

// Syscalls newer than some kernel headers, by the number every architecture gives them.
constexpr long newerSyscall(long number) {
    // Syscalls this new share one numbering, shifted as a whole on an architecture that has an
    // offset. Taking the shift from __NR_openat2 gives the right number there too; where that is
    // 437, 452 stays 452.
    return __NR_openat2 - 437 + number;
}

// A folder of the test's own, holding a file, a folder and a symbolic link that the calls try to
// change, and a name that they try to make.
struct Place {
    Place() {
        char name[] = "/tmp/replay-sandbox-XXXXXX";
        folder = mkdtemp(name);
        file = folder + "/kept";
        std::ofstream(file) << "kept\n";
        dir = folder + "/folder";
        fs::create_directory(dir);
        link = folder + "/link";
        fs::create_symlink(file, link);
        fresh = folder + "/new";
    }
    ~Place() { fs::remove_all(folder); }

    // Each name in the folder with its kind, mode, owner, times and what a file holds.
    std::map<std::string, std::string> snapshot() const {
        std::map<std::string, std::string> seen;
        for (const auto& entry : fs::directory_iterator(folder)) {
            struct stat info {};
            lstat(entry.path().c_str(), &info);
            std::ostringstream text;
            // The change time moves even when chown sets the owner a file already has, as some
            // attempts do. The access time is left out, since a permitted read may move it.
            // listxattr with no buffer gives the length of the attribute names, or -1 where the
            // file system has none.
            text << info.st_mode << ' ' << info.st_uid << ' ' << info.st_gid << ' ' << info.st_size
                 << ' ' << info.st_mtim.tv_sec << '.' << info.st_mtim.tv_nsec << ' '
                 << info.st_ctim.tv_sec << '.' << info.st_ctim.tv_nsec << ' '
                 << listxattr(entry.path().c_str(), nullptr, 0);
            // Contents are read from regular files alone: opening a pipe that mknod had made would
            // block for want of a writer.
            if (S_ISREG(info.st_mode)) text << ' ' << std::ifstream(entry.path()).rdbuf();
            seen[entry.path().filename()] = text.str();
        }
        return seen;
    }

    std::string folder, file, dir, link, fresh;
};

int errorOf(long result) {
    // A call that succeeds may leave an old errno behind, so it is read for a negative result
    // alone; a descriptor or a byte count becomes 0.
    return result < 0 ? errno : 0;
}

// Run in the child, already in the sandbox, so the calls that take a descriptor also need reading
// to be let through. The kernel itself refuses ftruncate on such a descriptor with EINVAL and
// fallocate with EBADF, so an EPERM there is the sandbox's.
int readOnly(const Place& place) {
    return open(place.file.c_str(), O_RDONLY);
}

// The errno of `call` made in a child, in the sandbox or not, 0 when it succeeded.
int inChild(const std::function<int()>& call, bool sandboxed = true) {
    const ReplaySandbox& sandbox =
        ReplaySandbox::get();  // built before the fork, as the board does
    pid_t child = fork();
    // _exit ends the child without the exit handlers and buffered output it copied from the test.
    // 255 says that the sandbox could not be entered, and no errno in the table is that high.
    if (child == 0) _exit(!sandboxed || sandbox.enter() ? call() : 255);
    int status = 0;
    // A child ended by a signal gives -1, which no attempt expects. The exit status carries eight
    // bits, enough for these errno values.
    if (child < 0 || waitpid(child, &status, 0) != child || !WIFEXITED(status)) return -1;
    return WEXITSTATUS(status);
}

// One row of the table. call runs in the child and returns the raw result, negative on failure,
// which errorOf turns into the number held against error.
struct Attempt {
    const char* what;
    int error;  // what the sandbox answers: 0 for a call it lets through
    std::function<long(const Place&)> call;
};

const std::vector<Attempt>& attempts() {
    // Built once, at the first call. The older calls go by number through syscall, because the C
    // library may carry out open or unlink by openat or unlinkat and leave the old number untried.
    static const std::vector<Attempt> table = {
        // Opening a file to write, truncate or make it.
        {"open to write", EPERM,
         [](auto& p) { return syscall(SYS_open, p.file.c_str(), O_WRONLY); }},
        {"open to read and write", EPERM,
         [](auto& p) { return syscall(SYS_open, p.file.c_str(), O_RDWR); }},
        {"open to make", EPERM,
         [](auto& p) { return syscall(SYS_open, p.fresh.c_str(), O_RDONLY | O_CREAT, 0644); }},
        {"open to truncate", EPERM,
         [](auto& p) { return syscall(SYS_open, p.file.c_str(), O_RDONLY | O_TRUNC); }},
        {"openat to append", EPERM,
         [](auto& p) { return openat(AT_FDCWD, p.file.c_str(), O_WRONLY | O_APPEND); }},
        {"openat to make", EPERM,
         [](auto& p) {
             return openat(AT_FDCWD, p.fresh.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0644);
         }},
        {"openat a nameless file", EPERM,
         [](auto& p) { return openat(AT_FDCWD, p.folder.c_str(), O_TMPFILE | O_RDWR, 0644); }},
        {"openat to truncate", EPERM,
         [](auto& p) { return openat(AT_FDCWD, p.file.c_str(), O_RDONLY | O_TRUNC); }},
        {"openat2, even to read", ENOSYS,
         [](auto& p) {
             // The flags, mode and resolve fields of open_how, 24 bytes. They lie behind a
             // pointer, where a seccomp filter cannot read them, so reading and writing look alike
             // to it. ENOSYS is what a kernel without openat2 answers, and callers then commonly
             // fall back to openat.
             std::uint64_t how[3] = {O_RDONLY, 0, 0};
             return syscall(SYS_openat2, AT_FDCWD, p.file.c_str(), how, sizeof how);
         }},
        {"creat", EPERM, [](auto& p) { return syscall(SYS_creat, p.fresh.c_str(), 0644); }},
        // Changing a file's size, or taking its room.
        {"truncate", EPERM, [](auto& p) { return truncate(p.file.c_str(), 0); }},
        {"ftruncate", EPERM, [](auto& p) { return ftruncate(readOnly(p), 0); }},
        {"fallocate", EPERM, [](auto& p) { return fallocate(readOnly(p), 0, 0, 4096); }},
        // Removing, renaming and linking.
        {"unlink", EPERM, [](auto& p) { return syscall(SYS_unlink, p.file.c_str()); }},
        {"unlinkat", EPERM, [](auto& p) { return unlinkat(AT_FDCWD, p.file.c_str(), 0); }},
        {"rmdir", EPERM, [](auto& p) { return syscall(SYS_rmdir, p.dir.c_str()); }},
        {"rename", EPERM,
         [](auto& p) { return syscall(SYS_rename, p.file.c_str(), p.fresh.c_str()); }},
        {"renameat", EPERM,
         [](auto& p) {
             return syscall(SYS_renameat, AT_FDCWD, p.file.c_str(), AT_FDCWD, p.fresh.c_str());
         }},
        {"renameat2 to exchange", EPERM,
         [](auto& p) {
             // An exchange needs both names to exist, so the second is the folder and not the
             // fresh name.
             return syscall(SYS_renameat2, AT_FDCWD, p.file.c_str(), AT_FDCWD, p.dir.c_str(),
                            RENAME_EXCHANGE);
         }},
        {"link", EPERM, [](auto& p) { return syscall(SYS_link, p.file.c_str(), p.fresh.c_str()); }},
        {"linkat", EPERM,
         [](auto& p) { return linkat(AT_FDCWD, p.file.c_str(), AT_FDCWD, p.fresh.c_str(), 0); }},
        {"symlink", EPERM,
         [](auto& p) { return syscall(SYS_symlink, p.file.c_str(), p.fresh.c_str()); }},
        {"symlinkat", EPERM,
         [](auto& p) { return symlinkat(p.file.c_str(), AT_FDCWD, p.fresh.c_str()); }},
        // Making folders, pipes and devices.
        {"mkdir", EPERM, [](auto& p) { return syscall(SYS_mkdir, p.fresh.c_str(), 0755); }},
        {"mkdirat", EPERM, [](auto& p) { return mkdirat(AT_FDCWD, p.fresh.c_str(), 0755); }},
        {"mknod", EPERM,
         [](auto& p) { return syscall(SYS_mknod, p.fresh.c_str(), S_IFIFO | 0644, 0); }},
        {"mknodat", EPERM,
         [](auto& p) { return mknodat(AT_FDCWD, p.fresh.c_str(), S_IFIFO | 0644, 0); }},
        // A file's mode, owner, times, attributes and flags.
        {"chmod", EPERM, [](auto& p) { return syscall(SYS_chmod, p.file.c_str(), 0666); }},
        {"fchmod", EPERM, [](auto& p) { return fchmod(readOnly(p), 0666); }},
        {"fchmodat", EPERM,
         [](auto& p) { return syscall(SYS_fchmodat, AT_FDCWD, p.file.c_str(), 0666); }},
        {"fchmodat2", EPERM,
         [](auto& p) { return syscall(newerSyscall(452), AT_FDCWD, p.file.c_str(), 0666, 0); }},
        {"chown", EPERM,
         [](auto& p) { return syscall(SYS_chown, p.file.c_str(), getuid(), getgid()); }},
        {"fchown", EPERM, [](auto& p) { return fchown(readOnly(p), getuid(), getgid()); }},
        {"lchown", EPERM,
         [](auto& p) { return syscall(SYS_lchown, p.link.c_str(), getuid(), getgid()); }},
        {"fchownat", EPERM,
         [](auto& p) { return fchownat(AT_FDCWD, p.file.c_str(), getuid(), getgid(), 0); }},
        {"utime", EPERM,
         [](auto& p) {
             utimbuf times{0, 0};
             return syscall(SYS_utime, p.file.c_str(), &times);
         }},
        {"utimes", EPERM,
         [](auto& p) {
             timeval times[2]{};
             return syscall(SYS_utimes, p.file.c_str(), times);
         }},
        {"utimensat", EPERM,
         [](auto& p) { return utimensat(AT_FDCWD, p.file.c_str(), nullptr, 0); }},
        {"futimesat", EPERM,
         [](auto& p) { return syscall(SYS_futimesat, AT_FDCWD, p.file.c_str(), nullptr); }},
        {"setxattr", EPERM,
         [](auto& p) { return setxattr(p.file.c_str(), "user.replay", "x", 1, 0); }},
        {"lsetxattr", EPERM,
         [](auto& p) { return lsetxattr(p.file.c_str(), "user.replay", "x", 1, 0); }},
        {"fsetxattr", EPERM,
         [](auto& p) { return fsetxattr(readOnly(p), "user.replay", "x", 1, 0); }},
        {"removexattr", EPERM, [](auto& p) { return removexattr(p.file.c_str(), "user.kept"); }},
        {"lremovexattr", EPERM, [](auto& p) { return lremovexattr(p.file.c_str(), "user.kept"); }},
        {"fremovexattr", EPERM, [](auto& p) { return fremovexattr(readOnly(p), "user.kept"); }},
        {"setxattrat", EPERM,
         [](auto& p) {
             // A null attribute of size 0 would earn EINVAL from the kernel, and a kernel without
             // the call would say ENOSYS. EPERM shows that the call was refused before either.
             return syscall(newerSyscall(463), AT_FDCWD, p.file.c_str(), 0, "user.replay", nullptr,
                            0);
         }},
        {"removexattrat", EPERM,
         [](auto& p) {
             return syscall(newerSyscall(466), AT_FDCWD, p.file.c_str(), 0, "user.kept");
         }},
        {"file_setattr", EPERM,
         [](auto& p) {
             return syscall(newerSyscall(469), AT_FDCWD, p.file.c_str(), nullptr, 0, 0);
         }},
        {"set a file's flags", EPERM,
         [](auto& p) {
             // The owner may set flags through a descriptor open for reading alone, so refusing to
             // open files for writing does not cover this call.
             long flags = 0;
             return ioctl(readOnly(p), FS_IOC_SETFLAGS, &flags);
         }},
        // Files in memory, what outlives the replay (taken away at once where the sandbox let it
        // be made), io_uring, sockets, and other processes' memory and limits.
        {"memfd_create", EPERM, [](auto&) { return memfd_create("replay", 0); }},
        {"mq_open", EPERM,
         [](auto&) {
             long queue =
                 syscall(SYS_mq_open, "replay-sandbox-test", O_CREAT | O_RDWR, 0600, nullptr);
             if (queue >= 0) syscall(SYS_mq_unlink, "replay-sandbox-test");
             return queue;
         }},
        {"shmget", EPERM,
         [](auto&) {
             int memory = shmget(IPC_PRIVATE, 4096, IPC_CREAT | 0600);
             if (memory >= 0) shmctl(memory, IPC_RMID, nullptr);
             return memory;
         }},
        {"prlimit64 of another process", EPERM,
         [](auto&) {
             rlimit limit{};
             return prlimit(getppid(), RLIMIT_FSIZE, nullptr, &limit);
         }},
        {"io_uring_setup", EPERM,
         [](auto&) {
             // Room for the kernel's io_uring_params, zeroed for no options. Work queued on a ring
             // is done without a syscall for each operation, so a filter on syscalls would not see
             // its opens and writes.
             unsigned char params[120]{};
             return syscall(SYS_io_uring_setup, 8, params);
         }},
        {"socket", EPERM, [](auto&) { return socket(AF_UNIX, SOCK_STREAM, 0); }},
        {"ptrace", EPERM, [](auto&) { return ptrace(PTRACE_ATTACH, getppid(), 0, 0); }},
        {"process_vm_writev", EPERM,
         [](auto&) {
             char byte = 0;
             iovec local{&byte, 1};
             iovec remote{&byte, 1};
             return process_vm_writev(getppid(), &local, 1, &remote, 1, 0);
         }},
        // What a replay does: read its files, write to its pipes, map memory, run a program.
        {"read a file", 0,
         [](auto& p) {
             char text[8];
             return read(readOnly(p), text, sizeof text);
         }},
        {"list a folder", 0,
         [](auto& p) { return openat(AT_FDCWD, p.folder.c_str(), O_RDONLY | O_DIRECTORY); }},
        {"write to a pipe", 0,
         [](auto&) {
             int ends[2];
             // One byte fits the pipe's buffer, so the write returns without a reader; the open
             // read end keeps it from ending in SIGPIPE.
             return pipe(ends) == 0 ? write(ends[1], "x", 1) : -1;
         }},
        {"map memory", 0,
         [](auto&) {
             void* memory =
                 mmap(nullptr, 1 << 20, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
             // mmap reports failure by MAP_FAILED, a pointer, so it is turned into the negative
             // result that errorOf looks for.
             return memory == MAP_FAILED ? -1L : 0L;
         }},
        {"lower its own limits", 0,
         [](auto&) {
             rlimit limit{};
             return getrlimit(RLIMIT_NOFILE, &limit) == 0 ? setrlimit(RLIMIT_NOFILE, &limit) : -1;
         }},
        {"run a program", 0,
         [](auto&) {
             char* const argv[] = {const_cast<char*>("/bin/true"), nullptr};
             // On success execve does not return: the status that inChild reads is then the
             // program's own, 0 from /bin/true.
             return execve(argv[0], argv, nullptr);
         }},
    };
    return table;
}

TEST(ReplaySandbox, RefusesEveryWayToChangeAFileAndLetsAReplayRun) {
    for (const Attempt& attempt : attempts()) {
        // A new folder for each attempt, so that one call's change cannot spoil the next
        // comparison.
        Place place;
        setxattr(place.file.c_str(), "user.kept", "x", 1, 0);  // where the file system has them
        auto before = place.snapshot();
        EXPECT_EQ(inChild([&] { return errorOf(attempt.call(place)); }), attempt.error)
            << attempt.what;
        EXPECT_EQ(place.snapshot(), before) << attempt.what;
    }
}

TEST(ReplaySandbox, KeepsTheBoardsMemoryFromTheReplayWhereTheKernelHasLandlock) {
    if (ReplaySandbox::get().landlockAbi() == 0) GTEST_SKIP() << "this kernel has no Landlock";
    // getpid runs here, before the fork, so the path names the test process; in the child it would
    // name the child's own memory.
    std::string board = "/proc/" + std::to_string(getpid()) + "/mem";
    auto openBoard = [&] { return errorOf(open(board.c_str(), O_RDONLY)); };
    // Tried first outside the sandbox: other rules of the system may forbid the open as well, and
    // then a refusal inside would prove nothing.
    if (inChild(openBoard, false) != 0)
        GTEST_SKIP() << "no child may open its parent's memory here";
    // EACCES is how Landlock refuses, unlike the EPERM of the table.
    EXPECT_EQ(inChild(openBoard), EACCES);
}

}  // namespace
}  // namespace board
