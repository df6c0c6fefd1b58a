#include "platform/sprite_string.h"

#include <array>
#include <cctype>
#include <cstddef>
#include <optional>

#include "platform/failure.h"

namespace sk {
namespace {

// The step of one unit of each movement command.
struct Direction {
    char letter;
    int dx;
    int dy;
};

constexpr std::array<Direction, 8> kDirections{{
    {'U', 0, -1},
    {'D', 0, 1},
    {'L', -1, 0},
    {'R', 1, 0},
    {'E', 1, -1},
    {'F', 1, 1},
    {'G', -1, 1},
    {'H', -1, -1},
}};

constexpr int kLargestNumber = 32767;
constexpr int kLargestColour = 255;

[[noreturn]] void fail() {
    throw MachineFailure(kIllegalFunctionCall);
}

// Walks a sprite string; blanks are skipped wherever they appear, even between digits.
class Scanner {
  public:
    explicit Scanner(std::string_view text) : text_(text) {}

    bool atEnd() {
        skipBlanks();
        return pos_ == text_.size();
    }

    char letter() {
        skipBlanks();
        return static_cast<char>(std::toupper(static_cast<unsigned char>(text_[pos_++])));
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

  private:
    void skipBlanks() {
        while (pos_ < text_.size() && (text_[pos_] == ' ' || text_[pos_] == '\t')) ++pos_;
    }

    std::string_view text_;
    std::size_t pos_ = 0;
};

const Direction* findDirection(char letter) {
    for (const Direction& direction : kDirections) {
        if (direction.letter == letter) return &direction;
    }
    return nullptr;
}

SpriteOp parseColour(Scanner& in) {
    const int colour = in.number().value_or(1);
    if (colour > kLargestColour) fail();
    return {.kind = SpriteOp::Kind::Colour, .colour = colour};
}

SpriteOp parseMove(const Direction& direction, bool blank, Scanner& in) {
    const int distance = in.number().value_or(1);
    return {.kind = SpriteOp::Kind::Move,
            .dx = direction.dx * distance,
            .dy = direction.dy * distance,
            .blank = blank};
}

}  // namespace

SpriteProgram parseSprite(std::string_view text) {
    SpriteProgram program;
    Scanner in(text);
    bool blank = false;  // a B waits for the next move, even across colour changes
    while (!in.atEnd()) {
        const char letter = in.letter();
        if (letter == 'B') {
            blank = true;
        } else if (letter == 'C') {
            program.ops.push_back(parseColour(in));
        } else if (const Direction* direction = findDirection(letter)) {
            program.ops.push_back(parseMove(*direction, blank, in));
            blank = false;
        } else {
            fail();
        }
    }
    return program;
}

void traceSprite(const SpriteProgram& program, int x, int y, int colour, SpriteTrace& out) {
    out.segments.clear();
    for (const SpriteOp& op : program.ops) {
        if (op.kind == SpriteOp::Kind::Colour) {
            colour = op.colour;
            continue;
        }
        const int toX = x + op.dx;
        const int toY = y + op.dy;
        if (!op.blank) out.segments.push_back({x, y, toX, toY, colour});
        x = toX;
        y = toY;
    }
    out.endX = x;
    out.endY = y;
    out.endColour = colour;
}

}  // namespace sk
