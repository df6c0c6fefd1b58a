#include "board/replay_sandbox.h"

#include <fcntl.h>
#include <linux/fs.h>
#include <linux/landlock.h>
#include <linux/seccomp.h>
#include <seccomp.h>
#include <sys/mman.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <initializer_list>
#include <iostream>
#include <memory>
#include <stdexcept>
#include <string>

namespace board {

namespace {

// Syscalls newer than the kernel headers the board may be built with. Since Linux 5.1 every
// architecture numbers a new syscall alike from its own base, as it numbers openat2 437.
constexpr int newerSyscall(int number) {
    return __NR_openat2 - 437 + number;
}
constexpr int kFchmodat2 = newerSyscall(452);
constexpr int kSetxattrat = newerSyscall(463);
constexpr int kRemovexattrat = newerSyscall(466);
constexpr int kOpenTreeAttr = newerSyscall(467);
constexpr int kFileSetattr = newerSyscall(469);

// Landlock's right to truncate (ABI 3), newer than some kernel headers.
constexpr __u64 kLandlockTruncate = 1ULL << 14;

[[noreturn]] void cannotBuild(const std::string& what, int error) {
    throw std::runtime_error("cannot build the replays' " + what + ": " + std::strerror(error));
}

// A seccomp filter that lets every syscall through but those it is told to refuse.
class Filter {
  public:
    Filter() : context_(seccomp_init(SCMP_ACT_ALLOW), &seccomp_release) {
        if (!context_) cannotBuild("seccomp filter", ENOMEM);
        // A syscall by another architecture's numbers (int 0x80 from a 64-bit program) would
        // slip past this one's: it ends the replay instead.
        check(seccomp_attr_set(context_.get(), SCMP_FLTATR_ACT_BADARCH, SCMP_ACT_KILL_PROCESS));
    }

    // Refuses `syscall` with `error`, or only when each of `when` holds of its arguments.
    void refuse(int syscall, int error = EPERM, std::initializer_list<scmp_arg_cmp> when = {}) {
        check(seccomp_rule_add_array(context_.get(), SCMP_ACT_ERRNO(static_cast<unsigned>(error)),
                                     syscall, static_cast<unsigned>(when.size()), when.begin()));
    }

    // Refuses `syscall` when its argument `argument` has any of `flags`.
    void refuseWithAnyOf(int syscall, unsigned argument, std::initializer_list<unsigned> flags) {
        for (unsigned flag : flags)
            refuse(syscall, EPERM, {{argument, SCMP_CMP_MASKED_EQ, flag, flag}});
    }

    // The filter as the kernel takes it, so that the child loads it without libseccomp, which
    // allocates.
    std::vector<sock_filter> program() const {
        int memory = memfd_create("replay-filter", MFD_CLOEXEC);
        if (memory < 0) cannotBuild("seccomp filter", errno);
        int exported = seccomp_export_bpf(context_.get(), memory);
        off_t size = lseek(memory, 0, SEEK_END);
        std::vector<sock_filter> program(
            size > 0 ? static_cast<std::size_t>(size) / sizeof(sock_filter) : 0);
        std::size_t bytes = program.size() * sizeof(sock_filter);
        bool read = exported == 0 && size > 0 && static_cast<std::size_t>(size) == bytes &&
                    pread(memory, program.data(), bytes, 0) == static_cast<ssize_t>(bytes);
        close(memory);
        if (!read) cannotBuild("seccomp filter", exported < 0 ? -exported : EIO);
        return program;
    }

  private:
    static void check(int result) {
        if (result < 0) cannotBuild("seccomp filter", -result);
    }

