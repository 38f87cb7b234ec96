// quadpanel: a composite two-point Gauss-Legendre sum of f(t) = 4/(t^2 + 1).
//
// Panel k (k = 0 ... m-1) has centre c_k = a + (b - a) k/m + 1/m and half-width
// h = 1/m; the two Gauss nodes of a panel lie at c_k +- h/sqrt(3), each with
// weight h. The printed number is
//
//     integral = (f(c_0 + d) + ... + f(c_{m-1} + d)) / m
//              + (f(c_0 - d) + ... + f(c_{m-1} - d)) / m,     d = 1/(sqrt(3) m),
//
// each bracket added from 0.0 in index order and divided by m before the two
// are added. The centres step by (b - a)/m while the half-width and weights
// use 1/m, so the panels tile [a, b] only when b - a = 2; then the result is
// the composite rule of order four for the integral over [a, b] (2 pi over
// [-1, 1]). For any other interval the same formula is applied unchanged.
#include "quadpanel.h"

#include "bound.h"
#include "check.h"
#include "console_io.h"

#include <cmath>
#include <cstdlib>

namespace {

// The centre is written once for any number type: double for the run, and
// numex::Bounded for the rounding bounds that a check of a student's trace
// wants (bound.h), which follow the same operations.
template <typename Real>
Real centre_of(Real a, Real b, Real m, int k)
{
    // The offset 1/m is formed on its own and added last: adding it to a
    // first, or folding it into (2k + 1)/m, gives other last bits
    // (0.2 + 0.1 = 0.30000000000000004 for the second centre of m = 10 on [0, 2]).
    return (a + ((b - a) * static_cast<double>(k)) / m) + 1.0 / m;
}

} // namespace

double panel_centre(double a, double b, double m, int k)
{
    return centre_of(a, b, m, k);
}

double* Infunc(const double* x, int m, double trans)
{
    if (m <= 0) {
        return nullptr;
    }
    double* values = static_cast<double*>(std::calloc(static_cast<std::size_t>(m), sizeof(double)));
    if (values == nullptr) {
        return nullptr;
    }
    for (int k = 0; k < m; k++) {
        // The square is the product of two rounded sums, then 1.0 is added.
        values[k] = 4.0 / ((x[k] + trans) * (x[k] + trans) + 1.0);
    }
    return values;
}

double sum(const double* a, int m)
{
    double s = 0.0;
    for (int k = 0; k < m; k++) {
        s = s + a[k];
    }
    return s;
}

#ifndef NUMEX_LIBRARY_ONLY

namespace {

// The double nearest sqrt(3); a computed root could differ by a unit in the
// last place between libraries.
constexpr double kSqrt3 = 1.7320508075688772;

// Largest panel count the 32-bit counts and loop index can hold.
constexpr double kMaxPanels = 2147483647.0;

using numex::printable;

constexpr const char* kProgram = "quadpanel";

constexpr const char* kHelp =
    "Usage: quadpanel [--trace] [--compare OUTPUT] [--compare-trace TRACE]\n"
    "Print a composite two-point Gauss-Legendre sum of 4/(t^2 + 1) over m panels.\n"
    "\n"
    "Reads the panel count m and the interval ends a and b from standard input,\n"
    "separated by white space, without a prompt. Panel k has centre\n"
    "a + (b - a) k/m + 1/m and half-width 1/m, so the panels tile [a, b] only\n"
    "when b - a = 2. Prints the sum with six decimals and no line end.\n"
    "\n"
    "Options:\n"
    "  --trace    also write the panels on standard error (centre, nodes and the\n"
    "             integrand at each node, for at most the first and last 20\n"
    "             panels), then the sum, 4 (atan b - atan a) and the difference\n"
    NUMEX_CHECK_OPTIONS_HELP
    "  --help     print this help and exit\n"
    "  --version  print the version and exit\n"
    "\n"
    "The manual page, man quadpanel, has the exit status and examples.\n";

// The columns of the trace, for --compare-trace.
constexpr const char* kTraceColumns[] = {"panel", "centre", "node centre+d", "node centre-d", "f(centre+d)", "f(centre-d)"};
constexpr numex::TraceLayout kTraceLayout = {kTraceColumns, sizeof kTraceColumns / sizeof kTraceColumns[0], false};

// Panels shown at each end of a traced run; the rows between are left out.
constexpr int kTracedPanels = 20;

int out_of_memory(int count)
{
    return numex::fail(kProgram, "not enough memory for %d panels", count);
}

// The centre array and the two arrays of node values, released when the run ends.
struct RunArrays {
    double* x = nullptr;
    double* plus = nullptr;  // f(x[k] + trans)
    double* minus = nullptr; // f(x[k] - trans)

