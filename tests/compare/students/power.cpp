// A student's power iteration for a dominant complex pair, as students
// write it, with the slip chosen by SLIP (none, when 0). With --trace it
// writes the reference's trace columns on standard error.
#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

#define SUM_REVERSED 1     // the matrix-vector sums added from the last column
#define TIMES_RECIPROCAL 2 // z / m as z * (1/m)
#define FUSED_DOT 3        // the dot product with fused multiply-adds
#define OTHER_START 4      // the start vector (1, 0, ..., 0)
#define LAST_FIT 5         // the eigenvalue from the last fit
#define ONE_MORE 6         // 21 iterations
#define FLOAT_DOT 7        // the dot product summed in float
#define TWO_NORM 8         // normalised by the 2-norm

typedef std::vector<double> vec;

static vec times(const std::vector<vec>& A, const vec& z)
{
    int n = (int)z.size();
    vec y(n);
    for (int i = 0; i < n; i++) {
        double s = 0.0;
#if SLIP == SUM_REVERSED
        for (int j = n - 1; j >= 0; j--)
#else
        for (int j = 0; j < n; j++)
#endif
            s = s + z[j] * A[i][j];
        y[i] = s;
    }
    return y;
}

static double norm(const vec& z)
{
    double m = 0.0;
#if SLIP == TWO_NORM
    for (double v : z) m = m + v * v;
    return std::sqrt(m);
#else
    for (double v : z) m = std::fabs(v) > m ? std::fabs(v) : m;
    return m;
#endif
}

static void divide(vec& z, double m)
{
#if SLIP == TIMES_RECIPROCAL
    double r = 1.0 / m;
    for (double& v : z) v = v * r;
#else
    for (double& v : z) v = v / m;
#endif
}

static double dot(const vec& z, const vec& w)
{
#if SLIP == FLOAT_DOT
    float s = 0.0f;
    for (size_t i = 0; i < z.size(); i++) s = s + (float)(w[i] * z[i]);
#else
    double s = 0.0;
    for (size_t i = 0; i < z.size(); i++)
#if SLIP == FUSED_DOT
        s = std::fma(w[i], z[i], s);
#else
        s = s + w[i] * z[i];
#endif
#endif
    return s;
}

// The least-squares fit of m2 z2 + p z1 + r z0 = 0, by Cramer's rule.
static void fit(const vec* z, const double* m, double& p, double& q)
{
    double delta = dot(z[1], z[1]) * dot(z[0], z[0]) - dot(z[1], z[0]) * dot(z[1], z[0]);
    double N1 = dot(z[1], z[2]) * dot(z[0], z[0]) - dot(z[0], z[2]) * dot(z[0], z[1]);
    double N2 = dot(z[1], z[1]) * dot(z[0], z[2]) - dot(z[1], z[2]) * dot(z[0], z[1]);
    p = (N1 * (-m[2])) / delta;
    q = (N2 * ((-m[2]) * m[1])) / delta;
}

static void trace_row(int k, double scale, double p, double q, bool printed)
{
    std::fprintf(stderr, "%d %.17g %.17g %.17g %.17g %.17g %d\n", k, scale, p, q, (-p) / 2.0,
                 std::sqrt(4.0 * q - p * p) / 2.0, printed ? 1 : 0);
}

int main(int argc, char** argv)
{
    bool trace = argc > 1 && std::strcmp(argv[1], "--trace") == 0;
    int n;
    std::printf("please input matrix size n:\n");
    if (std::scanf("%d", &n) != 1 || n < 1) return 1;
    std::vector<vec> A(n, vec(n));
    for (int i = 0; i < n; i++) {
        std::printf("Please input the %d row\n", i + 1);
        for (int j = 0; j < n; j++)
            if (std::scanf("%lf", &A[i][j]) != 1) return 1;
    }
    vec z[3] = {vec(n, 1.0), vec(n), vec(n)};
#if SLIP == OTHER_START
    z[0] = vec(n, 0.0);
    z[0][0] = 1.0;
#endif
    double m[3] = {0.0, 0.0, 0.0};
    for (int k = 1; k <= 2; k++) {
        z[k] = times(A, z[k - 1]);
        m[k] = norm(z[k]);
        divide(z[k], m[k]);
    }
    double p, q, p_before = 0.0, q_before = 1.0;
    fit(z, m, p, q);
    if (trace) {
        std::fprintf(stderr, "# it scale p q Re Im printed\n");
        trace_row(0, m[2], p, q, false);
    }
    int iterations = SLIP == ONE_MORE ? 21 : 20;
    for (int it = 0; it < iterations; it++) {
        vec next = times(A, z[2]);
        double scale = norm(next);
        divide(next, scale);
        z[0] = z[1];
        z[1] = z[2];
        z[2] = next;
        m[0] = m[1];
        m[1] = m[2];
        m[2] = scale;
        p_before = p;
        q_before = q;
        fit(z, m, p, q);
        if (trace) trace_row(it + 1, m[2], p, q, it == iterations - 2);
    }
#if SLIP == LAST_FIT
    p_before = p;
    q_before = q;
#endif
    double re = (-p_before) / 2.0;
    double im = std::sqrt(4.0 * q_before - p_before * p_before) / 2.0;
    std::printf("Eigenvalue: %lf + i%lf\n", re, im);
    // The eigenvector x = A z0 - conj(lambda) z0, times -i/Im: z0 itself,
    // and (Re z0 - A z0) / Im, where A z0 = m1 z1.
    std::printf("The eigenvalue is:\n");
    for (int k = 0; k < n; k++)
        std::printf("%lf + i*%lf \n", z[0][k], (z[0][k] * re - z[1][k] * m[1]) / im);
    return 0;
}
