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

#include "bound.h"
#include "check.h"
#include "console_io.h"

#include <cmath>

namespace {

// The cubic and the correction are written once for any number type: float
// for the run, and numex::Bounded for the rounding bounds that a check of a
// student's trace wants (bound.h), which follow the same operations.
template <typename Real>
Real cubic(Real x)
{
    Real p = x * x;
    p = p * x;
    Real q = 3.0f * x;
    Real r = p - q;
    return r - 1.0f;
}

// The product comes before the quotient.
template <typename Real>
Real correction(Real x0, Real x1, Real y0, Real y1)
{
    Real d = x0 - x1;
    d = d * y0;
    Real e = y0 - y1;
    Real delta = d / e;
    return delta;
}

} // namespace

float func(float x)
{
    return cubic(x);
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
    return correction(x[0], x[1], y[0], y[1]);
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

// The rounding bounds of a traced step's values, for the check of a
// student's trace. The row's own values, and x1, the row before's iterate,
// are exact there (the check compares them first); f(x1) is worked out again
// with its bound, as the first row's is not shown. The correction is
// bounded in both of its usual forms, ((x0 - x1) f0) / (f0 - f1) and
// x0 - (x1 f0 - x0 f1) / (f0 - f1): a student's step written in the other
// is the same step rounded otherwise.
void trace_step_bounds(float x0, float x1, float delta)
{
    using numex::Bounded;
    Bounded f0 = cubic(Bounded(x0));
    Bounded f1 = cubic(Bounded(x1));
    Bounded y0(f0.value);
    Bounded as_written = correction(Bounded(x0), Bounded(x1), y0, f1);
    Bounded as_next = Bounded(x0) - (Bounded(x1) * y0 - Bounded(x0) * f1) / (y0 - f1);
    Bounded next = Bounded(x0) - Bounded(delta);
    double bounds[] = {0.0, 0.0, f0.error, std::fmax(as_written.error, as_next.error), next.error};
    numex::trace_bounds(bounds, 5);
}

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
        float x1 = x[1];
        delta = ffd(x, trace ? &fx0 : nullptr);
        x[1] = x[0];
        x[0] = x[0] - delta;
        step = step + 1;
        if (trace) {
            numex::trace("%7d %16.9g %16.9g %16.9g %16.9g\n", step, printable(x[1]), printable(fx0),
                         printable(delta), printable(x[0]));
            if (numex::keeping_bounds()) {
                trace_step_bounds(x[1], x1, delta);
            }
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
