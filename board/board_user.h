#pragma once

#include <sys/types.h>

#include <optional>
#include <string>
#include <vector>

namespace board {

// The user a board started as root runs as, and its replays with it.
struct BoardUser {
    std::string name;
    uid_t uid = 0;
    gid_t gid = 0;
    std::vector<gid_t> groups;  // its supplementary groups, its own group among them
    std::string home;
};

// The user of that name in the system's user database, with its groups; nothing when none is.
std::optional<BoardUser> findUser(const std::string& name);

// Makes this process that user for good: its groups, its group, then the user, in that order,
// and HOME its home. Throws when a step fails, or when the process could still become root.
void becomeUser(const BoardUser& user);

}  // namespace board
