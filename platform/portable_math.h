#pragma once

namespace sk {

// The few functions of analysis the sound synthesis needs, computed from additions,
// multiplications and divisions alone. Those are rounded exactly by every compiler and
// processor, so every build of the game (native or in the browser) gets the same bits, which a
// library's sine or Bessel function does not promise.

// sin(x), within an ulp or two for |x| up to a few thousand.
double sine(double x);

// cos(x), as sine.
double cosine(double x);

// The modified Bessel function of the first kind and order zero, I0(x), for |x| up to about 30.
double besselI0(double x);

}  // namespace sk
