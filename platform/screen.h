#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace sk {

// The three screens: the text screen the program starts in, and the two graphics modes.
enum class ScreenMode { Text, Mode12, Mode13 };

// Size, text grid and pixel shape of a screen mode.
struct ModeGeometry {
    int width, height;  // pixels
    int columns, rows;  // text grid
    int cellWidth, cellHeight;
    int aspectX, aspectY;  // width : height of one pixel on a 4:3 monitor
};

const ModeGeometry& geometryOf(ScreenMode mode);

// The framebuffer of colour indices, with the text cursor and colours laid over it. It knows how
// to paint a character cell and to scroll; the rules of printing live in the machine.
class Screen {
  public:
    Screen();

    // Switches mode: the whole screen becomes colour 0 and the text state is reset.
    void setMode(ScreenMode mode);
    // Fills the screen with the background colour and homes the text cursor.
    void clear();

    ScreenMode mode() const { return mode_; }
    const ModeGeometry& geometry() const { return *geometry_; }
    int width() const { return geometry_->width; }
    int height() const { return geometry_->height; }
    const std::vector<std::uint8_t>& pixels() const { return pixels_; }
    std::uint8_t pixel(int x, int y) const;
    // Writes one pixel; points outside the screen are ignored. Returns whether it was drawn.
    bool setPixel(int x, int y, int colour) {
        if (static_cast<unsigned>(x) >= static_cast<unsigned>(geometry_->width) ||
            static_cast<unsigned>(y) >= static_cast<unsigned>(geometry_->height))
            return false;
        pixels_[static_cast<std::size_t>(y * geometry_->width + x)] =
            static_cast<std::uint8_t>(colour);
        rowVersions_[static_cast<std::size_t>(y)] = version_ + 1;
        return true;
    }
    // Writes one pixel known to lie on the screen, in a row already marked by rowsWritten().
    void setPixelInside(int x, int y, int colour) {
        pixels_[static_cast<std::size_t>(y * geometry_->width + x)] =
            static_cast<std::uint8_t>(colour);
    }
    // Marks rows first..last (on the screen) as written.
    void rowsWritten(int first, int last);
    // Fills the rectangle (corners included, already ordered); returns the pixels written.
    long fillRect(int x1, int y1, int x2, int y2, int colour);

    // Paints one character cell whole: the glyph in `fg`, the rest in `bg`.
    void drawCharacter(int row, int column, unsigned char code, int fg, int bg);
    // Moves every text row up by one; the last row is cleared to the background colour.
    void scrollUp();
    // The character code last printed into a cell (32 where nothing was printed).
    unsigned char characterAt(int row, int column) const;
    // The foreground colour the character of a cell was printed in.
    int characterColourAt(int row, int column) const;
    // The text of one row as printed, trailing spaces kept.
    std::string rowText(int row) const;

    int cursorRow = 1;
    // Not beside the row: printing moves the column on character by character, and a read of
    // row and column together would stall on that fresh write before every character.
    int foreground = 7;
    int cursorColumn = 1;
    int background = 0;
    int graphicsX = 0;
    int graphicsY = 0;
    int drawingColour = 15;

    // Counts changes, so that a window knows when to show the screen again.
    std::uint64_t version() const { return version_; }
    void touch() { ++version_; }
    // Whether row y may have been written since version() was `since`: never false for a row
    // that changed, so that a host can enlarge and send only the rows that did.
    bool rowWrittenSince(int y, std::uint64_t since) const {
        return rowVersions_[static_cast<std::size_t>(y)] > since;
    }

  private:
    ScreenMode mode_ = ScreenMode::Text;
    const ModeGeometry* geometry_;
    std::vector<std::uint8_t> pixels_;
    std::vector<std::uint8_t> characters_;
    std::vector<std::uint8_t> characterColours_;
    std::uint64_t version_ = 0;
    std::vector<std::uint64_t> rowVersions_;  // the version after the last write to each row
};

}  // namespace sk
