#pragma once

#include <cstdint>
#include <vector>

#include "platform/host/sdl_picture_layout.h"

namespace sk {

// The picture as a graphics card would make it from the two textures, made by the processor
// for a renderer that draws there: each screen pixel becomes a factorX x factorY block, and the
// whole is then reduced smoothly (linear) to the picture's size. Most rows of the result are
// copies of one enlarged screen row and only the rows and columns at pixel edges blend, which
// is what makes it cheap.
class SharpScaler {
public:
    // Prepares the sampling of a screen of `screen` pixels for `layout` (at once when unchanged).
    void configure(PixelSize screen, const PictureLayout& layout);
    // Scales 0xAARRGGBB `pixels` (`pitch` pixels a row) into `out` (`outPitch` a row), which
    // holds the picture rectangle's size.
    void scale(const std::uint32_t* pixels, int pitch, std::uint32_t* out, int outPitch);

private:
    // Where one output pixel samples the screen along an axis: between two screen pixels, with
    // `weight` in 256ths towards the second.
    struct Tap {
        int first, second;
        std::uint32_t weight;
    };

    static std::vector<Tap> taps(int screenSize, int factor, int pictureSize);
    void widenRow(const std::uint32_t* row, std::uint32_t* out) const;

    PixelSize screen_;
    PictureLayout layout_;
    std::vector<Tap> columns_, rows_;
    std::vector<std::uint32_t> widened_;  // every screen row at the picture's width
};

}  // namespace sk
