#pragma once

#include <string_view>

namespace sk {

// The arena's colours.
inline constexpr int kArenaWhite = 15;   // the field's frame, the speed bar, the figures
inline constexpr int kArenaYellow = 14;  // the ammunition gauge's blocks
inline constexpr int kArenaBlack = 0;    // the background, and what wipes

// The play field's frame in mode 13's pixels; the bounce pad lies along its bottom edge.
struct FieldBox {
    float left, top, right, bottom;
};
inline constexpr FieldBox kField{5, 5, 315, 160};

// The arena's fixed figures, as sprite strings. A string without a colour command draws in the
// foreground colour, which is white throughout the arena.
inline constexpr std::string_view kBouncePadSprite = "R14 F4H4G4E4 L28F4H4G4E4";
inline constexpr std::string_view kRefillBoxSprite = "C2R10U10L20D10R10BU4 BL3C14E3F3BUBLL3LD BR4U";
inline constexpr std::string_view kShooterSprite =
    "C14R3 C2R2 C7U1R1L4 C2L2 C14U2 C2L1D4 C12D4R3H1L1U3R1D2 C2BU5UBU C14U1 C6L2D1BR C14R1 BD10 "
    "C0L2DR3DL3R3U2RU2LUR4U L4UR4URU2L4UR4UL5UR5UL7UR2UL2 L1D2BD3BR3D1 U4L4D11LU11";
// Blanks the rows above and below the figure across the whole width it can take.
inline constexpr std::string_view kFigureEraserSprite = "C0 R35 D L40 D R40 D12 L40DR40DL40";
inline constexpr std::string_view kUpwardSparkSprite = "C14 H2F2U3D3E2 ";
inline constexpr std::string_view kDownwardSparkSprite = "C14 F2H2D3U3G2 ";
// A yellow head with a black tail that wipes where the shot stood one update ago.
inline constexpr std::string_view kShotSprite = "C14 L2U2R2FG BD C0L3U3LD3LU3LD3";

}  // namespace sk
