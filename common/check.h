// A checked run: the program runs on its standard input as always, but
// instead of its output it prints the report that compares that output
// (and its trace) with a student's files (check.cpp).
#ifndef NUMEX_CHECK_H
#define NUMEX_CHECK_H

#include "compare.h"
#include "console_io.h"

namespace numex {

// Whether the command line asked for a checked run.
inline bool checking(const Options& options)
{
    return options.compare != nullptr || options.compare_trace != nullptr;
}

// The lines of a program's --help on the options of a checked run.
#define NUMEX_CHECK_OPTIONS_HELP                                                                                       \
    "  --compare OUTPUT\n"                                                                                             \
    "             run as always, but instead of the output print a report that\n"                                      \
    "             compares it with OUTPUT, your own program's standard output on\n"                                    \
    "             the same input: where they first differ, and by how much;\n"                                          \
    "             exit status 0 identical, 1 different, 2 trouble\n"                                                    \
    "  --compare-trace TRACE\n"                                                                                        \
    "             the same for TRACE, your program's trace in the columns of\n"                                         \
    "             --trace: the first step and column where the values part, the\n"                                      \
    "             distance in units in the last place, and what it usually means\n"

// A program's main: its command line (parse_command_line), then its dialogue
// `run` (its argument asks for the trace), checked with --compare or
// --compare-trace (run_checked), and the check that the output arrived.
int program_main(int argc, char** argv, const char* program, const char* help, const TraceLayout& layout,
                 int (*run)(bool trace));

// Runs `run` (the program's dialogue; its argument asks for the trace) with
// its output kept, then prints the report on the files that `options`
// names. Returns the exit status as diff gives it: 0 identical (CR LF line
// ends aside), 1 different, 2 trouble (a file that cannot be read, input
// the program refuses, memory, or a report that cannot be written).
int run_checked(const char* program, const TraceLayout& layout, const Options& options, int (*run)(bool trace));

} // namespace numex

#endif
