#pragma once

#include <functional>

namespace sk::test {

// Runs `body` in a child process (for limits and identities that must not touch the test
// itself) and returns its result as the child's exit code; 99 when it threw, -1 when it died.
int inChildProcess(const std::function<int()>& body);

// In a child process: gives up the superuser's rights, becoming the user nobody, so that
// permission bits apply. Returns false when that is not possible.
bool becomeNobody();

}  // namespace sk::test
