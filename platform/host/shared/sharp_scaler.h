#pragma once

#include <cstdint>
#include <vector>

#include "platform/host/shared/picture_layout.h"

namespace sk {

// The picture as a graphics card would make it from the two textures, made by the processor
// for a renderer that draws there: each screen pixel becomes a factorX x factorY block, and the
// whole is then reduced smoothly (linear) to the picture's size. Most output pixels repeat their
// neighbour and most rows the row above; only those at pixel edges blend, which makes it cheap.
class SharpScaler {
  public:
    // Prepares the sampling of a screen of `screen` pixels for `layout` (at once when unchanged).
    void configure(PixelSize screen, const PictureLayout& layout);
    // Scales `pixels` (`pitch` pixels a row) into `out` (`outPitch` a row), which holds the
    // picture rectangle's size. Pixels are 32-bit, 8 bits a channel.
    void scale(const std::uint32_t* pixels, int pitch, std::uint32_t* out, int outPitch);
    // Scales only the picture rows that sample a screen row for which `changed(row)` holds, and
    // calls `written(first, count)` for each band of picture rows it wrote.
    template <typename Changed, typename Written>
    void scaleRows(const std::uint32_t* pixels, int pitch, std::uint32_t* out, int outPitch,
                   Changed changed, Written written) {
        int at = 0;
        for (const Run& run : rows_) {
            if (changed(run.first) || changed(run.second)) {
                scaleRun(run, pixels, pitch, out + static_cast<std::size_t>(at) * outPitch,
                         outPitch);
                written(at, run.count);
            }
            at += run.count;
        }
    }

  private:
    // Output pixels in a row (or rows in a column) that sample the screen alike: between two
    // screen pixels, `weight` 256ths of the way to the second.
    struct Run {
        int first, second;
        std::uint32_t weight;
        int count;
    };

    // Whether two runs sample the screen the same way.
    static bool samplesAlike(const Run& a, const Run& b);
    static std::vector<Run> runs(int screenSize, int factor, int pictureSize);
    void widenRow(const std::uint32_t* row, std::uint32_t* out) const;
    void scaleRun(const Run& run, const std::uint32_t* pixels, int pitch, std::uint32_t* out,
                  int outPitch);

    PixelSize screen_;
    PictureLayout layout_;
    std::vector<Run> columns_, rows_;
    int repeatAcross_ = 0;  // the whole-number factor across, when the rows are not reduced
    std::vector<std::uint32_t> mixed_;  // two screen rows blended
};

}  // namespace sk
