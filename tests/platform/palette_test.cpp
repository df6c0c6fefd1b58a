#include "platform/palette.h"

#include <gtest/gtest.h>

namespace sk {
namespace {

struct PaletteCase {
    int index;
    std::uint32_t rgb;  // 0xRRGGBB
};

class VgaPalette : public testing::TestWithParam<PaletteCase> {};

TEST_P(VgaPalette, EntryHasTheStandardColour) {
    const PaletteCase c = GetParam();
    SCOPED_TRACE(c.index);
    const Rgb colour = vgaPalette()[c.index];
    EXPECT_EQ(int{colour.r}, (c.rgb >> 16) & 0xFF);
    EXPECT_EQ(int{colour.g}, (c.rgb >> 8) & 0xFF);
    EXPECT_EQ(int{colour.b}, c.rgb & 0xFF);
}

INSTANTIATE_TEST_SUITE_P(Entries, VgaPalette,
                         testing::Values(PaletteCase{0, 0x000000},    // text black
                                         PaletteCase{6, 0xAA5500},    // text brown
                                         PaletteCase{14, 0xFFFF55},   // text yellow
                                         PaletteCase{15, 0xFFFFFF},   // text white
                                         PaletteCase{16, 0x000000},   // first grey
                                         PaletteCase{21, 0x454545},   // grey, DAC level 17
                                         PaletteCase{31, 0xFFFFFF},   // last grey
                                         PaletteCase{32, 0x0000FF},   // bright blue
                                         PaletteCase{40, 0xFF0000},   // bright red
                                         PaletteCase{45, 0xBEFF00},   // bright yellow-green
                                         PaletteCase{56, 0x7D7DFF},   // pale blue
                                         PaletteCase{104, 0x000071},  // dark blue
                                         PaletteCase{247,
                                                     0x2D3141},  // last of the dark greyish hues
                                         PaletteCase{248, 0x000000},  // unused entries are black
                                         PaletteCase{255, 0x000000}),
                         [](const testing::TestParamInfo<PaletteCase>& info) {
                             return "Entry" + std::to_string(info.param.index);
                         });

}  // namespace
}  // namespace sk
