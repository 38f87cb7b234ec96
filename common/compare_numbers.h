// What the two halves of the check (compare_output.cpp, compare_trace.cpp)
// share: lines of a text, printed numbers read as text and as values, and
// a student's bytes quoted for the report (compare_numbers.cpp).
#ifndef NUMEX_COMPARE_NUMBERS_H
#define NUMEX_COMPARE_NUMBERS_H

#include "compare.h"

#include <cstddef>

namespace numex {

bool same(Bytes a, Bytes b);

bool is_blank(char c);

// A line of `text` from `at`: its bytes without the line end, and where the
// next line starts. `had_end` says whether a line end closed it.
Bytes line_at(Bytes text, std::size_t& at, bool& had_end);

int count_lines(Bytes text);

// "s" when `count` is not 1, for a plural.
const char* plural(long long count);

// The length of the number that starts at `at` in `s` (at < s.size), or 0
// when none does: an optional sign, digits with an optional point (at least
// one digit), an optional exponent; or nan or inf, optionally signed, as a
// word of their own. A number may follow a letter (the 0.95 of "i0.95"),
// never a digit or a point (it would be the rest of a number).
std::size_t number_at(Bytes s, std::size_t at);

// Whether all of `token` is one number in the sense of number_at.
bool is_number(Bytes token);

// The value of a printed number as the programs' reader converts it
// (correctly rounded, as strtod and strtof are); NaN for what it does not read.
double double_of(Bytes number);
float float_of(Bytes number);

// A printed number as a sign, its digits without leading zeros, and the
// place value (power of ten) of its last digit.
struct Decimal {
    bool negative = false;
    char digits[64] = {};
    int size = 0;
    long last_place = 0;
};

// False for nan and inf, and for more digits than any printf of a double gives.
bool decimal_of(Bytes number, Decimal& d);

// The significant digits a printed number shows (0 for nan and inf).
int significant_digits(Bytes number);

// Appends `line` quoted, in plain ASCII (a control character or a byte
// outside ASCII as \xNN, a tab as \t), cut to a window of `width` bytes
// around byte `focus`; returns the column at which byte `focus` appears.
std::size_t append_quoted(Text& out, Bytes line, std::size_t focus, std::size_t width = 80);

// A byte that no program's text output holds: a NUL or another control
// character than tab, CR, LF. Returns its offset, or the text's size.
std::size_t not_text_at(Bytes text);

// Appends, when `text` is not text (UTF-16, or a byte that no program's
// output holds), the sentence that says so about "Your WHAT" (output,
// trace) with the byte's position in the file as given; returns whether it did.
bool report_not_text(Bytes text, const char* what, Text& report);

} // namespace numex

#endif
