// How the programs write: standard output through a buffer of this module,
// standard error a line at a time, and a check at the end that everything
// arrived (output.cpp).
#ifndef NUMEX_OUTPUT_H
#define NUMEX_OUTPUT_H

// MinGW's C++ runtime formats as C99 does (%zu, %llu); its compiler checks
// formats against Microsoft's printf unless told otherwise.
#if defined(__MINGW32__)
#define NUMEX_PRINTF(format_index, first_argument) __attribute__((format(gnu_printf, format_index, first_argument)))
#elif defined(__GNUC__)
#define NUMEX_PRINTF(format_index, first_argument) __attribute__((format(printf, format_index, first_argument)))
#else
#define NUMEX_PRINTF(format_index, first_argument)
#endif

namespace numex {

// Standard output, formatted as printf formats it. One call writes at most
// 4095 bytes (the programs' widest line, two "%lf" of the largest double,
// is under 700).
void print(const char* format, ...) NUMEX_PRINTF(1, 2);

// Standard output: the text as it is, and the text with a line end.
void put_text(const char* text);
void put_line(const char* text);

// Writes what standard output holds. The first failure is remembered with
// its reason, and everything written after it is dropped.
void flush_output();

class Text;

// Keeps what the program writes on standard output in `output`, and its
// trace in `trace`, instead of writing them, until called again with nulls
// (a checked run: the program's own output is compared, not shown). Error
// messages (fail) are still written on standard error.
void keep_output(Text* output, Text* trace);

// One formatted piece on standard error, after standard output is flushed,
// so that on a shared terminal or pipe everything appears in the order it
// was written. A piece that cannot be written makes the run fail (see
// finish_output).
void trace(const char* format, ...) NUMEX_PRINTF(1, 2);

// Whether the trace is kept for a check of a student's trace, which wants
// the rounding bound of every traced value (bound.h) beside it. Never in
// the browser's build for plain runs, which holds no check: there the
// bounds' code compiles away.
#ifdef NUMEX_WITHOUT_CHECK
inline bool keeping_bounds()
{
    return false;
}
#else
bool keeping_bounds();
#endif

// In a kept trace only, the line "#~ E1 E2 ..." with the bounds of the
// values of the line just traced, in units of the type's unit roundoff
// (a comment line, so the trace still reads as --trace writes it).
void trace_bounds(const double* bounds, int count);

// Writes "PROGRAM: MESSAGE" and a line end on standard error (after
// standard output) and returns 1, the status for input the program cannot use.
int fail(const char* program, const char* format, ...) NUMEX_PRINTF(2, 3);

// Ends a run that returns `status`: flushes and closes standard output (on
// Windows, in a console window made for the program alone, after Enter is
// pressed: see platform::hold_console_window). When
// status is 0 and the output did not all reach its destination, writes
// "PROGRAM: cannot write output: REASON" on standard error and returns 1; a
// failed write to standard error (a trace) also turns status 0 into 1. Any
// other status is returned as it is.
int finish_output(const char* program, int status);

// The value itself, or for any NaN the one positive quiet NaN. IEEE 754
// leaves the sign of a NaN result open and compilers differ in it ((-p)/2.0
// for a NaN p prints as "nan" at -O0 and as "-nan" at -O2, with g++ and
// clang++ alike), so every NaN is printed through this to read "nan" in
// every build.
double printable(double value);

} // namespace numex

#endif
