#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace sk {

// The integer a float becomes where the machine needs one: nearest, halves to the even neighbour.
// Values beyond the int range are held at its ends.
int roundHalfEven(float value);

// A float shown or stored as a 16-bit integer: rounded halves to even, held at -32768..32767.
std::int16_t toInt16Saturated(float value);

// Rounds towards minus infinity.
float floorOf(float value);

// The decimal form of a number as the machine prints it, without the sign space and the trailing
// space: 0, 12, 3.5, .5, -3, 1.234568E+07 (at most 7 significant digits).
std::string formatNumber(float value);

// Reads typed or stored text as a number: optional sign, digits with an optional point, an
// optional exponent; surrounding spaces allowed. Returns nothing for anything else.
// The machine's numbers are floats: a number beyond their range is nothing too.
std::optional<float> parseNumber(std::string_view text);
// Whether the text has the form of a number, whatever its size.
bool hasNumberForm(std::string_view text);

}  // namespace sk
