/*
 * Looks a user up in the system's user database and turns the process into that user. The lookup
 * collects the ids, the groups and the home in one record, and the switch works from that record
 * alone. A step that fails in the switch throws, so a caller that gets control back runs as the
 * user.
 */
#include "board/board_user.h"

#include <grp.h>
#include <pwd.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <stdexcept>

namespace board {

namespace {

// Reads errno, so it has to be called straight after the call that failed.
[[noreturn]] void cannotBecome(const BoardUser& user, const std::string& step) {
    throw std::runtime_error("cannot run as the user " + user.name + ": " + step + ": " +
                             std::strerror(errno));
}

std::vector<gid_t> groupsOf(const std::string& name, gid_t gid) {
    std::vector<gid_t> groups(16);
    int count = static_cast<int>(groups.size());
    // With 40 groups the first call fails and sets count to 40, the larger of 40 and 32 makes 40
    // places, and the second call fits.
    while (getgrouplist(name.c_str(), gid, groups.data(), &count) < 0) {
        // Too few places: count is now how many it takes.
        groups.resize(std::max(static_cast<std::size_t>(count), groups.size() * 2));
        count = static_cast<int>(groups.size());
    }
    groups.resize(static_cast<std::size_t>(count));
    return groups;
}

}  // namespace

std::optional<BoardUser> findUser(const std::string& name) {
    std::vector<char> buffer(16384);
    passwd entry{};
    passwd* found = nullptr;
    int error = 0;
    // The strings of entry lie in buffer, so they are copied out before it goes. The error is the
    // return value, not errno.
    while ((error = getpwnam_r(name.c_str(), &entry, buffer.data(), buffer.size(), &found)) ==
           ERANGE) {
        buffer.resize(buffer.size() * 2);
    }
    if (error != 0 || found == nullptr) return std::nullopt;
    return BoardUser{found->pw_name, found->pw_uid, found->pw_gid,
                     groupsOf(found->pw_name, found->pw_gid), found->pw_dir};
}

void becomeUser(const BoardUser& user) {
    // The user goes last, because without root the process could no longer change its groups.
    if (setgroups(user.groups.size(), user.groups.data()) != 0) cannotBecome(user, "setgroups");
    if (setgid(user.gid) != 0) cannotBecome(user, "setgid");
    if (setuid(user.uid) != 0) cannotBecome(user, "setuid");
    uid_t realUid = 0, effectiveUid = 0, savedUid = 0;
    gid_t realGid = 0, effectiveGid = 0, savedGid = 0;
    // A saved id still at 0 would let the process return to root, so all three of each kind are
    // compared.
    bool isUser = getresuid(&realUid, &effectiveUid, &savedUid) == 0 &&
                  getresgid(&realGid, &effectiveGid, &savedGid) == 0 && realUid == user.uid &&
                  effectiveUid == user.uid && savedUid == user.uid && realGid == user.gid &&
                  effectiveGid == user.gid && savedGid == user.gid;
    // Root, once left, must be out of reach: by a saved user, or by anything else.
    if (!isUser || setuid(0) == 0 || seteuid(0) == 0) {
        throw std::runtime_error("cannot run as the user " + user.name +
                                 ": the board could still become root");
    }
    if (setenv("HOME", user.home.c_str(), 1) != 0) cannotBecome(user, "HOME");
}

}  // namespace board
