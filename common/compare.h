// A student's output and trace held against the program's own, and the
// report that says where they part and what that usually means
// (compare_output.cpp, compare_trace.cpp, with compare_numbers.cpp under
// both). Pure: texts in, a report out.
#ifndef NUMEX_COMPARE_H
#define NUMEX_COMPARE_H

#include "text.h"

#include <cstddef>
#include <cstdint>

namespace numex {

// A byte range of a text.
struct Bytes {
    const char* data;
    std::size_t size;
};

// The columns of a program's --trace table and the type its values are
// computed in (float for rootstep, double for the others): the unit in the
// last place is that type's. Column 0 numbers the rows; `mark`, when not
// -1, is the column that marks with 1 the row whose result is printed.
struct TraceLayout {
    const char* const* names;
    int count;
    bool single;
    int mark = -1;
};

// The verdicts, as diff gives them.
constexpr int kIdentical = 0;
constexpr int kDifferent = 1;

// Appends to `report` what a student reads about their standard output
// `yours` against `reference`, the output of `program` on the same input;
// returns kIdentical when every byte agrees (CR LF line ends aside), else
// kDifferent.
int compare_output(const char* program, Bytes reference, Bytes yours, Text& report);

// The same for a trace in the program's --trace columns: rows are read by
// their white-space-separated values, whatever the widths; blank lines and
// lines that start with '#' are skipped, but for the values such a line
// names ("# sum S1 + S2 = 6.28"), which are compared with the student's
// line of the same name. In `reference`, a line "#~ E1 E2 ..." after a row
// or a line of named values gives their rounding bounds (trace_bounds).
int compare_trace(const char* program, const TraceLayout& layout, Bytes reference, Bytes yours, Text& report);

// How many leading significant digits the printed numbers a and b share,
// read as decimal digits at the same place values (0 when their signs or
// leading place values differ).
int agreeing_digits(Bytes a, Bytes b);

// Whether a and b are printed to the same last decimal place and differ by
// one unit there (1.879385 and 1.879386, 0.99 and 1.00).
bool one_apart_in_last_digit(Bytes a, Bytes b);

// How many steps from a to b through the values of the type, in units in
// the last place: 0 for the same value (0.0 and -0.0, and any two NaNs), 1
// for neighbours. A NaN against a number is the largest distance.
std::uint64_t units_apart(double a, double b);
std::uint64_t units_apart(float a, float b);

} // namespace numex

#endif
