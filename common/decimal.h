// An exact and fast conversion of plain decimal tokens to double, for the
// C libraries whose strtod is slow and whose C++ library has no
// std::from_chars for double (Emscripten's, in the browser) (decimal.cpp).
#ifndef NUMEX_DECIMAL_H
#define NUMEX_DECIMAL_H

#include <cstddef>

namespace numex {

// Converts a token of the form [-]digits[.digits][(e|E)[+|-]digits] (at
// least one digit before the exponent) with at most 19 significant digits
// and a value within 1e-64 ... 1e64 times them, exactly as strtod does, that
// is correctly rounded to nearest, ties to even. Returns false, with `value`
// untouched, for anything else and for the rare values whose rounding the
// method cannot decide: the caller then asks strtod.
bool parse_decimal_exactly(const char* s, std::size_t size, double& value);

} // namespace numex

#endif
