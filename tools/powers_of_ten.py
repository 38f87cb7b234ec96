#!/usr/bin/env python3
"""Writes common/powers_of_ten.h: the 128-bit significands of the powers of
ten 10^-64 ... 10^64 that common/decimal.cpp multiplies by.

    tools/powers_of_ten.py > common/powers_of_ten.h

Entry e holds 10^e as M * 2^k with 2^127 <= M < 2^128, M rounded down (the
exact value for 0 <= e <= 55, where 10^e needs no more than 128 bits), split
into its high and low 64 bits. Computed with Python's exact integers; CTest
checks that the header is what this script writes.
"""

LOWEST, HIGHEST = -64, 64


def significand(e):
    """M, the top 128 bits of 10^e, rounded down."""
    if e >= 0:
        value = 10 ** e
        shift = 128 - value.bit_length()
        return value << shift if shift >= 0 else value >> -shift
    # 10^e = 1 / 10^-e: the quotient of a large enough power of two.
    divisor = 10 ** -e
    shift = divisor.bit_length() + 127
    quotient = (1 << shift) // divisor
    while quotient.bit_length() > 128:
        quotient >>= 1
    return quotient


def main():
    print("// The 128-bit significands of 10^%d ... 10^%d, rounded down: { high, low }." % (LOWEST, HIGHEST))
    print("// Written by tools/powers_of_ten.py; do not edit.")
    print("#ifndef NUMEX_POWERS_OF_TEN_H")
    print("#define NUMEX_POWERS_OF_TEN_H")
    print()
    print("#include <cstdint>")
    print()
    print("namespace numex {")
    print()
    print("constexpr int kLowestPowerOfTen = %d;" % LOWEST)
    print("constexpr int kHighestPowerOfTen = %d;" % HIGHEST)
    print()
    print("constexpr std::uint64_t kPowersOfTen[%d][2] = {" % (HIGHEST - LOWEST + 1))
    for e in range(LOWEST, HIGHEST + 1):
        m = significand(e)
        assert 1 << 127 <= m < 1 << 128
        print("    {0x%016x, 0x%016x}, // 1e%d" % (m >> 64, m & ((1 << 64) - 1), e))
    print("};")
    print()
    print("} // namespace numex")
    print()
    print("#endif")


if __name__ == "__main__":
    main()
