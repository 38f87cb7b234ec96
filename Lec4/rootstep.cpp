// rootstep: a root of f(x) = x^3 - 3x - 1 by the secant method, in single
// precision throughout.
//
// From the newest iterate x0 and the one before it, x1, one step is
//
//     delta = ((x0 - x1) f(x0)) / (f(x0) - f(x1)),   (x0, x1) <- (x0 - delta, x0),
//
// repeated while |delta| > epsi, strictly (before the first step delta is the
// distance x0 - x1 of the starting points). There is no step limit: the loop
// ends on a small, zero or NaN correction. The roots are 2 cos(pi/9),
// 2 cos(5 pi/9) and 2 cos(7 pi/9), near 1.879385, -0.347296 and -1.532089.
//
// Every operation is a float operation rounded on its own in the order written
// here; only the printed solution is widened to double.
#include "rootstep.h"

#include "check.h"
#include "console_io.h"

#include <cmath>

float func(float x)
{
    float p = x * x;
    p = p * x;
    float q = 3.0f * x;
    float r = p - q;
    return r - 1.0f;
}

float ffd(const float x[2], float* fx0)
{
    // Both values are computed afresh on every call.
    float y[2];
    y[0] = func(x[0]);
    if (fx0 != nullptr) {
        *fx0 = y[0]; // for the trace: the value this step used
    }
    y[1] = func(x[1]);
    // The product comes before the quotient.
    float d = x[0] - x[1];
    d = d * y[0];
    float e = y[0] - y[1];
    float delta = d / e;
    return delta;
}

#ifndef NUMEX_LIBRARY_ONLY

namespace {

using numex::printable;

constexpr const char* kProgram = "rootstep";

constexpr const char* kHelp =
    "Usage: rootstep [--trace] [--compare OUTPUT] [--compare-trace TRACE]\n"
    "Look for a root of x^3 - 3x - 1 by the secant method in single precision.\n"
    "\n"
    "Reads two starting points x0 and x1 and a tolerance epsi from standard input,\n"
    "separated by white space; takes secant steps while the last correction is\n"
    "larger than epsi; prints the newest iterate and the number of steps.\n"
    "\n"
    "Options:\n"
    "  --trace    also write the iteration on standard error, one row per step:\n"
    "             step, iterate, f(iterate), correction, next iterate (%.9g)\n"
    NUMEX_CHECK_OPTIONS_HELP
    "  --help     print this help and exit\n"
    "  --version  print the version and exit\n"
    "\n"
    "The manual page, man rootstep, has the dialogue, the exit status and an example.\n";

// The columns of the trace, for --compare-trace.
constexpr const char* kTraceColumns[] = {"step", "iterate", "f(iterate)", "correction", "next iterate"};
constexpr numex::TraceLayout kTraceLayout = {kTraceColumns, sizeof kTraceColumns / sizeof kTraceColumns[0], true};

// The whole dialogue; main adds the check that the output arrived.
int run(bool trace)
{
    int step = 0;
    float x[2] = {0.0f, 0.0f};
    float epsi = 0.0f;
    numex::put_line("input x0 x1 epsi");
    numex::TokenReader input;
    numex::Field<float> fields[] = {
        {x[0], "the starting point x0"}, {x[1], "the starting point x1"}, {epsi, "the tolerance epsi"}};
    if (numex::read_fields(input, kProgram, fields,
                           "expected three numbers: the starting points x0 and x1, then the tolerance epsi") != 0) {
        return 1;
    }
    float delta = x[0] - x[1];
    if (trace) {
        numex::trace("#  step          iterate       f(iterate)       correction     next iterate\n");
    }
    // False for a NaN delta or epsi, so a NaN correction always ends the loop.
    while (std::fabs(delta) > epsi) {
        float fx0 = 0.0f;
        delta = ffd(x, trace ? &fx0 : nullptr);
        x[1] = x[0];
        x[0] = x[0] - delta;
        step = step + 1;
        if (trace) {
            numex::trace("%7d %16.9g %16.9g %16.9g %16.9g\n", step, printable(x[1]), printable(fx0),
                         printable(delta), printable(x[0]));
        }
    }
    numex::print("the solution is %f \n", printable(static_cast<double>(x[0])));
    numex::print("the steps used are %d \n", step);
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    return numex::program_main(argc, argv, kProgram, kHelp, kTraceLayout, run);
}

#endif // NUMEX_LIBRARY_ONLY
