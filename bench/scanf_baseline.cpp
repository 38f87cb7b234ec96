// The yardstick for eigpair's reading speed: a minimal program that reads
// the order n and then makes only the n * n scanf("%lf") calls that a plain
// formatted read of the matrix costs. tools/bench_read.py times eigpair's
// whole run against it.
#include <cstdio>
#include <vector>

int main()
{
    int n = 0;
    if (std::scanf("%d", &n) != 1 || n <= 0) {
        return 1;
    }
    std::vector<double> entries(static_cast<std::size_t>(n) * static_cast<std::size_t>(n));
    for (double& entry : entries) {
        if (std::scanf("%lf", &entry) != 1) {
            return 1;
        }
    }
    std::printf("%g\n", entries.back());
    return 0;
}
