// eigpair: the dominant complex-conjugate eigenvalue pair of a real n x n
// matrix, and an eigenvector, by normalised power iteration.
//
// When the two eigenvalues of largest modulus are a pair lambda, conj(lambda),
// the normalised iterates z_k never settle but keep turning in the real plane
// spanned by the pair's eigenvectors. Every x in that plane satisfies
//
//     Mat^2 x + p Mat x + q x = 0,   t^2 + p t + q = (t - lambda)(t - conj(lambda)),
//
// so p = -2 Re(lambda) and q = |lambda|^2. With Mat z0 = m1 z1 and
// Mat z1 = m2 z2 the recurrence applied to z0 reads m2 z2 + p z1 + (q/m1) z0 = 0
// (after division by m1); p and r = q/m1 are fitted by least squares over the
// n components, whose normal equations
//
//     <z1,z1> p + <z1,z0> r = -m2 <z1,z2>
//     <z0,z1> p + <z0,z0> r = -m2 <z0,z2>
//
// are solved by Cramer's rule (pqk1, pqk2). lambda = -p/2 + i sqrt(4q - p^2)/2.
// With lambdabar = Relam - i Imlam, x = Mat z0 - lambdabar z0 is an eigenvector
// for lambda once z0 lies in the pair's plane; the program prints x * (-i/Imlam),
// whose real part is z0 itself.
//
// The schedule is fixed (two warm-up products, a first fit, then 20 iterations
// of product, rotation and fit) and every double operation is rounded on its
// own in the order written here: the printed digits depend on that order.
#include "eigpair.h"

#include "bound.h"
#include "check.h"
#include "console_io.h"

#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdint>
#include <cstdlib>

void Mat_multi(const double* const* Mat, const double* z, int n, double* zk)
{
    // Each row restarts from 0.0 and adds in column order: with large entries
    // of opposite sign the column order decides what cancels. Rows do not
    // depend on one another, so four are summed side by side; every row keeps
    // its own order, while the processor overlaps the four chains of
    // additions instead of waiting for each sum before the next.
    int i = 0;
    for (; n - i >= 4; i += 4) {
        const double* r0 = Mat[i];
        const double* r1 = Mat[i + 1];
        const double* r2 = Mat[i + 2];
        const double* r3 = Mat[i + 3];
        double s0 = 0.0;
        double s1 = 0.0;
        double s2 = 0.0;
        double s3 = 0.0;
        for (int j = 0; j < n; j++) {
            s0 = s0 + z[j] * r0[j];
            s1 = s1 + z[j] * r1[j];
            s2 = s2 + z[j] * r2[j];
            s3 = s3 + z[j] * r3[j];
        }
        zk[i] = s0;
        zk[i + 1] = s1;
        zk[i + 2] = s2;
        zk[i + 3] = s3;
    }
    for (; i < n; i++) {
        double sum = 0.0;
        for (int j = 0; j < n; j++) {
            sum = sum + z[j] * Mat[i][j];
        }
        zk[i] = sum;
    }
}

double fmaxabs(const double* z, int n)
{
    // A NaN never compares greater, so it is passed over; the result is a
    // magnitude and never a NaN.
    double Max = 0.0;
    for (int i = 0; i < n; i++) {
        double FABS = std::fabs(z[i]);
        if (FABS > Max) {
            Max = FABS;
        }
    }
    return Max;
}

void Division(double* z, double m, int n)
{
    // A true division per component: multiplying by 1/m differs in the last
    // bit for some values (5/3 against 5 * (1/3)).
    for (int i = 0; i < n; i++) {
        z[i] = z[i] / m;
    }
}

// The inner product and the fit are written once for any number type:
// double for the run, and numex::Bounded for the rounding bounds that a
// check of a student's trace wants (bound.h), which follow the same
// operations in the same order.
namespace {

template <typename Real>
Real dot_of(const Real* z, const Real* w, int n)
{
    Real Sum = 0.0;
    for (int i = 0; i < n; i++) {
        Sum = Sum + w[i] * z[i];
    }
    return Sum;
}

// Determinant of the normal equations; both fits compute it for themselves.
template <typename Real>
Real normal_determinant(const Real* const* z, int n)
{
    return dot_of(z[1], z[1], n) * dot_of(z[0], z[0], n) - dot_of(z[1], z[0], n) * dot_of(z[1], z[0], n);
}

template <typename Real>
Real pqk1_of(const Real* const* z, const Real* m, int n)
{
    Real delta = normal_determinant(z, n);
    Real s = -m[2];
    Real N1 = dot_of(z[1], z[2], n) * dot_of(z[0], z[0], n) - dot_of(z[0], z[2], n) * dot_of(z[0], z[1], n);
    // The product with the scale comes before the quotient; the other grouping
    // changes the last bit (p = -2.0000000000000004 for 1 +- 2i, not -2).
    Real pq1 = (N1 * s) / delta;
    return pq1;
}

template <typename Real>
Real pqk2_of(const Real* const* z, const Real* m, int n)
{
    Real delta = normal_determinant(z, n);
    Real s = (-m[2]) * m[1];
    Real N2 = dot_of(z[1], z[1], n) * dot_of(z[0], z[2], n) - dot_of(z[1], z[2], n) * dot_of(z[0], z[1], n);
    Real pq2 = (N2 * s) / delta;
    return pq2;
}

} // namespace

