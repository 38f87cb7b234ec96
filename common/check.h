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

// Runs `run` (the program's dialogue; its argument asks for the trace) with
// its output kept, then prints the report on the files that `options`
// names. Returns the exit status as diff gives it: 0 identical (CR LF line
// ends aside), 1 different, 2 trouble (a file that cannot be read, input
// the program refuses, memory, or a report that cannot be written).
int run_checked(const char* program, const TraceLayout& layout, const Options& options, int (*run)(bool trace));

} // namespace numex

#endif
