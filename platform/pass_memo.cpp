#include "platform/pass_memo.h"

#include <algorithm>

namespace sk {

namespace {

void addCovering(TouchedTiles& tiles, const DrawCommand& command, const DrawResult& result) {
    PixelBox boxes[4];
    const int count = coveringBoxes(command, result, boxes);
    for (int i = 0; i < count; ++i) tiles.add(boxes[i]);
}

}  // namespace

void PassMemo::diverge() {
    if (!repeating_) return;
    // From here this pass is a new one: bring the screen up to date, then draw as usual.
    keepMatchedAsDrawn();
    repeating_ = false;
}

void PassMemo::keepMatchedAsDrawn() {
    paintHeldBack();
    current_.assign(previous_.begin(), previous_.begin() + static_cast<long>(matched_));
}

void PassMemo::drawn(const DrawCommand& command, const DrawResult& result) {
    if (!enabled_) return;
    if (current_.size() < kLongestPass)
        current_.push_back({command, result});
    else
        overlong_ = true;
}

void PassMemo::previousPassFrom(std::size_t from, TouchedTiles& tiles) const {
    tiles.clear(screen_.width(), screen_.height());
    for (std::size_t i = from; i < previous_.size(); ++i)
        addCovering(tiles, previous_[i].command, previous_[i].result);
}

void PassMemo::paintHeldBack() {
    if (painted_ == matched_) return;
    // The screen holds what the previous pass left, with what this pass painted over it. A
    // held-back command shows only where the rest of the previous pass drew over it, or where it
    // meets a command painted since: only those parts are painted, in order, so that the later
    // wins as it does on the plain path. Every other pixel finds its own value there already.
    previousPassFrom(matched_, overwritten_);
    paintedAny_ = false;
    for (; painted_ < matched_; ++painted_) paintWhereItShows(previous_[painted_]);
    if (paintedAny_) screen_.touch();
}

bool PassMemo::shows(const PixelBox& box) const {
    return overwritten_.meets(box) || paintedTiles_.meets(box);
}

void PassMemo::paint(const PixelBox& box) {
    paintedTiles_.add(box);
    paintedAny_ = true;
}

void PassMemo::paintWhereItShows(const Entry& held) {
    PixelBox rectangles[4];
    const int count = filledRectangles(held.command, rectangles);
    if (count == 0) {
        if (!shows(held.result.extent)) return;
        drawCommand(screen_, held.command, trace_);
        paint(held.result.extent);
        return;
    }
    // A rectangle is painted a band of tiles at a time: a long upright line crossed by a figure
    // is painted only where the figure was.
    for (int i = 0; i < count; ++i) {
        const PixelBox& r = rectangles[i];
        if (!shows(r)) continue;
        const int firstBand = std::max(r.top, 0) / TouchedTiles::kTileSize;
        const int lastBand = std::min(r.bottom, screen_.height() - 1) / TouchedTiles::kTileSize;
        for (int band = firstBand; band <= lastBand; ++band) {
            const PixelBox part{r.left, std::max(r.top, band * TouchedTiles::kTileSize), r.right,
                                std::min(r.bottom, (band + 1) * TouchedTiles::kTileSize - 1)};
            if (!shows(part)) continue;
            screen_.fillRect(part.left, part.top, part.right, part.bottom, held.command.colour);
            paint(part);
        }
    }
}

void PassMemo::passEnded() {
    if (!enabled_) return;
    if (repeating_ && matched_ == previous_.size()) {
        // A whole repeat leaves the screen as it was, unless part of it was painted for a look:
        // then the rest is painted too, and the screen is again what the previous pass left.
        if (painted_ > 0) paintHeldBack();
    } else {
        if (repeating_) {
            // The pass stopped short of the previous one: what it drew is a pass of its own.
            keepMatchedAsDrawn();
        }
        previous_.swap(current_);
        if (overlong_) previous_.clear();
    }
    current_.clear();
    matched_ = painted_ = 0;
    repeating_ = true;
    overlong_ = false;
    paintedTiles_.clear(screen_.width(), screen_.height());
}

void PassMemo::screenReset() {
    paintHeldBack();
    previous_.clear();
    current_.clear();
    matched_ = painted_ = 0;
    repeating_ = false;
    overlong_ = false;
    paintedTiles_.clear(screen_.width(), screen_.height());
}

}  // namespace sk
