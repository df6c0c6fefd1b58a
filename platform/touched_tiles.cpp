/*
 * Empties the tile record for a screen size, doing nothing when it is already empty at that size.
 */
#include "platform/touched_tiles.h"

namespace sk {

void TouchedTiles::clear(int width, int height) {
    if (empty_ && width == width_ && height == height_) return;
    width_ = width;
    height_ = height;
    rows_.assign(static_cast<std::size_t>((height + kTileSize - 1) >> kTileShift), Row{});
    empty_ = true;
}

}  // namespace sk
