/*
 * Turns floats into integers and into decimal text, and reads such text back as floats. Printing
 * lets the C library round to seven significant digits, then lays those digits out again in fixed
 * or exponent form. Reading first checks the text against a strict grammar and rewrites it for
 * strtod, so that strtod's wider syntax, such as hexadecimal or "inf", is not accepted. The
 * functions share no state.
 */
#include "platform/numbers.h"

#include <cctype>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>

namespace sk {

int roundHalfEvenFar(float value) {
    // NaN fails both comparisons below and would reach the cast, which is undefined for it.
    if (std::isnan(value)) return 0;
    const double rounded = std::nearbyint(static_cast<double>(value));
    // The ends are compared as doubles, which hold both exactly, before the cast can overflow.
    if (rounded >= static_cast<double>(INT_MAX)) return INT_MAX;
    if (rounded <= static_cast<double>(INT_MIN)) return INT_MIN;
    return static_cast<int>(rounded);
}

std::int16_t toInt16Saturated(float value) {
    // Rounding comes before the limits: 32767.5 becomes 32768, then 32767.
    const int rounded = roundHalfEven(value);
    if (rounded > INT16_MAX) return INT16_MAX;
    if (rounded < INT16_MIN) return INT16_MIN;
    return static_cast<std::int16_t>(rounded);
}

float floorOf(float value) {
    return std::floor(value);
}

namespace {

// Exponent form from ten million upwards, and for magnitudes too small for seven places.
constexpr int kLargestFixedExponent = 6;
constexpr int kSmallestFixedExponent = -7;

std::string fixedForm(const std::string& digits, int exponent) {
    std::string text;
    // The point stands before the first digit: "5" with exponent -2 gives ".05".
    if (exponent < 0) {
        text = "." + std::string(static_cast<std::size_t>(-exponent - 1), '0') + digits;
    } else {
        const auto integerDigits = static_cast<std::size_t>(exponent + 1);
        std::string padded = digits;
        // Trailing zeros were stripped from the digits, so 100 arrives as "1" with exponent 2 and
        // is padded back.
        if (padded.size() < integerDigits) padded.append(integerDigits - padded.size(), '0');
        text = padded.substr(0, integerDigits);
        if (padded.size() > integerDigits) text += "." + padded.substr(integerDigits);
    }
    return text;
}

std::string exponentForm(const std::string& digits, int exponent) {
    std::string text = digits.substr(0, 1);
    if (digits.size() > 1) text += "." + digits.substr(1);
    char tail[16];
    std::snprintf(tail, sizeof tail, "E%c%02d", exponent < 0 ? '-' : '+', std::abs(exponent));
    return text + tail;
}

}  // namespace

std::string formatNumber(float value) {
    // Negative zero equals zero, so it prints without a sign.
    if (value == 0.0f || std::isnan(value)) return "0";
    if (std::isinf(value)) value = std::copysign(std::numeric_limits<float>::max(), value);
    char scientific[32];
    std::snprintf(scientific, sizeof scientific, "%.6e", std::fabs(static_cast<double>(value)));
    // In "1.234568e+07" the digits are at 0 and 2 to 7, and the signed exponent starts at 9.
    std::string digits{scientific[0]};
    digits += std::string(scientific + 2, 6);
    const int exponent = std::atoi(scientific + 9);
    while (digits.size() > 1 && digits.back() == '0') digits.pop_back();
    const bool fixed = exponent <= kLargestFixedExponent && exponent >= kSmallestFixedExponent;
    const std::string body = fixed ? fixedForm(digits, exponent) : exponentForm(digits, exponent);
    return value < 0 ? "-" + body : body;
}

namespace {

// The text of a number in the form strtod reads, or nothing when the text is not one.
std::optional<std::string> numberText(std::string_view text) {
    std::size_t i = 0;
    auto skipSpaces = [&] {
        while (i < text.size() && text[i] == ' ') ++i;
    };
    auto digitsAt = [&] {
        const std::size_t start = i;
        while (i < text.size() && std::isdigit(static_cast<unsigned char>(text[i]))) ++i;
        return i - start;
    };
    skipSpaces();
    const std::size_t start = i;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
    std::size_t mantissaDigits = digitsAt();
    if (i < text.size() && text[i] == '.') {
        ++i;
        mantissaDigits += digitsAt();
    }
    // Digits may stand on either side of the point: "5." and ".5" pass, "." alone does not.
    if (mantissaDigits == 0) return std::nullopt;
    std::string number(text.substr(start, i - start));
    if (i < text.size() && (text[i] == 'E' || text[i] == 'e' || text[i] == 'D' || text[i] == 'd')) {
        ++i;
        // strtod knows no D exponent, so "1.5D+3" becomes "1.5e+3".
        std::string exponent = "e";
        if (i < text.size() && (text[i] == '+' || text[i] == '-')) exponent += text[i++];
        const std::size_t exponentStart = i;
        if (digitsAt() == 0) return std::nullopt;
        number += exponent + std::string(text.substr(exponentStart, i - exponentStart));
    }
    skipSpaces();
    // Anything left over, a tab included, refuses the whole text.
    if (i != text.size()) return std::nullopt;
    return number;
}

}  // namespace

bool hasNumberForm(std::string_view text) {
    return numberText(text).has_value();
}

std::optional<float> parseNumber(std::string_view text) {
    const auto number = numberText(text);
    if (!number) return std::nullopt;
    const double parsed = std::strtod(number->c_str(), nullptr);
    // An overflow in strtod gives infinity, refused here; the limit keeps the cast within float
    // range.
    if (!std::isfinite(parsed) || std::fabs(parsed) > 3.4e38) return std::nullopt;
    return static_cast<float>(parsed);
}

}  // namespace sk