double dot(const double* z, const double* w, int n)
{
    return dot_of(z, w, n);
}

double pqk1(const double* const* z, const double* m, int n)
{
    return pqk1_of(z, m, n);
}

double pqk2(const double* const* z, const double* m, int n)
{
    return pqk2_of(z, m, n);
}

#ifndef NUMEX_LIBRARY_ONLY

namespace {

constexpr int kIterations = 20;

using numex::printable;

// A zero-initialised array of count entries; count <= 0 gives no array.
// Returns false only when a non-empty allocation fails.
template <typename T>
bool allocate(T*& array, long long count)
{
    array = nullptr;
    if (count <= 0) {
        return true;
    }
    if (static_cast<unsigned long long>(count) > SIZE_MAX / sizeof(T)) {
        return false; // more bytes than this machine can address
    }
    array = static_cast<T*>(std::calloc(static_cast<std::size_t>(count), sizeof(T)));
    return array != nullptr;
}

// Owns every array of a run and releases it when main returns, whichever
// way main leaves, so that leak checkers stay quiet. Eigx[0] is z[0] and has
// no buffer of its own.
struct RunArrays {
    double** Mat = nullptr;
    double* rows = nullptr; // the n rows of Mat, one after another
    double* z[3] = {nullptr, nullptr, nullptr};
    double* Eigx1 = nullptr;

    RunArrays() = default;
    RunArrays(const RunArrays&) = delete;
    RunArrays& operator=(const RunArrays&) = delete;
    ~RunArrays()
    {
        std::free(Eigx1);
        for (double* buffer : z) {
            std::free(buffer);
        }
        std::free(rows);
        std::free(Mat);
    }
};

constexpr const char* kProgram = "eigpair";

constexpr const char* kHelp =
    "Usage: eigpair [--trace] [--compare OUTPUT] [--compare-trace TRACE]\n"
    "Estimate the dominant complex-conjugate eigenvalue pair of a real n x n matrix,\n"
    "and an eigenvector, by normalised power iteration (two warm-up products, then\n"
    "20 iterations) with a least-squares fit of A^2 x + p A x + q x = 0.\n"
    "\n"
    "Reads the order n, then the n x n entries row by row, from standard input,\n"
    "separated by white space, after a prompt for the size and for each row.\n"
    "Prints the eigenvalue and the eigenvector's components with six decimals.\n"
    "\n"
    "Options:\n"
    "  --trace    also write the iteration on standard error, one row per fit:\n"
    "             iteration, scale of the newest iterate, p, q, and the estimate's\n"
    "             real and imaginary parts; the row marked 1 is the one printed\n"
    NUMEX_CHECK_OPTIONS_HELP
    "  --help     print this help and exit\n"
    "  --version  print the version and exit\n"
    "\n"
    "The manual page, man eigpair, has the dialogue, the exit status and an example.\n";

// The columns of the trace, for --compare-trace.
constexpr const char* kTraceColumns[] = {"it", "scale", "p", "q", "Re lam", "Im lam", "printed"};
// The last column marks with 1 the fit whose estimate is printed.
constexpr numex::TraceLayout kTraceLayout = {kTraceColumns, sizeof kTraceColumns / sizeof kTraceColumns[0], false, 6};

// The roots of t^2 + p t + q, -p/2 +- i sqrt(4q - p^2)/2: the estimate
// printed at the end and, for the trace, after every fit (and, as Bounded,
// their rounding bounds).
template <typename Real>
void eigenvalue_of_fit(Real p, Real q, Real& Relam, Real& Imlam)
{
    using std::sqrt;
    Relam = (-p) / 2.0;
    Imlam = sqrt(4.0 * q - p * p) / 2.0;
}

// The iterate window followed as numex::Bounded beside the run's own, when
// a check of a student's trace wants each traced value's rounding bound:
// the same products, scales, quotients and fits, each value with its bound.
// The rows of a product are bounded as Mat_multi adds them, in column order.
class WindowBounds {
public:
    using Bounded = numex::Bounded;

