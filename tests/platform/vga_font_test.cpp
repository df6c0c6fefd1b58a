#include "platform/vga_font.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <span>

namespace sk {
namespace {

// One glyph of either font: a byte per row, most significant bit leftmost.
struct Glyph {
    std::span<const std::uint8_t> rows;

    int litPixels() const {
        int lit = 0;
        for (std::uint8_t row : rows) lit += std::popcount(row);
        return lit;
    }
    // The mean column (0 = left) and row (0 = top) of the lit pixels.
    double meanColumn() const {
        double sum = 0;
        for (std::uint8_t row : rows) {
            for (int x = 0; x < 8; ++x) sum += (row >> (7 - x) & 1) * x;
        }
        return sum / litPixels();
    }
    double meanRow() const {
        double sum = 0;
        for (std::size_t y = 0; y < rows.size(); ++y)
            sum += std::popcount(rows[y]) * static_cast<double>(y);
        return sum / litPixels();
    }
};

template <std::size_t N>
Glyph glyph(const std::array<std::uint8_t, N>& font, int code) {
    constexpr std::size_t height = N / 256;
    return {std::span(font).subspan(code * height, height)};
}

class VgaFont : public testing::TestWithParam<int> {
  protected:
    Glyph at(int code) const {
        return GetParam() == 8 ? glyph(kVgaFont8x8, code) : glyph(kVgaFont8x16, code);
    }
};

TEST_P(VgaFont, BlankCharactersAreBlankAndLettersAreDrawn) {
    EXPECT_EQ(at(0).litPixels(), 0);
    EXPECT_EQ(at(' ').litPixels(), 0);
    for (int code :
         {int{'A'}, int{'a'}, int{'0'}, int{'~'}, 0x82 /* e acute */, 0xE1 /* sharp s */}) {
        EXPECT_GT(at(code).litPixels(), 4) << code;
    }
    EXPECT_FALSE(std::ranges::equal(at('A').rows, at('B').rows));
    EXPECT_FALSE(std::ranges::equal(at('A').rows, at('a').rows));
}

// The upper half is in code page 437 order: the line-drawing and block characters show it.
TEST_P(VgaFont, LineAndBlockCharactersSpanTheCell) {
    const Glyph full = at(0xDB), horizontal = at(0xC4), vertical = at(0xB3);
    int horizontalRows = 0;
    for (std::size_t y = 0; y < full.rows.size(); ++y) {
        SCOPED_TRACE(y);
        EXPECT_EQ(int{full.rows[y]}, 0xFF);
        EXPECT_NE(int{vertical.rows[y]}, 0);
        EXPECT_EQ(vertical.rows[y], vertical.rows[0]);
        if (horizontal.rows[y] == 0xFF) ++horizontalRows;
    }
    EXPECT_EQ(horizontalRows, 1);
    EXPECT_EQ(horizontal.litPixels(), 8);
}

// The arrows among the control characters point their own way.
TEST_P(VgaFont, ArrowsPointTheirWay) {
    for (int code : {16, 17, 24, 25, 26, 27}) EXPECT_GT(at(code).litPixels(), 4) << code;
    EXPECT_GT(at(16).meanColumn(), at(17).meanColumn() + 0.5);  // right-pointing triangle
    EXPECT_GT(at(26).meanColumn(), at(27).meanColumn() + 0.5);  // right arrow
    EXPECT_LT(at(24).meanRow(), at(25).meanRow() - 0.5);        // up arrow
}

INSTANTIATE_TEST_SUITE_P(BothSizes, VgaFont, testing::Values(8, 16),
                         [](const testing::TestParamInfo<int>& info) {
                             return std::to_string(info.param) + "PixelsTall";
                         });

}  // namespace
}  // namespace sk
