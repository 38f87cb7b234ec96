// A student's composite two-point Gauss-Legendre sum of 4/(t^2 + 1), as
// students write it, with the slip chosen by SLIP (none, when 0). With
// --trace it writes the reference's trace columns on standard error.
#include <cmath>
#include <cstdio>
#include <cstring>

#define REGROUPED 1    // the centre as a + ((b - a) k/m + 1/m)
#define FLOAT_NODES 2  // the nodes in float
#define TIMES_THIRD 3  // the node offset as (1/m) * (1/sqrt 3)
#define HALF_WIDTH 4   // half-width and weights (b - a)/(2m), not 1/m

int main(int argc, char** argv)
{
    bool trace = argc > 1 && std::strcmp(argv[1], "--trace") == 0;
    double m, a, b;
    if (std::scanf("%lf %lf %lf", &m, &a, &b) != 3 || m < 1) return 1;
    int count = (int)m;
#if SLIP == TIMES_THIRD
    double d = (1.0 / m) * (1.0 / 1.7320508075688772);
#elif SLIP == HALF_WIDTH
    double d = ((b - a) / (2.0 * m)) / 1.7320508075688772;
#else
    double d = 1.0 / (1.7320508075688772 * m);
#endif
    double s1 = 0.0, s2 = 0.0;
    if (trace) std::fprintf(stderr, "# panel centre node+ node- f+ f-\n");
    for (int k = 0; k < count; k++) {
#if SLIP == REGROUPED
        double c = a + (((b - a) * k) / m + 1.0 / m);
#elif SLIP == HALF_WIDTH
        double c = (a + ((b - a) * k) / m) + (b - a) / (2.0 * m);
#else
        double c = (a + ((b - a) * k) / m) + 1.0 / m;
#endif
#if SLIP == FLOAT_NODES
        float t1 = c + d, t2 = c + (-d);
#else
        double t1 = c + d, t2 = c + (-d);
#endif
        double f1 = 4.0 / (t1 * t1 + 1.0), f2 = 4.0 / (t2 * t2 + 1.0);
        s1 = s1 + f1;
        s2 = s2 + f2;
        if (trace && (count <= 40 || k < 20 || k >= count - 20))
            std::fprintf(stderr, "%d %.17g %.17g %.17g %.17g %.17g\n", k, c, (double)t1, (double)t2, f1, f2);
    }
#if SLIP == HALF_WIDTH
    std::printf("%lf", s1 * ((b - a) / (2.0 * m)) + s2 * ((b - a) / (2.0 * m)));
#else
    std::printf("%lf", s1 / m + s2 / m);
#endif
    return 0;
}
