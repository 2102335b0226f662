// The text of a float as the script machine shows it (6 significant
// digits), made from the value's digits in extended precision. The long way
// prints 17 digits in multi-precision arithmetic and rounds that text; the
// two differ only where the 17-digit rounding decides which way the sixth
// digit goes, a hair from a tie, and there the long way is taken.

#include "engine/script/script_value.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <limits>

namespace {

// 10^k, each correctly rounded to the extended format, for k in 0..52:
// enough to scale the smallest subnormal float up to 7 digits.
constexpr long double kPowersOfTen[] = {
    1e0L, 1e1L, 1e2L, 1e3L, 1e4L, 1e5L, 1e6L, 1e7L,
    1e8L, 1e9L, 1e10L, 1e11L, 1e12L, 1e13L, 1e14L, 1e15L,
    1e16L, 1e17L, 1e18L, 1e19L, 1e20L, 1e21L, 1e22L, 1e23L,
    1e24L, 1e25L, 1e26L, 1e27L, 1e28L, 1e29L, 1e30L, 1e31L,
    1e32L, 1e33L, 1e34L, 1e35L, 1e36L, 1e37L, 1e38L, 1e39L,
    1e40L, 1e41L, 1e42L, 1e43L, 1e44L, 1e45L, 1e46L, 1e47L,
    1e48L, 1e49L, 1e50L, 1e51L, 1e52L};
constexpr int kPowerCount = static_cast<int>(sizeof kPowersOfTen / sizeof kPowersOfTen[0]);

// value * 10^k.
long double Scaled(double value, int k)
{
    return k >= 0 ? value * kPowersOfTen[k] : value / kPowersOfTen[-k];
}

// How close to a tie of the sixth digit the scaled value may come before its
// rounding error could tell the other way: the error of two roundings in 64
// bits is below 2e-12 at seven digits; the 17-digit text moves a tie by 5e-11.
constexpr long double kTieMargin = 1e-9L;

// Drops the zeros that end the fraction, keeping the point: returns the new end.
char* StripFractionZeros(char* point, char* end)
{
    while (end > point + 1 && end[-1] == '0')
        --end;
    return end;
}

} // namespace

bool FormatScriptFloatQuickly(float value, char* out, std::size_t outSize)
{
    if constexpr (std::numeric_limits<long double>::digits < 64)
        return false;
    if (!std::isfinite(value) || outSize < kScriptFloatTextSize)
        return false;
    if (value == 0.0f) {
        out[0] = '0';
        out[1] = '.';
        out[2] = 0;
        return true;
    }
    const double magnitude = std::fabs(static_cast<double>(value));
    // floor(binary exponent * log10(2)): the decimal exponent or one below it.
    int exponent = (std::ilogb(magnitude) * 78913) >> 18;
    long double scaled = Scaled(magnitude, 6 - exponent);
    if (scaled >= 1e7L) {
        ++exponent;
        scaled = Scaled(magnitude, 6 - exponent);
    }
    if (6 - exponent >= kPowerCount || exponent - 6 >= kPowerCount || scaled < 1e6L || scaled >= 1e7L)
        return false;
    const auto seven = static_cast<std::uint32_t>(scaled);
    // The seventh digit and what follows it, in units of the seventh digit.
    const long double rest = static_cast<long double>(seven % 10) + (scaled - static_cast<long double>(seven));
    bool up = rest > 5.0L;
    if (std::fabs(rest - 5.0L) < kTieMargin) {
        // A value that is a tie itself, such as an integer or a half of
        // seven digits ending in 5, rounds up: seen where the scaling was
        // exact (the product of a float and 10^17 at most fits 64 bits) or
        // by scaling the tie back by ten. Other ties of seven digits need
        // more than a float's 24 bits.
        const int scale = 6 - exponent;
        const auto tie = static_cast<long double>(seven - seven % 10 + 5);
        const bool exactTie = scale >= 0 ? scale <= 17 && scaled == tie : scale == -1 && tie * 10.0L == magnitude;
        if (!exactTie)
            return false;
        up = true;
    }
    std::uint32_t six = seven / 10 + (up ? 1 : 0);
    if (six == 1000000) {
        six = 100000;
        ++exponent;
    }
    char digits[6];
    for (int i = 5; i >= 0; --i, six /= 10)
        digits[i] = static_cast<char>('0' + six % 10);

    char* p = out;
    if (value < 0.0f)
        *p++ = '-';
    if (exponent < -1 || exponent > 5) {
        *p++ = digits[0];
        char* const point = p;
        *p++ = '.';
        for (int i = 1; i < 6; ++i)
            *p++ = digits[i];
        p = StripFractionZeros(point, p);
        const int shown = exponent < 0 ? -exponent : exponent;
        *p++ = 'e';
        *p++ = exponent < 0 ? '-' : '+';
        *p++ = static_cast<char>('0' + shown / 100);
        *p++ = static_cast<char>('0' + shown / 10 % 10);
        *p++ = static_cast<char>('0' + shown % 10);
        *p = 0;
        return true;
    }
    int next = 0;
    if (exponent < 0)
        *p++ = '0';
    else
        for (; next <= exponent; ++next)
            *p++ = digits[next];
    char* const point = p;
    *p++ = '.';
    for (; next < 6; ++next)
        *p++ = digits[next];
    p = StripFractionZeros(point, p);
    *p = 0;
    return true;
}
