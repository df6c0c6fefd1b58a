/*
 * Lays out the pause and volume notes as white text on a black box near the picture's top right,
 * and words the same news for a title. take() settles the box for the given time and mode and
 * keeps it; paintRow() draws that kept box, so take() has to come first. The volume note expires
 * by comparing times, without a timer.
 */
#include "platform/host/shared/picture_notes.h"

#include <algorithm>
#include <cctype>

#include "platform/vga_font.h"

namespace sk {

namespace {

constexpr std::uint32_t kInk = 0xFFFFFFFFu;
constexpr std::uint32_t kPaper = 0xFF000000u;
constexpr int kGlyphWidth = 8;
constexpr int kPadding = 2;  // black around the text, so that it reads on any picture

std::string upperCase(std::string text) {
    // The cast matters because toupper is undefined for negative char values other than EOF.
    for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return text;
}

}  // namespace

void PictureNotes::volumeChanged(const std::string& label, WallTime now) {
    volume_ = label;
    volumeUntil_ = now + kVolumeShown;
}

std::string PictureNotes::title(std::string_view name, WallTime now) const {
    std::string title(name);
    if (paused_) title += " (paused)";
    if (now < volumeUntil_) title += " - " + volume_;
    return title;
}

// With 8 x 8 cells on a 320 pixel wide mode, PAUSED alone gives a box of 6 * 8 + 4 = 52 by 12
// pixels at x = 320 - 8 - 52 = 260, y = 4. With nothing to say, the box has no lines.
PictureNotes::Box PictureNotes::boxAt(WallTime now, const ModeGeometry& mode) const {
    Box box;
    if (paused_) box.lines.emplace_back("PAUSED");
    if (now < volumeUntil_) box.lines.push_back(upperCase(volume_));
    if (box.lines.empty()) return box;
    std::size_t longest = 0;
    for (const std::string& line : box.lines) longest = std::max(longest, line.size());
    // The 8 x 16 font on the screens whose text cells are that tall, else the 8 x 8 one.
    box.glyphHeight = mode.cellHeight >= 16 ? 16 : 8;
    box.width = static_cast<int>(longest) * kGlyphWidth + 2 * kPadding;
    box.height = static_cast<int>(box.lines.size()) * box.glyphHeight + 2 * kPadding;
    box.width = std::min(box.width, mode.width);
    box.x = std::max(0, mode.width - mode.cellWidth - box.width);
    box.y = mode.cellHeight / 2;
    return box;
}

// Returns the rows to repaint, covering the old box as well as the new so that a vanished note is
// wiped. Going from two 8-pixel lines (rows 4 to 23) to one (4 to 15) gives 4 to 23. An unchanged
// box gives the empty span, last below first.
RowSpan PictureNotes::take(WallTime now, const ModeGeometry& mode) {
    const Box box = boxAt(now, mode);
    if (box == shown_) return {0, -1};
    RowSpan rows{0, -1};
    const auto cover = [&rows](const Box& covered) {
        if (covered.lines.empty()) return;
        const int first = covered.y, last = covered.y + covered.height - 1;
        rows = rows.first > rows.last
                   ? RowSpan{first, last}
                   : RowSpan{std::min(rows.first, first), std::max(rows.last, last)};
    };
    cover(shown_);
    cover(box);
    shown_ = box;
    return rows;
}

void PictureNotes::paintRow(int y, std::uint32_t* row) const {
    const Box& box = shown_;
    if (box.lines.empty() || y < box.y || y >= box.y + box.height) return;
    std::fill(row + box.x, row + box.x + box.width, kPaper);
    const int inText = y - box.y - kPadding;
    if (inText < 0) return;
    const auto line = static_cast<std::size_t>(inText / box.glyphHeight);
    if (line >= box.lines.size()) return;
    const int glyphRow = inText % box.glyphHeight;
    const std::uint8_t* font = box.glyphHeight == 16 ? kVgaFont8x16.data() : kVgaFont8x8.data();
    std::uint32_t* out = row + box.x + kPadding;
    std::uint32_t* const end = row + box.x + box.width;
    for (const char c : box.lines[line]) {
        // A box clamped to the screen's width drops whole glyphs rather than writing past its
        // right edge.
        if (end - out < kGlyphWidth) break;
        const std::uint8_t bits =
            font[static_cast<std::size_t>(static_cast<unsigned char>(c)) * box.glyphHeight +
                 static_cast<std::size_t>(glyphRow)];
        for (int x = 0; x < kGlyphWidth; ++x, ++out) {
            // The highest bit is the leftmost pixel.
            if (bits & (0x80 >> x)) *out = kInk;
        }
    }
}

}  // namespace sk