    RunArrays() = default;
    RunArrays(const RunArrays&) = delete;
    RunArrays& operator=(const RunArrays&) = delete;
    ~RunArrays()
    {
        std::free(x);
        std::free(plus);
        std::free(minus);
    }
};

// The integrand at a node t, as Infunc evaluates it, with its rounding bound.
numex::Bounded integrand_bound(numex::Bounded t)
{
    return numex::Bounded(4.0) / (t * t + 1.0);
}

// The rounding bounds of what a traced run shows, for the check of a
// student's trace: each row's values (the centre from a, b and m, which are
// exact; a node from its row's centre; a value of f from its row's node)
// and the named values of the comment lines around the rows (the node
// sums from every panel's centre and node, each with its bound).
class TraceBounds {
public:
    using Bounded = numex::Bounded;

    TraceBounds(double m, double a, double b) : m_(m), a_(a), b_(b), trans_(Bounded(1.0) / (Bounded(kSqrt3) * m)) {}

    void header() const
    {
        double bounds[] = {0.0, 0.0, (Bounded(1.0) / m_).error, trans_.error};
        numex::trace_bounds(bounds, 4);
    }

    void row(int k, double centre) const
    {
        Bounded x(centre);
        double bounds[] = {0.0, centre_of(Bounded(a_), Bounded(b_), Bounded(m_), k).error, (x + trans_).error,
                           (x + (-trans_)).error, integrand_bound(centre + trans_.value).error,
                           integrand_bound(centre + (-trans_.value)).error};
        numex::trace_bounds(bounds, 6);
    }

    // The bounds of S1 and S2, of their sum, of the exact value and of the difference.
    struct Sums {
        double sides[2] = {0.0, 0.0};
        double integral = 0.0;
        double exact = 0.0;
        double difference = 0.0;
    };

    Sums sums(int count) const
    {
        Bounded S1 = side_sum(count, trans_) / m_;
        Bounded S2 = side_sum(count, -trans_) / m_;
        Bounded integral = S1 + S2;
        // The arctangents come from the C library, rounded once each.
        Bounded exact = 4.0 * (Bounded(std::atan(b_), std::fabs(std::atan(b_))) -
                               Bounded(std::atan(a_), std::fabs(std::atan(a_))));
        Bounded difference = integral - exact;
        Sums bounds;
        bounds.sides[0] = S1.error;
        bounds.sides[1] = S2.error;
        bounds.integral = integral.error;
        bounds.exact = exact.error;
        bounds.difference = difference.error;
        return bounds;
    }

private:
    // f at every centre shifted by `shift`, added from 0.0 in index order, as sum adds them.
    Bounded side_sum(int count, Bounded shift) const
    {
        Bounded s = 0.0;
        for (int k = 0; k < count; k++) {
            s = s + integrand_bound(centre_of(Bounded(a_), Bounded(b_), Bounded(m_), k) + shift);
        }
        return s;
    }

