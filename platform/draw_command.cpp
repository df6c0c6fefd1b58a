#include "platform/draw_command.h"

#include <cstring>

#include "platform/raster.h"

namespace sk {

namespace {

DrawResult drawSprite(Screen& screen, const DrawCommand& command, SpriteTrace& trace) {
    traceSprite(*command.sprite, command.a, command.b, command.colour, trace);
    long written = 0;
    for (const auto& s : trace.segments)
        written += drawSegment(screen, s.x1, s.y1, s.x2, s.y2, s.colour);
    return {written, trace.endX, trace.endY, trace.endColour};
}

}  // namespace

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
            return {screen.setPixel(a, b, command.colour) ? 1 : 0};
        case DrawCommand::Kind::Segment:
            return {drawSegment(screen, a, b, c, d, command.colour)};
        case DrawCommand::Kind::Box:
            return {drawBox(screen, a, b, c, d, command.colour)};
        case DrawCommand::Kind::FilledBox:
            return {drawFilledBox(screen, a, b, c, d, command.colour)};
        case DrawCommand::Kind::Ellipse:
            return {
                drawEllipse(screen, a, b, radiusFromBits(c), radiusFromBits(d), command.colour)};
        case DrawCommand::Kind::Sprite:
            return drawSprite(screen, command, trace);
        case DrawCommand::Kind::Character:
            screen.drawCharacter(a, b, static_cast<unsigned char>(c), command.colour, d);
            return {};
    }
    return {};
}

}  // namespace sk
