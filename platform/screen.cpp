/*
 * Keeps a framebuffer of one colour byte per pixel beside a grid of the characters printed and
 * their colours, both sized by the current mode's geometry. A mode change resizes and resets both,
 * while painting a cell updates pixels and grid together so that text can be read back. Writers
 * stamp the rows they change with the version about to come, and touch() then makes that version
 * current. Clearing, scrolling and mode changes call it themselves; fillRect and drawCharacter
 * leave it to their caller.
 */
#include "platform/screen.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "platform/vga_font.h"

namespace sk {

namespace {

const ModeGeometry kTextGeometry{640, 400, 80, 25, 8, 16, 5, 6};
const ModeGeometry kMode12Geometry{640, 480, 80, 30, 8, 16, 1, 1};
const ModeGeometry kMode13Geometry{320, 200, 40, 25, 8, 8, 5, 6};

// Multiplying a byte by this copies it into all eight bytes: 7 becomes 0x0707070707070707.
constexpr std::uint64_t kEveryByte = 0x0101010101010101u;

// For each glyph row, its eight pixels as bytes of 0xFF (set) or 0, leftmost (the top bit) first.
constexpr std::array<std::array<std::uint8_t, 8>, 256> kWidenedBits = [] {
    std::array<std::array<std::uint8_t, 8>, 256> table{};
    for (unsigned bits = 0; bits < 256; ++bits) {
        // Bit 7 lands in byte 0, so a row of 0x81 gives 0xFF, six zeros and 0xFF.
        for (unsigned x = 0; x < 8; ++x) table[bits][x] = (bits & (0x80u >> x)) ? 0xFF : 0;
    }
    return table;
}();

}  // namespace

const ModeGeometry& geometryOf(ScreenMode mode) {
    switch (mode) {
        case ScreenMode::Mode12:
            return kMode12Geometry;
        case ScreenMode::Mode13:
            return kMode13Geometry;
        case ScreenMode::Text:
            break;
    }
    return kTextGeometry;
}

Screen::Screen() : geometry_(&kTextGeometry) {
    setMode(ScreenMode::Text);
}

void Screen::setMode(ScreenMode mode) {
    mode_ = mode;
    // Set before the buffers, because width() and height() read the size through it.
    geometry_ = &geometryOf(mode);
    pixels_.assign(static_cast<std::size_t>(width() * height()), 0);
    // One above the current version, so a host that last saw version_ finds every row changed.
    rowVersions_.assign(static_cast<std::size_t>(height()), version_ + 1);
    const auto cells = static_cast<std::size_t>(geometry_->columns * geometry_->rows);
    characters_.assign(cells, ' ');
    characterColours_.assign(cells, 0);
    cursorRow = 1;
    cursorColumn = 1;
    foreground = mode == ScreenMode::Text ? 7 : 15;
    background = 0;
    touch();
}

void Screen::clear() {
    std::fill(pixels_.begin(), pixels_.end(), static_cast<std::uint8_t>(background));
    std::fill(characters_.begin(), characters_.end(), ' ');
    // Stamped before touch(), the rows match the version this clear ends on; stamped after it,
    // they would still count as changed once a host had shown that version.
    rowsWritten(0, height() - 1);
    cursorRow = 1;
    cursorColumn = 1;
    touch();
}

std::uint8_t Screen::pixel(int x, int y) const {
    if (x < 0 || y < 0 || x >= width() || y >= height()) return 0;
    return pixels_[static_cast<std::size_t>(y * width() + x)];
}

long Screen::fillRect(int x1, int y1, int x2, int y2, int colour) {
    x1 = std::max(x1, 0);
    y1 = std::max(y1, 0);
    x2 = std::min(x2, width() - 1);
    y2 = std::min(y2, height() - 1);
    // A rectangle wholly off the screen comes out of the clipping reversed: columns 700 to 710 on
    // a 640-wide screen become 700 to 639. Returning here also keeps rowsWritten within its rows.
    if (x1 > x2 || y1 > y2) return 0;
    rowsWritten(y1, y2);
    const auto value = static_cast<std::uint8_t>(colour);
    const int stride = width();
    std::uint8_t* row = pixels_.data() + static_cast<std::size_t>(y1 * stride);
    if (x1 == x2) {
        // An upright line: one byte a row, without the cost of a fill per row.
        for (int y = y1; y <= y2; ++y, row += stride) row[x1] = value;
    } else {
        for (int y = y1; y <= y2; ++y, row += stride) std::fill(row + x1, row + x2 + 1, value);
    }
    return static_cast<long>(x2 - x1 + 1) * (y2 - y1 + 1);
}

void Screen::rowsWritten(int first, int last) {
    std::fill(rowVersions_.begin() + first, rowVersions_.begin() + last + 1, version_ + 1);
}

void Screen::drawCharacter(int row, int column, unsigned char code, int fg, int bg) {
    const int cellHeight = geometry_->cellHeight;
    const std::uint8_t* glyph =
        cellHeight == 8 ? &kVgaFont8x8[code * 8u] : &kVgaFont8x16[code * 16u];
    const auto foreColour = static_cast<std::uint8_t>(fg),
               backColour = static_cast<std::uint8_t>(bg);
    const int stride = width();
    // Rows and columns count from 1: text row 2 with 16-pixel cells covers pixel rows 16 to 31.
    rowsWritten((row - 1) * cellHeight, row * cellHeight - 1);
    // The cursor keeps cells on the screen, so a cell is painted without clipping.
    std::uint8_t* line =
        pixels_.data() + static_cast<std::size_t>((row - 1) * cellHeight * stride +
                                                  (column - 1) * geometry_->cellWidth);
    // Eight pixels at a time: each glyph row's bits widened to whole bytes pick fg or bg.
    const std::uint64_t fgBytes = foreColour * kEveryByte, bgBytes = backColour * kEveryByte;
    for (int y = 0; y < cellHeight; ++y, line += stride) {
        std::uint64_t mask = 0;
        // The mask is copied in and the result out in memory order, so the leftmost pixel stays
        // first whatever the machine's byte order. The fixed eight bytes rely on every mode having
        // a cellWidth of 8.
        std::memcpy(&mask, kWidenedBits[glyph[y]].data(), sizeof mask);
        const std::uint64_t eight = (fgBytes & mask) | (bgBytes & ~mask);
        std::memcpy(line, &eight, sizeof eight);
    }
    const auto cell = static_cast<std::size_t>((row - 1) * geometry_->columns + column - 1);
    characters_[cell] = code;
    characterColours_[cell] = foreColour;
}

void Screen::scrollUp() {
    const auto rowBytes = static_cast<std::size_t>(width() * geometry_->cellHeight);
    const auto textBytes = rowBytes * static_cast<std::size_t>(geometry_->rows);
    // Source and destination overlap, which memmove allows and memcpy does not. With text rows of
    // 640 by 16 pixels, the first 10240 bytes are overwritten.
    std::memmove(pixels_.data(), pixels_.data() + rowBytes, textBytes - rowBytes);
    std::fill(pixels_.begin() + static_cast<long>(textBytes - rowBytes),
              pixels_.begin() + static_cast<long>(textBytes),
              static_cast<std::uint8_t>(background));
    rowsWritten(0, static_cast<int>(textBytes / static_cast<std::size_t>(width())) - 1);
    const auto columns = static_cast<std::size_t>(geometry_->columns);
    std::move(characters_.begin() + static_cast<long>(columns), characters_.end(),
              characters_.begin());
    std::fill(characters_.end() - static_cast<long>(columns), characters_.end(), ' ');
    std::move(characterColours_.begin() + static_cast<long>(columns), characterColours_.end(),
              characterColours_.begin());
    touch();
}

unsigned char Screen::characterAt(int row, int column) const {
    if (row < 1 || column < 1 || row > geometry_->rows || column > geometry_->columns) return ' ';
    return characters_[static_cast<std::size_t>((row - 1) * geometry_->columns + column - 1)];
}

int Screen::characterColourAt(int row, int column) const {
    if (row < 1 || column < 1 || row > geometry_->rows || column > geometry_->columns) return 0;
    return characterColours_[static_cast<std::size_t>((row - 1) * geometry_->columns + column - 1)];
}

std::string Screen::rowText(int row) const {
    std::string text;
    // A row off the grid yields a full line of spaces, through characterAt's own bounds check.
    for (int column = 1; column <= geometry_->columns; ++column)
        text += static_cast<char>(characterAt(row, column));
    return text;
}

}  // namespace sk