    double m_;
    double a_;
    double b_;
    Bounded trans_;
};

// The panels as the run computed them, on standard error.
void trace_panels(const RunArrays& arrays, int count, double m, double a, double b, double trans, double S1,
                  double S2, double integral)
{
    TraceBounds bounds(m, a, b);
    bool bounded = numex::keeping_bounds();
    numex::trace("# m = %.17g, panels = %d, half-width 1/m = %.17g, node offset 1/(sqrt(3) m) = %.17g\n",
                 printable(m), count, printable(1.0 / m), printable(trans));
    if (bounded) {
        bounds.header();
    }
    numex::trace("#  panel                  centre          node centre+d          node centre-d"
                         "            f(centre+d)            f(centre-d)\n");
    for (int k = 0; k < count; k++) {
        if (count > 2 * kTracedPanels && k == kTracedPanels) {
            numex::trace("# ... %d panels not shown ...\n", count - 2 * kTracedPanels);
            k = count - kTracedPanels;
        }
        numex::trace("%8d %23.17g %23.17g %23.17g %23.17g %23.17g\n", k, printable(arrays.x[k]),
                     printable(arrays.x[k] + trans), printable(arrays.x[k] + (-trans)), printable(arrays.plus[k]),
                     printable(arrays.minus[k]));
        if (bounded) {
            bounds.row(k, arrays.x[k]);
        }
    }
    double exact = 4.0 * (std::atan(b) - std::atan(a));
    TraceBounds::Sums sums = bounded ? bounds.sums(count) : TraceBounds::Sums();
    numex::trace("# S1 = %.17g, S2 = %.17g (each node sum divided by m)\n", printable(S1), printable(S2));
    numex::trace_bounds(sums.sides, 2);
    numex::trace("# sum S1 + S2 = %.17g\n", printable(integral));
    numex::trace_bounds(&sums.integral, 1);
    numex::trace("# exact 4 (atan b - atan a) = %.17g\n", printable(exact));
    numex::trace_bounds(&sums.exact, 1);
    numex::trace("# difference sum - exact = %.17g\n", printable(integral - exact));
    numex::trace_bounds(&sums.difference, 1);
}

// The whole run; main adds the check that the output arrived.
int run(bool trace)
{
    double m = 0.0;
    double a = 0.0;
    double b = 0.0;
    numex::TokenReader input;
    numex::Field<double> fields[] = {
        {m, "the panel count m"}, {a, "the interval end a"}, {b, "the interval end b"}};
    if (numex::read_fields(input, kProgram, fields,
                           "expected three numbers: the panel count m, then the interval ends a and b") != 0) {
        return 1;
    }
    // A count that is NaN or above the 32-bit range must never reach the
    // conversion to int below (that would be undefined). Any m <= 0 gives the
    // count 0, so every array is empty and every loop over the count is
    // skipped, as a negative count would skip it, however large m's magnitude.
    if (std::isnan(m)) {
        return numex::fail(kProgram, "the panel count m must be a number of panels, not NaN");
    }
    if (m > kMaxPanels) {
        return numex::fail(kProgram, "the panel count m must be a number no greater than 2147483647");
    }
    int count = m > 0.0 ? static_cast<int>(m) : 0; // m truncated toward zero

    RunArrays arrays;
    double*& x = arrays.x;
    if (count > 0) {
        x = static_cast<double*>(std::calloc(static_cast<std::size_t>(count), sizeof(double)));
        if (x == nullptr) {
            return out_of_memory(count);
        }
    }
    // For a whole m this is the loop "k < m"; for a fractional m it stops at
    // the floor(m) entries the array has (the extra midpoint would never be
    // read: Infunc and sum see only floor(m) entries).
    for (int k = 0; k < count; k++) {
        x[k] = panel_centre(a, b, m, k);
    }

    // Each side: f at the centres shifted by the node offset, summed, divided by m.
    double trans = 1.0 / (kSqrt3 * m);
    arrays.plus = Infunc(x, count, trans);
    if (count > 0 && arrays.plus == nullptr) {
        return out_of_memory(count);
    }
    double S1 = sum(arrays.plus, count) / m;
    arrays.minus = Infunc(x, count, -trans);
    if (count > 0 && arrays.minus == nullptr) {
        return out_of_memory(count);
    }
    double S2 = sum(arrays.minus, count) / m;
    double integral = S1 + S2;
    if (trace) {
        trace_panels(arrays, count, m, a, b, trans, S1, S2, integral);
    }
    numex::print("%lf", printable(integral));
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    return numex::program_main(argc, argv, kProgram, kHelp, kTraceLayout, run);
}

#endif // NUMEX_LIBRARY_ONLY