    WindowBounds() = default;
    WindowBounds(const WindowBounds&) = delete;
    WindowBounds& operator=(const WindowBounds&) = delete;
    ~WindowBounds() { std::free(block_); }

    // Takes the room for the window's bounds, zero-initialised as every array
    // of the run is, when a check wants them (and the window has entries);
    // false only when that room cannot be had. Until then, and without it,
    // every call below is a no-op. (Each asks again whether bounds are kept:
    // where no check is built, that compiles the bounds away.)
    bool allocate(int n)
    {
        if (!numex::keeping_bounds() || n <= 0) {
            return true;
        }
        block_ = static_cast<Bounded*>(std::calloc(3 * static_cast<std::size_t>(n), sizeof(Bounded)));
        if (block_ == nullptr) {
            return false;
        }
        n_ = n;
        for (int k = 0; k < 3; k++) {
            z_[k] = block_ + static_cast<std::size_t>(k) * static_cast<std::size_t>(n);
        }
        for (int i = 0; i < n; i++) {
            z_[0][i] = Bounded(1.0); // the start vector, exact
        }
        return true;
    }

    // The product of window buffer `from` into buffer `to`, its scale and the quotient.
    void product(const double* const* Mat, int from, int to)
    {
        if (!numex::keeping_bounds() || block_ == nullptr) {
            return;
        }
        Bounded Max;
        for (int i = 0; i < n_; i++) {
            Bounded sum = 0.0;
            for (int j = 0; j < n_; j++) {
                sum = sum + z_[from][j] * Mat[i][j];
            }
            z_[to][i] = sum;
            if (std::fabs(sum.value) > Max.value) {
                Max = numex::fabs(sum);
            }
        }
        m_[to] = Max;
        for (int i = 0; i < n_; i++) {
            z_[to][i] = z_[to][i] / Max;
        }
    }

    // The window turned as the run turns its own: the oldest buffer is the newest.
    void rotate()
    {
        if (!numex::keeping_bounds()) {
            return;
        }
        Bounded* buffer = z_[0];
        z_[0] = z_[1];
        z_[1] = z_[2];
        z_[2] = buffer;
        Bounded scale = m_[0];
        m_[0] = m_[1];
        m_[1] = m_[2];
        m_[2] = scale;
    }

