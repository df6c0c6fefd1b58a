#include "platform/number_text.h"

#include "platform/excerpt.h"
#include "platform/failure.h"
#include "platform/numbers.h"

namespace sk {

namespace {

// No number needs more characters than this (leading zeros aside); longer items are not read on.
constexpr std::size_t kLongestItem = 64;

bool isSeparator(char c) {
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

// The items of a text, one after another: separators before one are skipped, and it ends at the
// next comma, space or line end.
class ItemReader {
  public:
    explicit ItemReader(std::string_view text) : text_(text) {}

    // The next item; nothing at the end of the text.
    std::optional<std::string> next() {
        while (at_ < text_.size() && isSeparator(text_[at_])) ++at_;
        if (at_ == text_.size()) return std::nullopt;
        std::string item;
        for (; at_ < text_.size() && !isSeparator(text_[at_]); ++at_) {
            // No number is this long: keep enough to show, and never take it for one.
            if (item.size() == kLongestItem) {
                item += "...";
                while (at_ < text_.size() && !isSeparator(text_[at_])) ++at_;
                return item;
            }
            appendTo(item, text_[at_]);
        }
        return item;
    }
    // Whether the text ended inside the item just read, so that it may go on beyond.
    bool endedInItem() const { return at_ == text_.size(); }

  private:
    std::string_view text_;
    std::size_t at_ = 0;
};

float numberOf(const std::string& item, std::size_t index, const std::string& name) {
    if (const auto number = parseNumber(item)) return *number;
    const std::string shown = " (\"" + excerpt(item) + "\") ";
    const std::string position = name + ": item " + std::to_string(index + 1);
    if (item.size() > kLongestItem)
        throw MachineFailure(position + shown + "is too long to be a number");
    if (hasNumberForm(item))
        throw MachineFailure(position + shown + "is a number too large for the game");
    throw MachineFailure(position + shown + "is not a number");
}

// A count of numbers as the messages write it: "eight", and figures beyond twenty.
std::string countInWords(int count) {
    static constexpr const char* kWords[] = {
        "zero",     "one",     "two",     "three",     "four",     "five",     "six",
        "seven",    "eight",   "nine",    "ten",       "eleven",   "twelve",   "thirteen",
        "fourteen", "fifteen", "sixteen", "seventeen", "eighteen", "nineteen", "twenty"};
    if (count >= 0 && count < static_cast<int>(std::size(kWords))) return kWords[count];
    return std::to_string(count);
}

[[noreturn]] void tooFewNumbers(const std::string& name, std::size_t found, int count,
                                bool textGoesOn) {
    if (textGoesOn) {
        throw MachineFailure(name + ": no " + countInWords(count) + " numbers in its first " +
                             std::to_string(kNumberTextLimit) + " bytes");
    }
    throw MachineFailure(kInputPastEndOfFile, name + " holds " + std::to_string(found) +
                                                  " of its " + std::to_string(count) + " numbers");
}

}  // namespace

std::vector<float> numbersInText(std::string_view text, const std::string& name, int count) {
    const bool textGoesOn = text.size() > kNumberTextLimit;
    ItemReader items(text.substr(0, kNumberTextLimit));
    std::vector<float> numbers;
    while (static_cast<int>(numbers.size()) < count) {
        const auto item = items.next();
        // An item cut off at the limit is not known whole.
        if (!item || (textGoesOn && items.endedInItem()))
            tooFewNumbers(name, numbers.size(), count, textGoesOn);
        numbers.push_back(numberOf(*item, numbers.size(), name));
    }
    return numbers;
}

std::string numbersLine(const std::vector<float>& numbers) {
    std::string line;
    for (std::size_t i = 0; i < numbers.size(); ++i)
        line += (i ? "," : "") + formatNumber(numbers[i]);
    return line + "\r\n";
}

float throughNumbersLine(float number) {
    return parseNumber(formatNumber(number)).value_or(number);
}

}  // namespace sk
