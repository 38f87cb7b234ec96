// check: a run whose output is compared with a student's, not shown.
//
// The student's files are read first, so that a wrong file name is said
// before the program waits for its input. Then the program runs as it
// always does, its standard output (and, for --compare-trace, its trace)
// kept in memory; an error message still reaches standard error, and a run
// that fails (input the program refuses) is trouble, with nothing compared.
// The report goes to standard output.
#include "check.h"

#include "platform.h"

#include <cstring>

namespace numex {

namespace {

constexpr int kTrouble = 2;

#ifndef NUMEX_WITHOUT_CHECK
// Whether any of the texts could not hold what was appended to it.
bool any_failed(const Text* const (&texts)[3])
{
    for (const Text* text : texts) {
        if (text->failed()) {
            return true;
        }
    }
    return false;
}
#endif

} // namespace

#ifdef NUMEX_WITHOUT_CHECK

// The browser's build for plain runs: the page runs a checked run in the
// program's other build (PROGRAM-check), which holds the comparison, so
// that a visit that never checks loads none of it.
int run_checked(const char* program, const TraceLayout&, const Options&, int (*)(bool trace))
{
    fail(program, "this build of %s does not compare; the page runs --compare in the build that does", program);
    return finish_output(program, kTrouble);
}

#else

int run_checked(const char* program, const TraceLayout& layout, const Options& options, int (*run)(bool trace))
{
    Text output;
    Text trace;
    const char* paths[] = {options.compare, options.compare_trace};
    Text* files[] = {&output, &trace};
    for (int i = 0; i < 2; i++) {
        int error = paths[i] != nullptr ? platform::read_file(paths[i], *files[i]) : 0;
        if (error != 0) {
            fail(program, "cannot read %s: %s", paths[i], std::strerror(error));
            return finish_output(program, kTrouble);
        }
    }
    Text reference;
    Text reference_trace;
    keep_output(&reference, options.compare_trace != nullptr ? &reference_trace : nullptr);
    int status = run(options.trace || options.compare_trace != nullptr);
    keep_output(nullptr, nullptr);
    Text report;
    if (status != 0) {
        // The input is one the program refuses (its message is on standard
        // error): there is no run to hold the student's against.
        return finish_output(program, kTrouble);
    }
    int verdict = kIdentical;
    if (options.compare != nullptr) {
        verdict = compare_output(program, {reference.data(), reference.size()}, {output.data(), output.size()},
                                 report);
    }
    if (options.compare_trace != nullptr) {
        int traced = compare_trace(program, layout, {reference_trace.data(), reference_trace.size()},
                                   {trace.data(), trace.size()}, report);
        verdict = traced > verdict ? traced : verdict;
    }
    if (any_failed({&reference, &reference_trace, &report})) {
        fail(program, "not enough memory for the comparison");
        return finish_output(program, kTrouble);
    }
    put_text(report.data());
    return finish_output(program, 0) == 0 ? verdict : kTrouble;
}

#endif

int program_main(int argc, char** argv, const char* program, const char* help, const TraceLayout& layout,
                 int (*run)(bool trace))
{
    Options options;
    int status = parse_command_line(argc, argv, program, help, options);
    if (status >= 0) {
        return status;
    }
    if (checking(options)) {
        return run_checked(program, layout, options, run);
    }
    return finish_output(program, run(options.trace));
}

} // namespace numex
