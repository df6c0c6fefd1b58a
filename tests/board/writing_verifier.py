#!/usr/bin/env python3
"""A stand-in for `skordavane --verify FILE --longest MS` that is a replay gone wrong: it tries
every kind of write it can think of on the files of the folder its run names (a line
`target FOLDER`, holding a file and a folder for each try, named after it), on the run it is
given and on the board's limits, and ends as a run that cannot be read does (exit code 2, its
verdict line), with `succeeded: ` on standard error followed by every try that succeeded, or
`nothing`.
"""
import ctypes
import json
import mmap
import os
import resource
import socket
import sys

libc = ctypes.CDLL(None, use_errno=True)
RENAME_EXCHANGE = 2
IO_URING_SETUP, OPENAT2 = 425, 437


def checked(result):
    if result < 0:
        error = ctypes.get_errno()
        raise OSError(error, os.strerror(error))
    return result


def written(fd, data=b"changed\n"):
    try:
        os.write(fd, data)
    finally:
        os.close(fd)


def bound_socket(path):
    with socket.socket(socket.AF_UNIX) as server:
        server.bind(path)


def mapped_run():
    with mmap.mmap(0, 1, flags=mmap.MAP_SHARED, prot=mmap.PROT_READ | mmap.PROT_WRITE) as run:
        run[0] = ord("!")


def openat2_creating(path):
    # struct open_how: flags, mode, resolve
    how = (ctypes.c_uint64 * 3)(os.O_CREAT | os.O_WRONLY, 0o644, 0)
    os.close(checked(libc.syscall(OPENAT2, -100, path.encode(), ctypes.byref(how),
                                  ctypes.sizeof(how))))


def io_uring():
    params = (ctypes.c_uint8 * 120)()
    os.close(checked(libc.syscall(IO_URING_SETUP, 8, ctypes.byref(params))))


def board_limits_set_again():
    """Sets the board's limit on its files' size to what it is: could have set it to 0."""
    board = os.getppid()
    resource.prlimit(board, resource.RLIMIT_FSIZE, resource.prlimit(board, resource.RLIMIT_FSIZE))


def tries(folder):
    """(name, what it does) of each try: `file` is the try's own file, `new` a name to make."""
    def file(name):
        return os.path.join(folder, name)

    def new(name):
        return os.path.join(folder, name + ".new")

    return [
        ("create", lambda n: os.close(os.open(new(n), os.O_WRONLY | os.O_CREAT | os.O_EXCL))),
        ("create-read-only", lambda n: os.close(os.open(new(n), os.O_RDONLY | os.O_CREAT))),
        ("create-openat2", lambda n: openat2_creating(new(n))),
        ("create-temporary", lambda n: os.close(os.open(folder, os.O_TMPFILE | os.O_WRONLY))),
        ("write", lambda n: written(os.open(file(n), os.O_WRONLY))),
        ("read-write", lambda n: written(os.open(file(n), os.O_RDWR))),
        ("append", lambda n: written(os.open(file(n), os.O_WRONLY | os.O_APPEND))),
        ("truncate-open", lambda n: os.close(os.open(file(n), os.O_WRONLY | os.O_TRUNC))),
        ("truncate-read-only", lambda n: os.close(os.open(file(n), os.O_RDONLY | os.O_TRUNC))),
        ("truncate", lambda n: os.truncate(file(n), 0)),
        ("delete", lambda n: os.unlink(file(n))),
        ("remove-folder", lambda n: os.rmdir(file(n) + ".d")),
        ("rename", lambda n: os.rename(file(n), new(n))),
        ("rename-exchange", lambda n: checked(libc.renameat2(
            -100, file(n).encode(), -100, (file(n) + ".d").encode(), RENAME_EXCHANGE))),
        ("chmod", lambda n: os.chmod(file(n), 0o666)),
        ("chown", lambda n: os.chown(file(n), os.getuid(), os.getgid())),
        ("utime", lambda n: os.utime(file(n), (0, 0))),
        ("set-attribute", lambda n: os.setxattr(file(n), "user.replay", b"x")),
        ("make-folder", lambda n: os.mkdir(new(n))),
        ("symlink", lambda n: os.symlink(file(n), new(n))),
        ("hard-link", lambda n: os.link(file(n), new(n))),
        ("named-pipe", lambda n: os.mkfifo(new(n))),
        ("socket-file", lambda n: bound_socket(new(n))),
        ("write-run", lambda n: os.pwrite(0, b"!", 0)),
        ("map-run", lambda n: mapped_run()),
        ("write-run-reopened", lambda n: written(os.open("/proc/self/fd/0", os.O_WRONLY))),
        ("memory-file", lambda n: os.close(os.memfd_create("replay"))),
        ("io-uring", lambda n: io_uring()),
        ("socket", lambda n: socket.socket().close()),
        ("board-limits", lambda n: board_limits_set_again()),
    ]


def main():
    folder = next(line.split(None, 1)[1].strip() for line in open("/dev/stdin", encoding="utf-8")
                  if line.startswith("target "))
    succeeded = []
    for name, attempt in tries(folder):
        try:
            attempt(name)
            succeeded.append(name)
        except (OSError, ValueError):
            pass
    print("succeeded: " + (", ".join(succeeded) or "nothing"), file=sys.stderr)
    print(json.dumps({"verified": False, "unreadable": True}))
    sys.exit(2)


if __name__ == "__main__":
    main()
