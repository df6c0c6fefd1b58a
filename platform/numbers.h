#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#if defined(__SSE__)
#include <xmmintrin.h>
#endif

namespace sk {

// roundHalfEven for NaN and for values of a billion and more.
int roundHalfEvenFar(float value);

// The integer a float becomes where the machine needs one: nearest, halves to the even neighbour.
// Values beyond the int range are held at its ends; NaN becomes 0.
inline int roundHalfEven(float value) {
    if (!(value > -1e9f && value < 1e9f)) return roundHalfEvenFar(value);
#if defined(__SSE__)
    // The processor's own conversion rounds to nearest, halves to even.
    return _mm_cvt_ss2si(_mm_set_ss(value));
#else
    // Without branches: coordinates fall on either side of a half at random. The fraction of a
    // float this small is exact.
    const int whole = static_cast<int>(value);
    const float fraction = value - static_cast<float>(whole);
    const float distance = fraction < 0 ? -fraction : fraction;
    const int away = (distance > 0.5f) | ((distance == 0.5f) & (whole & 1));
    const int sign = (fraction > 0) - (fraction < 0);
    return whole + away * sign;
#endif
}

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
