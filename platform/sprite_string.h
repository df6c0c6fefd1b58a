#pragma once

#include <string_view>
#include <vector>

namespace sk {

// One command of a sprite string: a relative move (drawn unless blank) or a colour change.
struct SpriteOp {
    enum class Kind { Move, Colour };
    Kind kind = Kind::Move;
    int dx = 0;
    int dy = 0;
    bool blank = false;  // the move does not draw
    int colour = 0;      // for Kind::Colour
};

// A parsed sprite string; parse each distinct string once and keep the result.
struct SpriteProgram {
    std::vector<SpriteOp> ops;
};

// Parses a sprite string. Throws MachineFailure("Illegal function call") for a letter that is
// not a command or a colour outside 0 to 255.
SpriteProgram parseSprite(std::string_view text);

// A straight segment to draw, both ends included.
struct SpriteSegment {
    int x1, y1, x2, y2, colour;
};

// What a sprite drawn from a start point produces: its segments in drawing order, and where the
// graphics cursor and drawing colour end.
struct SpriteTrace {
    std::vector<SpriteSegment> segments;
    int endX = 0;
    int endY = 0;
    int endColour = 0;
};

// Runs a parsed sprite from (x, y) with the given starting drawing colour. `out` is cleared
// first, so one trace can be reused from pass to pass without allocating.
void traceSprite(const SpriteProgram& program, int x, int y, int colour, SpriteTrace& out);

}  // namespace sk
