// A student's secant method for x^3 - 3x - 1, as students write it, with
// the slip chosen by SLIP (none, when 0). With --trace it writes the
// reference's trace columns on standard error.
#include <cmath>
#include <cstdio>
#include <cstring>

#define DOUBLE_FOR_FLOAT 1 // every float a double
#define HORNER 2           // the cubic as (x*x - 3)*x - 1
#define FUSED 3            // x*x*x - 3x as one fused multiply-add
#define ONE_FORMULA 4      // the new point as (x1 f0 - x0 f1) / (f0 - f1)
#define ONE_STEP_MORE 5    // a last step after the loop
#define OTHER_SIGN 6       // the correction taken as next - x0

#if SLIP == DOUBLE_FOR_FLOAT
typedef double real;
#define FORMAT "%lf %lf %lf"
#else
typedef float real;
#define FORMAT "%f %f %f"
#endif

static real f(real x)
{
#if SLIP == HORNER
    return (x * x - 3.0f) * x - 1.0f;
#elif SLIP == FUSED
    return std::fma(x * x, x, -(3.0f * x)) - 1.0f;
#else
    return x * x * x - 3.0f * x - 1.0f;
#endif
}

int main(int argc, char** argv)
{
    bool trace = argc > 1 && std::strcmp(argv[1], "--trace") == 0;
    real x0, x1, epsi;
    std::printf("input x0 x1 epsi\n");
    if (std::scanf(FORMAT, &x0, &x1, &epsi) != 3) {
        return 1;
    }
    real delta = x0 - x1;
    int step = 0;
    if (trace) {
        std::fprintf(stderr, "# step iterate f(iterate) correction next\n");
    }
    for (int more = SLIP == ONE_STEP_MORE ? 1 : 0; std::fabs(delta) > epsi || more-- > 0;) {
        real f0 = f(x0);
        real f1 = f(x1);
#if SLIP == ONE_FORMULA
        real next = (x1 * f0 - x0 * f1) / (f0 - f1);
        delta = x0 - next;
#elif SLIP == OTHER_SIGN
        delta = (x0 - x1) * f0 / (f1 - f0);
        real next = x0 + delta;
#else
        delta = (x0 - x1) * f0 / (f0 - f1);
        real next = x0 - delta;
#endif
        step++;
        if (trace) {
            std::fprintf(stderr, "%d %.9g %.9g %.9g %.9g\n", step, (double)x0, (double)f0, (double)delta,
                         (double)next);
        }
        x1 = x0;
        x0 = next;
    }
    std::printf("the solution is %f \n", (double)x0);
    std::printf("the steps used are %d \n", step);
    return 0;
}
