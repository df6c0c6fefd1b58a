#include "platform/portable_math.h"

#include <array>
#include <cmath>

namespace sk {

namespace {

// pi/2 in two parts: the first holds 33 significant bits, so that a small whole multiple of it
// is exact, and the second the rest.
constexpr double kHalfPiHigh = 1.57079632673412561417e+00;
constexpr double kHalfPiLow = 6.07710050650619224932e-11;
constexpr double kTwoOverPi = 6.36619772367581382433e-01;

// Taylor series on [-pi/4, pi/4], the highest term first; the first term left out is below
// 1e-19 there. The factorials are exact in a double, so each coefficient is rounded once.
constexpr std::array<double, 8> kSineTerms = {
    1 / 355687428096000.0, 1 / 1307674368000.0, 1 / 6227020800.0, 1 / 39916800.0,
    1 / 362880.0,          1 / 5040.0,          1 / 120.0,        1 / 6.0};  // 1/17! to 1/3!
constexpr std::array<double, 9> kCosineTerms = {1 / 6402373705728000.0,
                                                1 / 20922789888000.0,
                                                1 / 87178291200.0,
                                                1 / 479001600.0,
                                                1 / 3628800.0,
                                                1 / 40320.0,
                                                1 / 720.0,
                                                1 / 24.0,
                                                1 / 2.0};  // 1/18! to 1/2!

// Horner's rule for the alternating series sum_k (-r2)^k * terms[last - k].
template <std::size_t N>
double alternatingSeries(const std::array<double, N>& terms, double r2) {
    double sum = terms[0];
    for (std::size_t k = 1; k < N; ++k) sum = terms[k] - r2 * sum;
    return sum;
}

double sineNearZero(double r) {
    const double r2 = r * r;
    return r - r * r2 * alternatingSeries(kSineTerms, r2);
}

double cosineNearZero(double r) {
    return 1.0 - r * r * alternatingSeries(kCosineTerms, r * r);
}

// x = quadrant * pi/2 + remainder, with the remainder in [-pi/4, pi/4].
struct Reduced {
    long quadrant;
    double remainder;
};

Reduced reduce(double x) {
    const double k = std::nearbyint(x * kTwoOverPi);
    return {static_cast<long>(k) & 3, (x - k * kHalfPiHigh) - k * kHalfPiLow};
}

}  // namespace

double sine(double x) {
    const Reduced r = reduce(x);
    switch (r.quadrant) {
        case 0:
            return sineNearZero(r.remainder);
        case 1:
            return cosineNearZero(r.remainder);
        case 2:
            return -sineNearZero(r.remainder);
        default:
            return -cosineNearZero(r.remainder);
    }
}

double cosine(double x) {
    const Reduced r = reduce(x);
    switch (r.quadrant) {
        case 0:
            return cosineNearZero(r.remainder);
        case 1:
            return -sineNearZero(r.remainder);
        case 2:
            return -cosineNearZero(r.remainder);
        default:
            return sineNearZero(r.remainder);
    }
}

double besselI0(double x) {
    // The power series: term k is (x/2)^2k / (k!)^2, summed until a term no longer counts.
    const double quarterSquare = x * x / 4.0;
    double term = 1.0;
    double sum = 1.0;
    for (int k = 1; sum + term != sum; ++k) {
        term *= quarterSquare / (static_cast<double>(k) * k);
        sum += term;
    }
    return sum;
}

}  // namespace sk
