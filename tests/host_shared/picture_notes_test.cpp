// The pause and the volume written over the host's picture.
#include "platform/host/shared/picture_notes.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/vga_font.h"

namespace sk {
namespace {

// An opaque colour that is neither of the two the notes are painted in, so an untouched pixel can
// be told from both ink and box.
constexpr std::uint32_t kGrey = 0xFF555555u;  // the picture underneath
constexpr std::uint32_t kWhite = 0xFFFFFFFFu, kBlack = 0xFF000000u;
const ModeGeometry& kMode13 = geometryOf(ScreenMode::Mode13);
const ModeGeometry& kMode12 = geometryOf(ScreenMode::Mode12);

// The whole picture with the notes over it.
std::vector<std::uint32_t> painted(const PictureNotes& notes, const ModeGeometry& mode) {
    std::vector<std::uint32_t> picture(static_cast<std::size_t>(mode.width * mode.height), kGrey);
    // Each row of the picture is offered, also those the notes do not reach, so paintRow itself
    // has to leave the rows outside the box as they are.
    for (int y = 0; y < mode.height; ++y) notes.paintRow(y, picture.data() + y * mode.width);
    return picture;
}

// Where `text` is written from (x, y) in `font` glyphs of `height` lines: white where the glyph
// has ink, black between.
void expectWritten(const std::vector<std::uint32_t>& picture, const ModeGeometry& mode,
                   const std::string& text, int x, int y, const std::uint8_t* font, int height) {
    for (int row = 0; row < height; ++row) {
        for (std::size_t i = 0; i < text.size(); ++i) {
            // Glyphs lie one after another, a byte for each line: in the 8-line font 'P',
            // character 80, starts at byte 640. The cast to unsigned char comes first because a
            // plain char above 127 may be negative and would index before the font.
            const std::uint8_t bits =
                font[static_cast<std::size_t>(static_cast<unsigned char>(text[i])) * height +
                     static_cast<std::size_t>(row)];
            for (int bit = 0; bit < 8; ++bit) {
                const int px = x + static_cast<int>(i) * 8 + bit;
                const std::uint32_t got =
                    picture[static_cast<std::size_t>((y + row) * mode.width + px)];
                // The high bit is the leftmost pixel. A failed ASSERT leaves only this helper, so
                // the calling test still runs its later checks.
                ASSERT_EQ(got, (bits & (0x80 >> bit)) ? kWhite : kBlack)
                    << text << " at " << px << "," << y + row;
            }
        }
    }
}

TEST(PictureNotes, NothingToSayLeavesThePictureAlone) {
    PictureNotes notes;
    const RowSpan rows = notes.take(WallTime{}, kMode13);
    // A span whose first row lies after its last is empty: there are no rows to show again.
    EXPECT_GT(rows.first, rows.last);
    const auto picture = painted(notes, kMode13);
    EXPECT_EQ(picture, std::vector<std::uint32_t>(picture.size(), kGrey));
}

// On mode 13, in the 8 x 8 font: 6 letters and 2 pixels of black around them, a cell from the
// right edge and half a cell from the top.
TEST(PictureNotes, PausedIsWrittenInTheTopRightCornerOnBlack) {
    PictureNotes notes;
    notes.setPaused(true);
    const RowSpan rows = notes.take(WallTime{}, kMode13);
    EXPECT_EQ(rows.first, 4);
    EXPECT_EQ(rows.last, 4 + 8 + 4 - 1);
    const auto picture = painted(notes, kMode13);
    // The box is 6 * 8 + 4 = 52 pixels wide and covers columns 260 to 311, so the text starts at
    // column 262.
    const int left = 320 - 8 - (6 * 8 + 4);
    expectWritten(picture, kMode13, "PAUSED", left + 2, 4 + 2, kVgaFont8x8.data(), 8);
    EXPECT_EQ(picture[4 * 320 + left], kBlack);
    EXPECT_EQ(picture[4 * 320 + left - 1], kGrey);
    EXPECT_EQ(picture[3 * 320 + left], kGrey);
    EXPECT_EQ(picture[(4 + 16) * 320 + left], kGrey);
    const RowSpan again = notes.take(WallTime{}, kMode13);
    EXPECT_GT(again.first, again.last) << "unchanged";
}

TEST(PictureNotes, TheVolumeShowsForAMomentBelowThePause) {
    PictureNotes notes;
    notes.setPaused(true);
    notes.take(WallTime{}, kMode12);
    const WallTime pressed = std::chrono::seconds(3);
    // The label arrives in small letters and is expected on the picture in capitals.
    notes.volumeChanged("volume 60%", pressed);
    const RowSpan both = notes.take(pressed, kMode12);
    EXPECT_EQ(both.first, 8);
    EXPECT_EQ(both.last, 8 + 2 * 16 + 4 - 1) << "the taller box's rows";
    const auto picture = painted(notes, kMode12);
    const int left = 640 - 8 - (10 * 8 + 4);  // the longer line sets the width
    expectWritten(picture, kMode12, "PAUSED", left + 2, 8 + 2, kVgaFont8x16.data(), 16);
    expectWritten(picture, kMode12, "VOLUME 60%", left + 2, 8 + 2 + 16, kVgaFont8x16.data(), 16);

    // Halfway through its time the volume is still up and nothing has moved, so no rows are
    // reported.
    const RowSpan still = notes.take(pressed + PictureNotes::kVolumeShown / 2, kMode12);
    EXPECT_GT(still.first, still.last);
    // The time is up at exactly kVolumeShown. The span covers the old two-line box, rows 8 to 43,
    // because the rows it gave up must be repainted too.
    const RowSpan gone = notes.take(pressed + PictureNotes::kVolumeShown, kMode12);
    EXPECT_EQ(gone.first, 8);
    EXPECT_EQ(gone.last, 8 + 2 * 16 + 4 - 1) << "where the volume was is shown again";
    notes.setPaused(false);
    // Only the one-line pause box was left, so taking it away reports rows 8 to 27.
    const RowSpan none = notes.take(pressed + PictureNotes::kVolumeShown, kMode12);
    EXPECT_EQ(none.last, 8 + 16 + 4 - 1);
    const auto after = painted(notes, kMode12);
    EXPECT_EQ(after, std::vector<std::uint32_t>(after.size(), kGrey));
}

TEST(PictureNotes, AModeChangeMovesTheNotes) {
    PictureNotes notes;
    notes.setPaused(true);
    notes.take(WallTime{}, kMode13);
    // The span joins the old box, rows 4 to 15, with the new one, rows 8 to 27, so one repaint
    // both clears and draws.
    const RowSpan moved = notes.take(WallTime{}, kMode12);
    EXPECT_EQ(moved.first, 4) << "from mode 13's place";
    EXPECT_EQ(moved.last, 8 + 16 + 4 - 1) << "to mode 12's";
}

// The title says what the corner says: the volume goes from it when it goes from the picture,
// and it never hides the pause.
TEST(PictureNotes, TheTitleSaysThePauseAndTheVolumeForAsLongAsTheCornerDoes) {
    const WallTime pressed = WallTime{} + std::chrono::seconds(5);
    const WallTime soon = pressed + PictureNotes::kVolumeShown / 2;
    const WallTime later = pressed + PictureNotes::kVolumeShown;
    struct Case {
        bool paused;
        bool volumeChanged;
        WallTime now;
        const char* title;
    };
    const Case cases[] = {
        {false, false, soon, "Skordavane"},
        {true, false, soon, "Skordavane (paused)"},
        {false, true, soon, "Skordavane - volume 60%"},
        {true, true, soon, "Skordavane (paused) - volume 60%"},
        {false, true, later, "Skordavane"},
        {true, true, later, "Skordavane (paused)"},
    };
    for (const Case& c : cases) {
        PictureNotes notes;
        notes.setPaused(c.paused);
        if (c.volumeChanged) notes.volumeChanged("volume 60%", pressed);
        EXPECT_EQ(notes.title("Skordavane", c.now), c.title);
        // The corner shows the volume exactly when it differs from the pause alone.
        PictureNotes pauseAlone;
        pauseAlone.setPaused(c.paused);
        notes.take(c.now, kMode13);
        pauseAlone.take(c.now, kMode13);
        const bool cornerShowsVolume = painted(notes, kMode13) != painted(pauseAlone, kMode13);
        EXPECT_EQ(cornerShowsVolume, std::string(c.title).find("volume") != std::string::npos)
            << c.title;
    }
}

}  // namespace
}  // namespace sk
