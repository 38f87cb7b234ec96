// decimal: plain decimal tokens to double, correctly rounded, by the
// Eisel-Lemire method, for builds whose C++ library lacks std::from_chars
// for double (Emscripten's). There the C library's strtod takes about 1.5
// microseconds for a 17-digit number, more than all the rest of a
// 1000 x 1000 eigpair run together.
//
// A token w * 10^q, with w the at most 19 significant digits as an integer,
// is w times the 128-bit significand M of 10^q (powers_of_ten.h, rounded
// down). With w normalised to 64 bits, the top bits of the 192-bit product
// hold the result's 53-bit significand and the bits beyond it tell how to
// round. M is at most one unit short of the true power, so the true product
// lies in [w M, w M + w): when the bits below the rounding position are so
// close to a boundary that this interval could straddle it, or the value is
// exactly half way, the method cannot decide, and the caller asks strtod.
// So does every value it does not cover: more than 19 significant digits,
// |q| > 64, any other syntax. Values that are small integers times a small
// power of ten are Clinger's: one exact division or multiplication.
// (Lemire, "Number parsing at a gigabyte per second", 2021; the steps and
// their names follow Nigel Tao's account of the method.)
#include "decimal.h"

#include "powers_of_ten.h"

#include <cstdint>
#include <cstring>

namespace numex {

namespace {

// The high and low 64 bits of a * b, from four 32-bit products.
void multiply(std::uint64_t a, std::uint64_t b, std::uint64_t& high, std::uint64_t& low)
{
    const std::uint64_t mask = 0xffffffff;
    const std::uint64_t low_low = (a & mask) * (b & mask);
    const std::uint64_t high_low = (a >> 32) * (b & mask);
    const std::uint64_t low_high = (a & mask) * (b >> 32);
    const std::uint64_t high_high = (a >> 32) * (b >> 32);
    const std::uint64_t middle = (low_low >> 32) + (high_low & mask) + low_high; // cannot overflow
    high = high_high + (high_low >> 32) + (middle >> 32);
    low = (middle << 32) | (low_low & mask);
}

int leading_zeros(std::uint64_t w)
{
    int count = 0;
    for (std::uint64_t bit = std::uint64_t(1) << 63; (w & bit) == 0; bit >>= 1) {
        count++;
    }
    return count;
}

// floor(n / 65536) for either sign.
long floor_by_65536(long n)
{
    return n >= 0 ? n / 65536 : -((-n + 65535) / 65536);
}

// The powers of ten that are exact in double precision.
constexpr double kExactPowersOfTen[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                                        1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};

// Every w 10^q of the table's range, 1e-64 ... 1e83, is a normal double:
// the result's exponent needs no check for overflow or subnormal numbers.
static_assert(kLowestPowerOfTen > -307 && kHighestPowerOfTen + 19 < 308, "the table reaches beyond normal doubles");

// w (not 0) times 10^q, correctly rounded; false when undecided.
bool eisel_lemire(std::uint64_t w, int q, bool negative, double& value)
{
    // Normalisation: w's top bit set. 217706 / 2^16 is log2(10) to enough
    // digits that the floor is right for every q of the table.
    const int zeros = leading_zeros(w);
    w <<= zeros;
    long exponent = floor_by_65536(217706L * q) + 64 + 1023 - zeros;

    // Multiplication by the high half of M, and by the low half as well
    // when the low bits of the first product leave the rounding open.
    const std::uint64_t* power = kPowersOfTen[q - kLowestPowerOfTen];
    std::uint64_t high = 0;
    std::uint64_t low = 0;
    multiply(w, power[0], high, low);
    if ((high & 0x1ff) == 0x1ff && low + w < w) {
        std::uint64_t extra_high = 0;
        std::uint64_t extra_low = 0;
        multiply(w, power[1], extra_high, extra_low);
        std::uint64_t merged_low = low + extra_high;
        std::uint64_t merged_high = high + (merged_low < low ? 1 : 0);
        if ((merged_high & 0x1ff) == 0x1ff && merged_low + 1 == 0 && extra_low + w < w) {
            return false;
        }
        high = merged_high;
        low = merged_low;
    }

    // Shifting to 54 bits; a result exactly half way is left to strtod.
    const std::uint64_t top = high >> 63;
    std::uint64_t significand = high >> (top + 9);
    exponent -= static_cast<long>(1 ^ top);
    if (low == 0 && (high & 0x1ff) == 0 && (significand & 3) == 1) {
        return false;
    }

    // From 54 to 53 bits, rounding to nearest.
    significand += significand & 1;
    significand >>= 1;
    if ((significand >> 53) > 0) {
        significand >>= 1;
        exponent += 1;
    }
    std::uint64_t bits = (static_cast<std::uint64_t>(exponent) << 52) | (significand & 0x000fffffffffffff);
    if (negative) {
        bits |= std::uint64_t(1) << 63;
    }
    std::memcpy(&value, &bits, sizeof value);
    return true;
}

} // namespace

bool parse_decimal_exactly(const char* s, std::size_t size, double& value)
{
    std::size_t i = 0;
    const bool negative = size > 0 && s[0] == '-';
    if (negative) {
        i++;
    }
    // The significand: its significant digits as an integer, and the power
    // of ten of its last digit.
    std::uint64_t w = 0;
    int digits = 0;
    int q = 0;
    bool seen_digit = false;
    bool seen_point = false;
    for (; i < size; i++) {
        const char c = s[i];
        if (c >= '0' && c <= '9') {
            seen_digit = true;
            if (w == 0 && c == '0') {
                q -= seen_point ? 1 : 0; // a leading zero is not significant
                continue;
            }
            if (digits == 19) {
                return false; // w would not fit in 64 bits
            }
            w = w * 10 + static_cast<std::uint64_t>(c - '0');
            digits++;
            q -= seen_point ? 1 : 0;
        } else if (c == '.' && !seen_point) {
            seen_point = true;
        } else {
            break;
        }
    }
    if (!seen_digit) {
        return false;
    }
    // The exponent, when there is one: at least one digit after the sign.
    if (i < size) {
        if (s[i] != 'e' && s[i] != 'E') {
            return false;
        }
        i++;
        const bool minus = i < size && s[i] == '-';
        if (i < size && (s[i] == '+' || s[i] == '-')) {
            i++;
        }
        if (i == size) {
            return false;
        }
        int written = 0;
        for (; i < size; i++) {
            const char c = s[i];
            if (c < '0' || c > '9' || written > 100000) {
                return false; // not a number, or a power far outside the table
            }
            written = written * 10 + (c - '0');
        }
        q += minus ? -written : written;
    }
    if (w == 0) {
        value = negative ? -0.0 : 0.0;
        return true;
    }
    // Clinger's case: w and 10^|q| are both exact doubles, so the one
    // product or quotient is the correctly rounded value. (Eisel-Lemire
    // would often find an exact value too close to call, as for 1.5.)
    if (w <= (std::uint64_t(1) << 53) && q >= -22 && q <= 22) {
        const double exact = static_cast<double>(w);
        const double scaled = q < 0 ? exact / kExactPowersOfTen[-q] : exact * kExactPowersOfTen[q];
        value = negative ? -scaled : scaled;
        return true;
    }
    if (q < kLowestPowerOfTen || q > kHighestPowerOfTen) {
        return false;
    }
    return eisel_lemire(w, q, negative, value);
}

} // namespace numex
