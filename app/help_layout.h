#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace CLI {
class App;
}

namespace sk {

// How the command line speaks: --help fits 80 columns, each option's description wrapped beside
// its name from the 24th column on, and a bad argument is told on one line that begins
// "skordavane:", as the program's other messages do.
void layOutCommandLine(CLI::App& app);

// Rows of a name and what it does, laid out as --help lays out its options (for tables of the
// help's own, such as the window keys).
std::string helpRows(const std::vector<std::pair<std::string, std::string>>& rows);

// `text` wrapped to the help's width, each line ending in a line feed; a line feed in `text`
// starts a new line.
std::string helpParagraphs(std::string_view text);

}  // namespace sk
