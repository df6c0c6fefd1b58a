/*
 * Paints one prepared drawing command and reports the pixels written and the rectangle they lie
 * in. drawCommand switches on the kind, which decides how a to d are read, and hands the work to
 * the screen or a raster routine; a sprite is first traced into segments. Afterwards coveringBoxes
 * takes the command with its result and prefers the exact rectangles of filledRectangles to the
 * looser extent.
 */
#include "platform/draw_command.h"

#include <algorithm>
#include <cstring>

#include "platform/raster.h"

namespace sk {

namespace {

// The rectangle with these corners, in either order.
PixelBox spanning(int x1, int y1, int x2, int y2) {
    return {std::min(x1, x2), std::min(y1, y2), std::max(x1, x2), std::max(y1, y2)};
}

PixelBox joined(const PixelBox& a, const PixelBox& b) {
    // The default box, with right -1 and left 0, is empty; replacing it keeps the first segment's
    // extent from being stretched to (0, 0).
    if (a.right < a.left) return b;
    return {std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right),
            std::max(a.bottom, b.bottom)};
}

PixelBox ellipseExtent(int cx, int cy, float radiusX, float radiusY) {
    int reachX = 0, reachY = 0;
    if (!ellipseReach(radiusX, radiusY, reachX, reachY)) return {};
    return {cx - reachX, cy - reachY, cx + reachX, cy + reachY};
}

// Rows and columns count from 1: with cells 8 pixels wide, column 3 covers x 16 to 23.
PixelBox cellExtent(const Screen& screen, int row, int column) {
    const ModeGeometry& g = screen.geometry();
    return {(column - 1) * g.cellWidth, (row - 1) * g.cellHeight, column * g.cellWidth - 1,
            row * g.cellHeight - 1};
}

DrawResult drawSprite(Screen& screen, const DrawCommand& command, SpriteTrace& trace) {
    traceSprite(*command.sprite, command.a, command.b, command.colour, trace);
    long written = 0;
    PixelBox extent;
    for (const auto& s : trace.segments) {
        written += drawSegment(screen, s.x1, s.y1, s.x2, s.y2, s.colour);
        extent = joined(extent, spanning(s.x1, s.y1, s.x2, s.y2));
    }
    return {written, trace.endX, trace.endY, trace.endColour, extent};
}

}  // namespace

// Copies the bits rather than converting, so a radius of 2.5 comes back exactly instead of as 2.
int radiusBits(float radius) {
    int bits = 0;
    std::memcpy(&bits, &radius, sizeof bits);
    return bits;
}

float radiusFromBits(int bits) {
    float radius = 0;
    std::memcpy(&radius, &bits, sizeof radius);
    return radius;
}

DrawResult drawCommand(Screen& screen, const DrawCommand& command, SpriteTrace& trace) {
    const int a = command.a, b = command.b, c = command.c, d = command.d;
    switch (command.kind) {
        case DrawCommand::Kind::Point:
            return {screen.setPixel(a, b, command.colour) ? 1 : 0, 0, 0, 0, {a, b, a, b}};
        case DrawCommand::Kind::Segment:
            return {drawSegment(screen, a, b, c, d, command.colour), 0, 0, 0, spanning(a, b, c, d)};
        case DrawCommand::Kind::Box:
            return {drawBox(screen, a, b, c, d, command.colour), 0, 0, 0, spanning(a, b, c, d)};
        case DrawCommand::Kind::FilledBox:
            return {drawFilledBox(screen, a, b, c, d, command.colour), 0, 0, 0,
                    spanning(a, b, c, d)};
        case DrawCommand::Kind::Ellipse: {
            const float rx = radiusFromBits(c), ry = radiusFromBits(d);
            return {drawEllipse(screen, a, b, rx, ry, command.colour), 0, 0, 0,
                    ellipseExtent(a, b, rx, ry)};
        }
        case DrawCommand::Kind::Sprite:
            return drawSprite(screen, command, trace);
        case DrawCommand::Kind::Character:
            // A character reports 0 pixels written, so 0 does not mean that the screen is
            // unchanged.
            screen.drawCharacter(a, b, static_cast<unsigned char>(c), command.colour, d);
            return {0, 0, 0, 0, cellExtent(screen, a, b)};
    }
    return {};
}

int filledRectangles(const DrawCommand& command, PixelBox (&out)[4]) {
    const PixelBox box = spanning(command.a, command.b, command.c, command.d);
    switch (command.kind) {
        case DrawCommand::Kind::Segment:
            // A slanted line is no rectangle; a level one such as (9, 5) to (2, 5) falls through
            // as the box x 2 to 9, y 5.
            if (command.a != command.c && command.b != command.d) return 0;
            [[fallthrough]];
        case DrawCommand::Kind::FilledBox:
            out[0] = box;
            return 1;
        case DrawCommand::Kind::Box: {
            // The sides as drawBox fills them.
            const int x1 = box.left, y1 = box.top, x2 = box.right, y2 = box.bottom;
            int count = 0;
            out[count++] = {x1, y1, x2, y1};
            if (y2 != y1) out[count++] = {x1, y2, x2, y2};
            // The top and bottom rows already hold the corners, so the sides run only between
            // them: for y 0 to 3 they cover y 1 and 2. With two rows or fewer nothing is left
            // between, and a box one pixel wide gets a single side.
            if (y2 - y1 > 1) {
                out[count++] = {x1, y1 + 1, x1, y2 - 1};
                if (x2 != x1) out[count++] = {x2, y1 + 1, x2, y2 - 1};
            }
            return count;
        }
        default:
            return 0;
    }
}

int coveringBoxes(const DrawCommand& command, const DrawResult& result, PixelBox (&out)[4]) {
    // A count of 0 falls back to the extent, which still counts as one box even when it is empty.
    if (const int count = filledRectangles(command, out)) return count;
    out[0] = result.extent;
    return 1;
}

}  // namespace sk
