#pragma once

#include <httplib.h>

#include <string>
#include <vector>

namespace board {

struct PageFile {
    const char* name;
    const char* content;
};

// The board page's files, built into the program.
const std::vector<PageFile>& pageFiles();

// Serves the page at / and the game page's address for its watch links at /config.json.
void installBoardPage(httplib::Server& server, const std::string& gameUrl);

}  // namespace board
