#include "platform/draw_command.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace sk {
namespace {

struct FieldChange {
    std::string field;
    std::function<void(DrawCommand&)> change;
};

// The memo holds a command back only if it equals the previous pass's: any field that differs
// must make the two unequal.
TEST(DrawCommand, EqualOnlyWhenEveryFieldIs) {
    const SpriteProgram other;
    const DrawCommand command{DrawCommand::Kind::Character, 7, 3, 12, 'A', 1};
    EXPECT_EQ(command, command);
    const std::vector<FieldChange> changes = {
        {"kind", [](DrawCommand& c) { c.kind = DrawCommand::Kind::Point; }},
        {"colour", [](DrawCommand& c) { c.colour = 15; }},
        {"a", [](DrawCommand& c) { c.a = 4; }},
        {"b", [](DrawCommand& c) { c.b = 13; }},
        {"c", [](DrawCommand& c) { c.c = 'B'; }},
        {"d", [](DrawCommand& c) { c.d = 0; }},
        {"sprite", [&](DrawCommand& c) { c.sprite = &other; }},
        {"sign bit", [](DrawCommand& c) { c.a = 3 | static_cast<int>(0x80000000u); }},
    };
    for (const FieldChange& change : changes) {
        DrawCommand changed = command;
        change.change(changed);
        EXPECT_FALSE(changed == command) << change.field;
    }
}

}  // namespace
}  // namespace sk
