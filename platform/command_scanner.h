#pragma once

#include <cctype>
#include <cstddef>
#include <optional>
#include <string_view>

#include "platform/failure.h"

namespace sk {

// Walks a sprite or tune string: command letters in either case and unsigned numbers, with
// blanks skipped wherever they appear, even between digits. Anything malformed is an illegal
// function call.
class CommandScanner {
  public:
    explicit CommandScanner(std::string_view text) : text_(text) {}

    bool atEnd() {
        skipBlanks();
        return pos_ == text_.size();
    }

    // The next command letter, in upper case.
    char letter() {
        if (atEnd()) fail();
        return static_cast<char>(std::toupper(static_cast<unsigned char>(text_[pos_++])));
    }

    // Consumes `c` if it comes next.
    bool accept(char c) {
        if (atEnd() || text_[pos_] != c) return false;
        ++pos_;
        return true;
    }

    // The decimal number that follows, if any; too large a number is an error, never an overflow.
    std::optional<int> number() {
        std::optional<int> value;
        while (!atEnd() && std::isdigit(static_cast<unsigned char>(text_[pos_]))) {
            value = value.value_or(0) * 10 + (text_[pos_++] - '0');
            if (*value > kLargestNumber) fail();
        }
        return value;
    }

    [[noreturn]] static void fail() { throw MachineFailure(kIllegalFunctionCall); }

  private:
    static constexpr int kLargestNumber = 32767;

    void skipBlanks() {
        while (pos_ < text_.size() && (text_[pos_] == ' ' || text_[pos_] == '\t')) ++pos_;
    }

    std::string_view text_;
    std::size_t pos_ = 0;
};

}  // namespace sk