    // The bounds of a trace row's values (it, scale, p, q, Re lam, Im lam, printed).
    void trace_fit() const
    {
        if (!numex::keeping_bounds() || block_ == nullptr) {
            return;
        }
        Bounded p = pqk1_of(z_, m_, n_);
        Bounded q = pqk2_of(z_, m_, n_);
        Bounded Relam;
        Bounded Imlam;
        eigenvalue_of_fit(p, q, Relam, Imlam);
        double bounds[] = {0.0, m_[2].error, p.error, q.error, Relam.error, Imlam.error, 0.0};
        numex::trace_bounds(bounds, 7);
    }

private:
    int n_ = 0;
    Bounded* block_ = nullptr; // the three buffers, one after another
    Bounded* z_[3] = {nullptr, nullptr, nullptr};
    Bounded m_[3];
};

// One row of the trace: the fit after iteration k (0: after the warm-up).
// `printed` marks the fit whose estimate is the printed eigenvalue.
void trace_fit(int k, double scale, double p, double q, bool printed, const WindowBounds& bounds)
{
    double Relam = 0.0;
    double Imlam = 0.0;
    eigenvalue_of_fit(p, q, Relam, Imlam);
    numex::trace("%4d %24.17g %24.17g %24.17g %24.17g %24.17g %7d\n", k, printable(scale), printable(p),
                 printable(q), printable(Relam), printable(Imlam), printed ? 1 : 0);
    bounds.trace_fit();
}

int out_of_memory(int n)
{
    return numex::fail(kProgram, "not enough memory for a matrix of size %d", n);
}

// The whole dialogue; main adds the check that the output arrived.
int run(bool trace)
{
    numex::TokenReader input;
    numex::put_line("please input matrix size n:");
    int n = 0;
    numex::ReadResult got = input.read(n);
    if (got != numex::ReadResult::number) {
        return numex::report_read_failure(kProgram, got, input, "the matrix size n",
                                          "expected the matrix size n, a whole number");
    }

    // All n rows are allocated before the first entry is read, as one block
    // with a row pointer into it for each row: a size the machine cannot hold
    // then fails at once, instead of after thousands of row allocations (or,
    // with the kernel overcommitting memory, not at all until it is touched).
    RunArrays arrays;
    double**& Mat = arrays.Mat;
    long long entries = n > 0 ? static_cast<long long>(n) * n : 0;
    if (!allocate(Mat, n) || !allocate(arrays.rows, entries)) {
        return out_of_memory(n);
    }
    for (int i = 0; i < n; i++) {
        Mat[i] = arrays.rows + static_cast<std::size_t>(i) * static_cast<std::size_t>(n);
    }
    for (int i = 0; i < n; i++) {
        numex::print("Please input the %d row\n", i + 1);
        for (int j = 0; j < n; j++) {
            got = input.read(Mat[i][j]);
            if (got != numex::ReadResult::number) {
                char field[64];
                std::snprintf(field, sizeof field, "row %d, column %d of the matrix", i + 1, j + 1);
                char missing[96];
                std::snprintf(missing, sizeof missing, "expected a number for %s", field);
                return numex::report_read_failure(kProgram, got, input, field, missing);
            }
        }
    }

    // The eigenvector's imaginary parts get their buffer here too, with the
    // window, so that running out of memory never cuts the results short.
    double* (&z)[3] = arrays.z;
    for (double*& buffer : z) {
        if (!allocate(buffer, n)) {
            return out_of_memory(n);
        }
    }
    if (!allocate(arrays.Eigx1, n)) {
        return out_of_memory(n);
    }
    for (int i = 0; i < n; i++) {
        z[0][i] = 1.0;
    }
    double m[3] = {0.0, 0.0, 0.0};
    WindowBounds bounds;
    if (!bounds.allocate(n)) {
        return out_of_memory(n);
    }

    for (int k = 1; k <= 2; k++) {
        Mat_multi(Mat, z[k - 1], n, z[k]);
        m[k] = fmaxabs(z[k], n);
        Division(z[k], m[k], n);
        bounds.product(Mat, k - 1, k);
    }

    // Column 0 of pq holds the previous fit, column 1 the latest.
    double pq[2][2] = {{0.0, 0.0}, {1.0, 1.0}};
    pq[0][1] = pqk1(z, m, n);
    pq[1][1] = pqk2(z, m, n);
    if (trace) {
        numex::trace("#it                    scale                        p                        q"
                             "                   Re lam                   Im lam printed\n");
        trace_fit(0, m[2], pq[0][1], pq[1][1], false, bounds);
    }

    for (int iteration = 0; iteration < kIterations; iteration++) {
        // The product of the newest iterate overwrites the oldest buffer;
        // rotating the pointers and scales keeps Mat z0 = m1 z1, Mat z1 = m2 z2
        // without copying a buffer.
        Mat_multi(Mat, z[2], n, z[0]);
        m[0] = fmaxabs(z[0], n);
        Division(z[0], m[0], n);
        double* tempp = z[0];
        z[0] = z[1];
        z[1] = z[2];
        z[2] = tempp;
        double temp = m[0];
        m[0] = m[1];
        m[1] = m[2];
        m[2] = temp;
        bounds.product(Mat, 2, 0);
        bounds.rotate();
        pq[0][0] = pq[0][1];
        pq[1][0] = pq[1][1];
        pq[0][1] = pqk1(z, m, n);
        pq[1][1] = pqk2(z, m, n);
        if (trace) {
            // The eigenvalue comes from the fit before the last one.
            trace_fit(iteration + 1, m[2], pq[0][1], pq[1][1], iteration == kIterations - 2, bounds);
        }
    }

    // The eigenvalue comes from the fit before the last one.
    double Relam = 0.0;
    double Imlam = 0.0;
    eigenvalue_of_fit(pq[0][0], pq[1][0], Relam, Imlam);
    numex::print("Eigenvalue: %lf + i%lf\n", printable(Relam), printable(Imlam));

    const double* Eigx[2] = {z[0], arrays.Eigx1};
    for (int k = 0; k < n; k++) {
        arrays.Eigx1[k] = (z[0][k] * Relam - z[1][k] * m[1]) / Imlam;
    }
    numex::put_line("The eigenvalue is:");
    for (int k = 0; k < n; k++) {
        numex::print("%lf + i*%lf \n", printable(Eigx[0][k]), printable(Eigx[1][k]));
    }
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    return numex::program_main(argc, argv, kProgram, kHelp, kTraceLayout, run);
}

#endif // NUMEX_LIBRARY_ONLY
