#include "services/number_file.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "platform/excerpt.h"
#include "platform/failure.h"
#include "platform/numbers.h"
#include "services/regular_file.h"
#include "services/safe_save.h"

namespace sk {

namespace {

// No number needs more characters than this (leading zeros aside); longer items are not read on.
constexpr std::size_t kLongestItem = 64;

bool isSeparator(int c) {
    return c == ',' || c == ' ' || c == '\r' || c == '\n' || c == '\t';
}

// A zero before the first digit that counts adds nothing: "007" is read as "7".
void appendTo(std::string& item, char c) {
    const bool onlyZero = item == "0" || item == "-0" || item == "+0";
    if (onlyZero && c >= '0' && c <= '9')
        item.back() = c;
    else
        item += c;
}

// Reads the next item: separators before it are skipped, and it ends at the next comma, space
// or line end. Returns nothing at the end of the file.
std::optional<std::string> nextItem(std::FILE* in) {
    int c = std::getc(in);
    while (c != EOF && isSeparator(c)) c = std::getc(in);
    if (c == EOF) return std::nullopt;
    std::string item;
    for (; c != EOF && !isSeparator(c); c = std::getc(in)) {
        // No number is this long: keep enough to show, and never take it for one.
        if (item.size() == kLongestItem) {
            item += "...";
            while (c != EOF && !isSeparator(c)) c = std::getc(in);
            return item;
        }
        appendTo(item, static_cast<char>(c));
    }
    return item;
}

[[noreturn]] void unreadable(const std::string& path, const std::string& reason) {
    throw MachineFailure(path + ": cannot read the score file: " + reason);
}

float numberOf(const std::string& item, std::size_t index, const std::string& path) {
    if (const auto number = parseNumber(item)) return *number;
    const std::string shown = " (\"" + excerpt(item) + "\") ";
    const std::string position = path + ": item " + std::to_string(index + 1);
    if (item.size() > kLongestItem)
        throw MachineFailure(position + shown + "is too long to be a number");
    if (hasNumberForm(item))
        throw MachineFailure(position + shown + "is a number too large for the game");
    throw MachineFailure(position + shown + "is not a number");
}

std::vector<float> readNumbersFrom(std::FILE* in, const std::string& path, int count) {
    std::vector<float> numbers;
    while (static_cast<int>(numbers.size()) < count) {
        const auto item = nextItem(in);
        if (std::ferror(in)) unreadable(path, std::strerror(errno));
        if (!item) {
            throw MachineFailure(kInputPastEndOfFile,
                                 path + " holds " + std::to_string(numbers.size()) + " of its " +
                                     std::to_string(count) + " numbers");
        }
        numbers.push_back(numberOf(*item, numbers.size(), path));
    }
    return numbers;
}

bool isLink(const std::string& path) {
    struct stat status {};
    return ::lstat(path.c_str(), &status) == 0 && S_ISLNK(status.st_mode);
}

}  // namespace

std::optional<std::vector<float>> readNumberFile(const std::string& path, int count) {
    FileDescriptor file;
    try {
        file = openRegularFile(path);
    } catch (const FileReadError& error) {
        // No file, or no folder for it yet (a file stands where it must be): a fresh start, and
        // the save at quit says what is in the way.
        if (error.errorNumber() != ENOENT && error.errorNumber() != ENOTDIR)
            unreadable(path, error.reason());
        // A link to nothing is not a fresh start: the save could not go where the link says.
        if (isLink(path)) unreadable(path, "it is a link to a file that does not exist");
        return std::nullopt;
    }
    std::FILE* in = ::fdopen(file.get(), "rb");
    if (!in) unreadable(path, std::strerror(errno));
    file.release();
    try {
        auto numbers = readNumbersFrom(in, path, count);
        std::fclose(in);
        return numbers;
    } catch (...) {
        std::fclose(in);
        throw;
    }
}

std::string numbersLine(const std::vector<float>& numbers) {
    std::string line;
    for (std::size_t i = 0; i < numbers.size(); ++i)
        line += (i ? "," : "") + formatNumber(numbers[i]);
    return line + "\r\n";
}

void updateNumberFile(const std::string& path, int count, const NumberMerge& merge) {
    try {
        saveFile(path, [&](const std::string& target) {
            std::optional<std::vector<float>> present;
            try {
                present = readNumberFile(target, count);
            } catch (const MachineFailure&) {
                // Nothing there that reads: the new numbers replace it whole.
            }
            return numbersLine(merge(present));
        });
    } catch (const SaveError& error) {
        throw MachineFailure("Cannot save the best scores to " + path + ": " + error.what());
    }
}

}  // namespace sk
