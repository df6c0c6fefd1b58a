#pragma once

#include <cstdint>
#include <type_traits>

#include "platform/screen.h"
#include "platform/sprite_string.h"

namespace sk {

// What one drawing operation does, with everything it depends on already worked out, so that
// drawing it again paints exactly the same pixels.
struct DrawCommand {
    enum class Kind : std::int32_t { Point, Segment, Box, FilledBox, Ellipse, Sprite, Character };
    Kind kind = Kind::Point;
    int colour = 0;  // for a character: the foreground
    // Point, Sprite: x, y. Segment, Box, FilledBox: x1, y1, x2, y2. Ellipse: x, y and the bits
    // of the two radii. Character: row, column, code, background.
    int a = 0, b = 0, c = 0, d = 0;
    const SpriteProgram* sprite = nullptr;
    // Compared without a branch per field, the memo compares every command; field by field, as
    // the command was just written, so that each read finds its own write.
    bool operator==(const DrawCommand& other) const {
        const auto differs =
            (static_cast<std::int32_t>(kind) ^ static_cast<std::int32_t>(other.kind)) |
            (colour ^ other.colour) | (a ^ other.a) | (b ^ other.b) | (c ^ other.c) | (d ^ other.d);
        return (differs == 0) & (sprite == other.sprite);
    }
};
static_assert(std::has_unique_object_representations_v<DrawCommand>);

// A rectangle of pixels, corners included; empty when right < left.
struct PixelBox {
    int left = 0, top = 0, right = -1, bottom = -1;
};

// What drawing a command did: the pixels written, the rectangle they lie in (it may reach
// beyond the screen) and, for a sprite, where the graphics cursor and the drawing colour end.
struct DrawResult {
    long written = 0;
    int endX = 0, endY = 0, endColour = 0;
    PixelBox extent;
};

// The rectangles a command fills, when it is made of filled rectangles alone (a box, the sides
// of its outline, a level or upright line), in the order it fills them; they never overlap.
// Returns how many of `out` it filled: 0 for any other command.
int filledRectangles(const DrawCommand& command, PixelBox (&out)[4]);
// Rectangles that together hold every pixel a command drew: its filled rectangles, or else its
// extent. Returns how many of `out` it filled.
int coveringBoxes(const DrawCommand& command, const DrawResult& result, PixelBox (&out)[4]);

// The bits of a radius as a command keeps them, and back.
int radiusBits(float radius);
float radiusFromBits(int bits);

// Paints the command on the screen; `trace` is scratch space for sprites.
DrawResult drawCommand(Screen& screen, const DrawCommand& command, SpriteTrace& trace);

}  // namespace sk