    std::unique_ptr<void, decltype(&seccomp_release)> context_;
};

std::vector<sock_filter> replayFilter() {
    Filter filter;
    // Every way to make, remove, rename or link a file, or to change its size, mode, owner,
    // times or attributes.
    for (int call : {SCMP_SYS(creat),        SCMP_SYS(truncate),
                     SCMP_SYS(ftruncate),    SCMP_SYS(fallocate),
                     SCMP_SYS(unlink),       SCMP_SYS(unlinkat),
                     SCMP_SYS(rmdir),        SCMP_SYS(rename),
                     SCMP_SYS(renameat),     SCMP_SYS(renameat2),
                     SCMP_SYS(link),         SCMP_SYS(linkat),
                     SCMP_SYS(symlink),      SCMP_SYS(symlinkat),
                     SCMP_SYS(mkdir),        SCMP_SYS(mkdirat),
                     SCMP_SYS(mknod),        SCMP_SYS(mknodat),
                     SCMP_SYS(chmod),        SCMP_SYS(fchmod),
                     SCMP_SYS(fchmodat),     kFchmodat2,
                     SCMP_SYS(chown),        SCMP_SYS(fchown),
                     SCMP_SYS(lchown),       SCMP_SYS(fchownat),
                     SCMP_SYS(utime),        SCMP_SYS(utimes),
                     SCMP_SYS(utimensat),    SCMP_SYS(futimesat),
                     SCMP_SYS(setxattr),     SCMP_SYS(lsetxattr),
                     SCMP_SYS(fsetxattr),    kSetxattrat,
                     SCMP_SYS(removexattr),  SCMP_SYS(lremovexattr),
                     SCMP_SYS(fremovexattr), kRemovexattrat,
                     kFileSetattr,           SCMP_SYS(open_by_handle_at),
                     SCMP_SYS(acct),         SCMP_SYS(swapon),
                     SCMP_SYS(swapoff),      SCMP_SYS(quotactl)}) {
        filter.refuse(call);
    }
    // A file opened to write or truncate it, or made by being opened.
    filter.refuseWithAnyOf(SCMP_SYS(open), 1, {O_WRONLY, O_RDWR, O_CREAT, O_TRUNC});
    filter.refuseWithAnyOf(SCMP_SYS(openat), 2, {O_WRONLY, O_RDWR, O_CREAT, O_TRUNC});
    // openat2 keeps its flags in memory, which a filter cannot read: refused as unknown, libc
    // opens with openat instead.
    filter.refuse(SCMP_SYS(openat2), ENOSYS);
    // A file's flags (append-only, no times kept) through any descriptor, even one read-only.
    for (unsigned request :
         {static_cast<unsigned>(FS_IOC_SETFLAGS), static_cast<unsigned>(FS_IOC_FSSETXATTR)}) {
        filter.refuse(SCMP_SYS(ioctl), EPERM, {{1, SCMP_CMP_MASKED_EQ, 0xffffffffu, request}});
    }
    // Files in memory and message queues, and shared memory, queues and semaphores that outlive
    // the replay, which it has no need of; io_uring, whose work no filter sees; a socket, which
    // reaches the database server as well as anything else; mounts, which change what a path
    // names; and the board's own memory and descriptors, through which all of its files could
    // be written.
    for (int call : {SCMP_SYS(memfd_create),
                     SCMP_SYS(memfd_secret),
                     SCMP_SYS(mq_open),
                     SCMP_SYS(mq_unlink),
                     SCMP_SYS(shmget),
                     SCMP_SYS(msgget),
                     SCMP_SYS(semget),
                     SCMP_SYS(io_uring_setup),
                     SCMP_SYS(io_uring_enter),
                     SCMP_SYS(io_uring_register),
                     SCMP_SYS(socket),
                     SCMP_SYS(mount),
                     SCMP_SYS(umount2),
                     SCMP_SYS(pivot_root),
                     SCMP_SYS(chroot),
                     SCMP_SYS(fsopen),
                     SCMP_SYS(fsconfig),
                     SCMP_SYS(fsmount),
                     SCMP_SYS(move_mount),
                     SCMP_SYS(open_tree),
                     kOpenTreeAttr,
                     SCMP_SYS(mount_setattr),
                     SCMP_SYS(ptrace),
                     SCMP_SYS(process_vm_readv),
                     SCMP_SYS(process_vm_writev),
                     SCMP_SYS(pidfd_getfd)}) {
        filter.refuse(call);
    }
    // The limits of another process of the board's user: the board's own, whose database a
    // file size of 0 would stop. Its own limits a replay may read and lower.
    filter.refuse(SCMP_SYS(prlimit64), EPERM, {{0, SCMP_CMP_NE, 0, 0}});
    return filter.program();
}

// The kernel's Landlock ABI, 0 where it has none (not built in, or off at boot).
int landlockAbiOfKernel() {
    long abi = syscall(__NR_landlock_create_ruleset, nullptr, 0, LANDLOCK_CREATE_RULESET_VERSION);
    return abi > 0 ? static_cast<int>(abi) : 0;
}

// A ruleset that handles every right to write, make, remove, rename, link and truncate files
// that the kernel's ABI knows, and grants none of them anywhere.
int writeNothingRuleset(int abi) {
    landlock_ruleset_attr attributes{};
    attributes.handled_access_fs = LANDLOCK_ACCESS_FS_WRITE_FILE | LANDLOCK_ACCESS_FS_REMOVE_DIR |
                                   LANDLOCK_ACCESS_FS_REMOVE_FILE | LANDLOCK_ACCESS_FS_MAKE_CHAR |
                                   LANDLOCK_ACCESS_FS_MAKE_DIR | LANDLOCK_ACCESS_FS_MAKE_REG |
                                   LANDLOCK_ACCESS_FS_MAKE_SOCK | LANDLOCK_ACCESS_FS_MAKE_FIFO |
                                   LANDLOCK_ACCESS_FS_MAKE_BLOCK | LANDLOCK_ACCESS_FS_MAKE_SYM;
    if (abi >= 2) attributes.handled_access_fs |= LANDLOCK_ACCESS_FS_REFER;
    if (abi >= 3) attributes.handled_access_fs |= kLandlockTruncate;
    long ruleset = syscall(__NR_landlock_create_ruleset, &attributes, sizeof attributes, 0);
    if (ruleset < 0) cannotBuild("Landlock ruleset", errno);
    return static_cast<int>(ruleset);
}

}  // namespace

const ReplaySandbox& ReplaySandbox::get() {
    static const ReplaySandbox sandbox;
    return sandbox;
}

ReplaySandbox::ReplaySandbox() : filter_(replayFilter()), landlockAbi_(landlockAbiOfKernel()) {
    program_.len = static_cast<unsigned short>(filter_.size());
    program_.filter = filter_.data();
    if (landlockAbi_ > 0) {
        ruleset_ = writeNothingRuleset(landlockAbi_);
    } else {
        std::cerr << "skordavane-board: this kernel has no Landlock: the replays are kept from "
                     "writing files by their seccomp filter alone\n";
    }
}

ReplaySandbox::~ReplaySandbox() {
    if (ruleset_ >= 0) close(ruleset_);
}

bool ReplaySandbox::enter() const noexcept {
    if (getenv("NO_SANDBOX")) return true;
    if (prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) != 0) return false;
    if (ruleset_ >= 0 && syscall(__NR_landlock_restrict_self, ruleset_, 0) != 0) return false;
    return prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &program_) == 0;
}

}  // namespace board
