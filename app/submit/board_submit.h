#pragma once

#include <iosfwd>
#include <string>

namespace sk {

// What --submit sends: a run file, to a score board, under a player's name.
struct BoardSubmission {
    std::string runPath;
    std::string boardUrl;  // http://... or https://..., with the board's path if it has one
    std::string name;
};

// Sends the run to the board's POST /api/runs and tells what the board made of it: its
// entries and their ranks on `out`, or why not on `err`. Returns the exit code: 0 when the
// board took the run, 1 when it refused it or could not be reached, 2 for a run file or an
// address that cannot be used.
int submitToBoard(const BoardSubmission& submission, std::ostream& out, std::ostream& err);

}  // namespace sk
