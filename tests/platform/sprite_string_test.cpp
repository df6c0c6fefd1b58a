/*
 * Short drawing strings are parsed into programs, traced from a start point and colour, and
 * compared with segments and end points worked out by hand. Most tests go through one helper that
 * parses and traces into a fresh result; those about parsing look at the operations directly, and
 * the last reuses a single result to check its storage. The equality and print functions let whole
 * vectors of segments be compared and shown when they differ.
 */
#include "platform/sprite_string.h"

#include <gtest/gtest.h>

#include <ostream>
#include <vector>

#include "platform/failure.h"

namespace sk {

// Found by argument lookup, so they live beside the type; static keeps them to this test.
static bool operator==(const SpriteSegment& a, const SpriteSegment& b) {
    // Direction counts: a segment drawn from A to B is not equal to the same one drawn from B to
    // A, so the tests also fix the order of drawing.
    return a.x1 == b.x1 && a.y1 == b.y1 && a.x2 == b.x2 && a.y2 == b.y2 && a.colour == b.colour;
}

static void PrintTo(const SpriteSegment& s, std::ostream* os) {
    *os << "(" << s.x1 << "," << s.y1 << ")-(" << s.x2 << "," << s.y2 << ") c" << s.colour;
}

namespace {

// Parses and traces in one step. A refused string throws from parseSprite before anything is
// traced.
SpriteTrace trace(std::string_view text, int x, int y, int colour = 15) {
    SpriteTrace out;
    traceSprite(parseSprite(text), x, y, colour, out);
    return out;
}

TEST(SpriteString, DrawsTheWorkedFigureAndEndsOnItsLastPoint) {
    const SpriteTrace out = trace("C14 F2H2D3U3G2 ", 100, 50, 3);
    // C14 replaces the starting colour 3 before the first move. F2 goes to (102,52) and H2
    // returns, D3 goes to (100,53) and U3 returns, then G2 ends at (98,52).
    const std::vector<SpriteSegment> expected{
        {100, 50, 102, 52, 14}, {102, 52, 100, 50, 14}, {100, 50, 100, 53, 14},
        {100, 53, 100, 50, 14}, {100, 50, 98, 52, 14},
    };
    EXPECT_EQ(out.segments, expected);
    EXPECT_EQ(out.endX, 98);
    EXPECT_EQ(out.endY, 52);
    EXPECT_EQ(out.endColour, 14);
}

TEST(SpriteString, DrawsTheBarWithItsTwoPairsOfLegs) {
    const SpriteTrace out = trace("R14 F4H4G4E4 L28F4H4G4E4", 26, 155, 6);
    // R14 reaches x = 40, and each leg there is drawn out and back, so L28 starts from 40 again
    // and ends at 12, where the same legs repeat.
    const std::vector<SpriteSegment> expected{
        {26, 155, 40, 155, 6}, {40, 155, 44, 159, 6}, {44, 159, 40, 155, 6}, {40, 155, 36, 159, 6},
        {36, 159, 40, 155, 6}, {40, 155, 12, 155, 6}, {12, 155, 16, 159, 6}, {16, 159, 12, 155, 6},
        {12, 155, 8, 159, 6},  {8, 159, 12, 155, 6},
    };
    EXPECT_EQ(out.segments, expected);
    EXPECT_EQ(out.endX, 12);
    EXPECT_EQ(out.endY, 155);
}

TEST(SpriteString, EachMoveGoesItsOwnWayInEitherCase) {
    struct Case {
        const char* text;
        int dx;
        int dy;
    };
    // y grows downwards, so U is negative. A letter without a number moves by 1, R0 still yields a
    // segment of no length, and blanks between digits are skipped: "R 1 4" moves 14.
    const Case cases[] = {
        {"U3", 0, -3}, {"D3", 0, 3},  {"L3", -3, 0},  {"R3", 3, 0},     {"E3", 3, -3},
        {"F3", 3, 3},  {"G3", -3, 3}, {"H3", -3, -3}, {"u3", 0, -3},    {"h3", -3, -3},
        {"L", -1, 0},  {"f", 1, 1},   {"R0", 0, 0},   {"R 1 4", 14, 0}, {"\tD\t2 ", 0, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const SpriteTrace out = trace(c.text, 50, 60, 4);
        const std::vector<SpriteSegment> expected{{50, 60, 50 + c.dx, 60 + c.dy, 4}};
        EXPECT_EQ(out.segments, expected);
        EXPECT_EQ(out.endX, 50 + c.dx);
        EXPECT_EQ(out.endY, 60 + c.dy);
    }
}

TEST(SpriteString, LowerCaseDrawsTheSameAsUpperCase) {
    EXPECT_EQ(trace("e6f6c9bl2", 10, 10).segments, trace("E6F6C9BL2", 10, 10).segments);
}

TEST(SpriteString, BlankPrefixSkipsDrawingOnlyForTheNextMove) {
    // From y = 20, BU5 moves to 15 unseen, U draws from 15 to 14, and BU moves on to 13 unseen.
    const SpriteTrace out = trace("BU5UBU", 10, 20, 2);
    const std::vector<SpriteSegment> expected{{10, 15, 10, 14, 2}};
    EXPECT_EQ(out.segments, expected);
    EXPECT_EQ(out.endY, 13);

    const SpriteTrace down = trace("BD10", 10, 20);
    EXPECT_TRUE(down.segments.empty());
    EXPECT_EQ(down.endX, 10);
    EXPECT_EQ(down.endY, 30);
}

TEST(SpriteString, BlankPrefixWaitsAcrossAColourChange) {
    // The colour command does not use up the prefix: R2 moves to x = 2 unseen, and only R1, from 2
    // to 3, is drawn in colour 3.
    const SpriteTrace out = trace("BC3R2R1", 0, 0, 8);
    const std::vector<SpriteSegment> expected{{2, 0, 3, 0, 3}};
    EXPECT_EQ(out.segments, expected);
    EXPECT_EQ(out.endColour, 3);
}

TEST(SpriteString, TrailingBlankPrefixHasNoEffect) {
    // A B with no move after it leaves no operation behind.
    EXPECT_EQ(parseSprite("R2B").ops.size(), 1u);
    const SpriteTrace out = trace("R2B", 5, 5);
    EXPECT_EQ(out.segments.size(), 1u);
    EXPECT_EQ(out.endX, 7);
}

TEST(SpriteString, ParsingFoldsTheBlankPrefixIntoItsMove) {
    const SpriteProgram program = parseSprite("BU5 C3 R");
    // Stops the test here if the count is wrong, since the checks below index the operations.
    ASSERT_EQ(program.ops.size(), 3u);
    EXPECT_EQ(program.ops[0].kind, SpriteOp::Kind::Move);
    EXPECT_EQ(program.ops[0].dx, 0);
    EXPECT_EQ(program.ops[0].dy, -5);
    EXPECT_TRUE(program.ops[0].blank);
    EXPECT_EQ(program.ops[1].kind, SpriteOp::Kind::Colour);
    EXPECT_EQ(program.ops[1].colour, 3);
    EXPECT_EQ(program.ops[2].kind, SpriteOp::Kind::Move);
    EXPECT_EQ(program.ops[2].dx, 1);
    EXPECT_FALSE(program.ops[2].blank);
}

TEST(SpriteString, StartingColourHoldsUntilAColourCommand) {
    // Each R1 takes the colour in force when it is drawn: 9 from the caller, then 0, then 255. A
    // bare C means colour 1.
    const SpriteTrace out = trace("R1 C0 R1 C255 R1 C R1", 0, 0, 9);
    ASSERT_EQ(out.segments.size(), 4u);
    EXPECT_EQ(out.segments[0].colour, 9);
    EXPECT_EQ(out.segments[1].colour, 0);
    EXPECT_EQ(out.segments[2].colour, 255);
    EXPECT_EQ(out.segments[3].colour, 1);
    EXPECT_EQ(trace("", 4, 5, 9).endColour, 9);
}

TEST(SpriteString, RejectsWhatIsNotACommand) {
    // C256 and R32768 are one past the largest accepted values, and the twenty-digit numbers would
    // overflow an integer if digits were simply added up. The others lack a command, a move or a
    // valid sign.
    const char* const bad[] = {"X",  "R2;",    "5",     "C256", "C99999999999999999999",
                               "B5", "R32768", "R2 M3", "U-1",  "R99999999999999999999"};
    for (const char* text : bad) {
        SCOPED_TRACE(text);
        try {
            parseSprite(text);
            // Reached only when parseSprite did not throw.
            ADD_FAILURE() << "accepted";
        } catch (const MachineFailure& failure) {
            EXPECT_STREQ(failure.what(), kIllegalFunctionCall);
        }
    }
    EXPECT_EQ(trace("R32767", 0, 0).endX, 32767);
}

TEST(SpriteString, ReusedTraceReplacesItsSegmentsWithoutReallocating) {
    const SpriteProgram program = parseSprite("R14 F4H4G4E4 L28F4H4G4E4");
    SpriteTrace out;
    traceSprite(program, 26, 155, 6, out);
    const SpriteSegment* storage = out.segments.data();
    const auto capacity = out.segments.capacity();

    traceSprite(program, 0, 0, 2, out);
    // The second trace has the same ten segments, so the vector must refill its existing storage,
    // which the unchanged pointer proves.
    EXPECT_EQ(out.segments.data(), storage);
    EXPECT_EQ(out.segments.capacity(), capacity);
    ASSERT_EQ(out.segments.size(), 10u);
    EXPECT_EQ(out.segments.front(), (SpriteSegment{0, 0, 14, 0, 2}));
    // Starting from 0, R14 and L28 give 14 - 28 = -14, so positions may go below zero.
    EXPECT_EQ(out.endX, -14);
}

}  // namespace
}  // namespace sk
