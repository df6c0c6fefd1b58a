#include "platform/portable_math.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>

namespace sk {
namespace {

// Two ulps of the larger of the two magnitudes (and of 1 near zero crossings, where the
// reduction's own rounding dominates).
void expectClose(double actual, double expected) {
    const double scale = std::max(std::abs(expected), 1e-3);
    EXPECT_NEAR(actual, expected, 2.0 * scale * 2.220446049250313e-16) << expected;
}

// Every whole quarter of a turn, the points between them and the synthesis's own range.
TEST(PortableMath, SineAndCosineAgreeWithTheLibraryAcrossTheirRange) {
    for (int i = -4000; i <= 4000; ++i) {
        const double x = i * 0.0041 + (i % 7) * 1e-9;
        SCOPED_TRACE(x);
        expectClose(sine(x), std::sin(x));
        expectClose(cosine(x), std::cos(x));
    }
}

// The zero crossings are those of the double nearest to the multiple of pi.
struct Exact {
    double x, sine, cosine;
};

class PortableMathExact : public testing::TestWithParam<Exact> {};

TEST_P(PortableMathExact, KnownValues) {
    expectClose(sine(GetParam().x), GetParam().sine);
    expectClose(cosine(GetParam().x), GetParam().cosine);
}

INSTANTIATE_TEST_SUITE_P(
    Quarters, PortableMathExact,
    testing::Values(Exact{0.0, 0.0, 1.0}, Exact{std::numbers::pi / 6, 0.5, std::sqrt(3.0) / 2},
                    Exact{-std::numbers::pi / 4, -std::numbers::sqrt2 / 2, std::numbers::sqrt2 / 2},
                    Exact{std::numbers::pi / 2, 1.0, 6.123233995736766e-17},
                    Exact{3 * std::numbers::pi / 2, -1.0, -1.8369701987210297e-16}),
    [](const auto& info) { return "at" + std::to_string(info.index); });

struct Bessel {
    double x, value;
};

class PortableMathBessel : public testing::TestWithParam<Bessel> {};

// Reference values from the power series summed to 50 digits.
TEST_P(PortableMathBessel, MatchesTheSeriesToFiftyDigits) {
    EXPECT_DOUBLE_EQ(besselI0(GetParam().x), GetParam().value);
    EXPECT_DOUBLE_EQ(besselI0(-GetParam().x), GetParam().value);
}

INSTANTIATE_TEST_SUITE_P(Window, PortableMathBessel,
                         testing::Values(Bessel{0.0, 1.0},
                                         Bessel{1.0, 1.2660658777520083355982446252147},
                                         Bessel{2.5, 3.2898391440501230357059082299061},
                                         Bessel{6.5, 106.29285824399559538154200764896},
                                         Bessel{13.0, 49444.489582217572999254597698563}),
                         [](const auto& info) { return "at" + std::to_string(info.index); });

}  // namespace
}  // namespace sk
