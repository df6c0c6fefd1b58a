/*
 * Turns a sprite string into a list of moves and colour changes, then replays that list from a
 * start point as straight segments. Parsing resolves letters, lengths and blank moves into plain
 * offsets, so tracing needs no text and the same program can be traced from many positions and in
 * many colours.
 */
#include "platform/sprite_string.h"

#include <array>
#include <cctype>
#include <cstddef>
#include <optional>

#include "platform/command_scanner.h"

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

constexpr int kLargestColour = 255;

[[noreturn]] void fail() {
    CommandScanner::fail();
}

const Direction* findDirection(char letter) {
    for (const Direction& direction : kDirections) {
        if (direction.letter == letter) return &direction;
    }
    return nullptr;
}

SpriteOp parseColour(CommandScanner& in) {
    // A bare C means colour 1.
    const int colour = in.number().value_or(1);
    if (colour > kLargestColour) fail();
    return {.kind = SpriteOp::Kind::Colour, .colour = colour};
}

SpriteOp parseMove(const Direction& direction, bool blank, CommandScanner& in) {
    // A bare letter moves one unit; E4 becomes dx 4, dy -4, the length counted along each axis.
    const int distance = in.number().value_or(1);
    return {.kind = SpriteOp::Kind::Move,
            .dx = direction.dx * distance,
            .dy = direction.dy * distance,
            .blank = blank};
}

}  // namespace

SpriteProgram parseSprite(std::string_view text) {
    SpriteProgram program;
    CommandScanner in(text);
    bool blank = false;  // a B waits for the next move, even across colour changes
    while (!in.atEnd()) {
        const char letter = in.letter();
        if (letter == 'B') {
            blank = true;
        } else if (letter == 'C') {
            program.ops.push_back(parseColour(in));
        } else if (const Direction* direction = findDirection(letter)) {
            program.ops.push_back(parseMove(*direction, blank, in));
            // One B covers one move: in BR3D2 only R3 is blank.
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
            // Holds for the segments that follow, and reaches endColour even when no move comes
            // after it.
            colour = op.colour;
            continue;
        }
        const int toX = x + op.dx;
        const int toY = y + op.dy;
        // Blank or not, the position advances: BR3D2 from (10, 10) draws only (13, 10) to (13,
        // 12).
        if (!op.blank) out.segments.push_back({x, y, toX, toY, colour});
        x = toX;
        y = toY;
    }
    out.endX = x;
    out.endY = y;
    out.endColour = colour;
}

}  // namespace sk
