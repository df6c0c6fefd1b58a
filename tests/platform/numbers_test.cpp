/*
 * Checks the conversions between numbers and text, and the rounding from float to whole numbers,
 * against tables of values. The cases sit mostly at the edges: halves, range limits, the change to
 * exponent form, and text that only starts like a number.
 */
#include "platform/numbers.h"

#include <gtest/gtest.h>

namespace sk {
namespace {

struct FormatCase {
    float value;
    const char* text;
};

TEST(FormatNumber, UsesTheMachinesDecimalForm) {
    // Seven significant digits are kept: 9999999 is printed whole, while 12345678 is rounded to
    // 1.234568E+07. The zero before a decimal point is dropped.
    const FormatCase cases[] = {
        {0, "0"},
        {12, "12"},
        {3.5f, "3.5"},
        {0.5f, ".5"},
        {-3, "-3"},
        {-0.25f, "-.25"},
        {2.5f, "2.5"},
        {0.1f, ".1"},
        {1.1f, "1.1"},
        {100, "100"},
        {9999999, "9999999"},
        {12345678, "1.234568E+07"},
        {1e7f, "1E+07"},
        {-2.5e9f, "-2.5E+09"},
        {123.456f, "123.456"},
        {1.0f / 3, ".3333333"},
        {0.12f * 3, ".36"},
        {32767, "32767"},
        {1e-9f, "1E-09"},
        {38.4f, "38.4"},
    };
    for (const auto& c : cases) EXPECT_EQ(formatNumber(c.value), c.text) << c.value;
}

TEST(RoundHalfEven, RoundsHalvesToTheEvenNeighbour) {
    // 1.5 and 2.5 both give 2. A value too large for an int, such as 1e20, gives the largest int.
    const std::pair<float, int> cases[] = {{2.5f, 2},  {3.5f, 4},          {-2.5f, -2}, {0.5f, 0},
                                           {1.5f, 2},  {6.84f, 7},         {12.5f, 12}, {13.5f, 14},
                                           {-0.4f, 0}, {1e20f, 2147483647}};
    for (const auto& [value, expected] : cases) EXPECT_EQ(roundHalfEven(value), expected) << value;
}

TEST(ToInt16Saturated, HoldsValuesBeyondTheRange) {
    EXPECT_EQ(toInt16Saturated(32767.4f), 32767);
    EXPECT_EQ(toInt16Saturated(40000), 32767);
    EXPECT_EQ(toInt16Saturated(-40000), -32768);
    // Rounds to the nearest whole number; cutting off the fraction would give 10.
    EXPECT_EQ(toInt16Saturated(10.7f), 11);
}

TEST(FloorOf, RoundsTowardsMinusInfinity) {
    EXPECT_EQ(floorOf(2.7f), 2);
    // A plain cast to int would give 0 here.
    EXPECT_EQ(floorOf(-0.5f), -1);
    EXPECT_EQ(floorOf(-3), -3);
}

TEST(ParseNumber, AcceptsNumbersAndRefusesTheRest) {
    // D works as an exponent letter like E, so 2d1 is 20. Spaces may surround a number but not
    // split it, and 1e99 is refused because a float cannot hold it.
    const std::pair<const char*, std::optional<float>> cases[] = {
        {"12", 12.0f},       {" -3 ", -3.0f}, {".5", 0.5f}, {"+7", 7.0f},
        {"1.5E+02", 150.0f}, {"2d1", 20.0f},  {"5.", 5.0f}, {"abc", {}},
        {"12abc", {}},       {"", {}},        {"-", {}},    {".", {}},
        {"1e", {}},          {"1 2", {}},     {"1e99", {}}, {"1,2", {}},
    };
    for (const auto& [text, expected] : cases) EXPECT_EQ(parseNumber(text), expected) << text;
}

}  // namespace
}  // namespace sk
