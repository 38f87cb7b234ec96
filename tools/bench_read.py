#!/usr/bin/env python3
"""How fast eigpair runs against two yardsticks on the same matrix.

    tools/bench_read.py [--n 2000] [--pairs 5] [--build build/default]
                        [--also NAME=PATH ...]

Writes an n x n matrix of random numbers with 17 significant digits (seeded)
to BUILD/bench/matrix-N.txt, then runs, side by side and in turn, eigpair on
it and the two yardsticks built beside the benchmark, each with the file
piped to standard input and standard output discarded:

    scanf     a minimal program that makes only the n*n scanf("%lf") calls;
    floor     the floor of eigpair's job on one thread: 64 KiB block reads,
              fast_float into the matrix, the 22 products (bench/read_floor.cpp).

--also adds another program to each round (an older eigpair, say), so that
before and after are measured in the same rounds. Prints every round's wall
and processor times, then for each program the median of its ratios to the
two yardsticks, by wall time and by processor time (user + system), and its
peak resident memory. The ratios are reported, never asserted: timing belongs
to no test.
"""

import argparse
import os
import random
import statistics
import subprocess
import sys
import time

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))


def write_matrix(path, n, seed=2000):
    if os.path.exists(path):
        return
    rng = random.Random(seed)
    with open(path + ".part", "w") as out:
        out.write("%d\n" % n)
        for _ in range(n):
            out.write(" ".join("%.17g" % rng.uniform(-1.0, 1.0) for _ in range(n)))
            out.write("\n")
    os.replace(path + ".part", path)


def timed_run(launcher, program, matrix):
    """Wall time and processor time in seconds, and peak resident memory in KiB, of one run."""
    with open(matrix, "rb") as source, open(os.devnull, "wb") as sink:
        # A pipe, as when a student types `cat matrix.txt | eigpair`.
        feeder = subprocess.Popen(["cat"], stdin=source, stdout=subprocess.PIPE)
        start = time.perf_counter()
        child = subprocess.run([launcher, program], stdin=feeder.stdout, stdout=sink, stderr=subprocess.PIPE,
                               text=True)
        elapsed = time.perf_counter() - start
        feeder.stdout.close()
        feeder.wait()
    if child.returncode != 0:
        sys.exit("%s failed on %s with status %d" % (program, matrix, child.returncode))
    words = child.stderr.split()
    return elapsed, float(words[words.index("cpu_s") + 1]), int(words[words.index("peak_kib") + 1])


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--n", type=int, default=2000)
    parser.add_argument("--pairs", type=int, default=5, help="rounds, each running every program once")
    parser.add_argument("--build", default=os.path.join(ROOT, "build", "default"))
    parser.add_argument("--also", action="append", default=[], metavar="NAME=PATH",
                        help="another program to time in every round")
    args = parser.parse_args()

    bench = os.path.join(args.build, "bench")
    programs = {"eigpair": os.path.join(args.build, "eigpair")}
    for extra in args.also:
        name, path = extra.split("=", 1)
        programs[name] = os.path.abspath(path)
    yardsticks = {"scanf": os.path.join(bench, "scanf_baseline"), "floor": os.path.join(bench, "read_floor")}
    launcher = os.path.join(bench, "peak_memory")
    os.makedirs(bench, exist_ok=True)
    matrix = os.path.join(bench, "matrix-%d.txt" % args.n)
    write_matrix(matrix, args.n)
    print("matrix: n = %d, %.1f MB" % (args.n, os.path.getsize(matrix) / 1e6))

    everything = {**programs, **yardsticks}
    times = {name: [] for name in everything}
    peaks = {name: 0 for name in everything}
    for round_number in range(args.pairs):
        # Each round runs every program once, in a rotated order, so that none
        # always runs first, with a cold cache, or last.
        names = list(everything)
        shift = round_number % len(names)
        line = []
        for name in names[shift:] + names[:shift]:
            wall, cpu, peak = timed_run(launcher, everything[name], matrix)
            times[name].append((wall, cpu))
            peaks[name] = max(peaks[name], peak)
            line.append("%s %.3f s (cpu %.3f s)" % (name, wall, cpu))
        print("round %d: %s" % (round_number + 1, ", ".join(line)))

    def median_ratio(name, yardstick, which):
        return statistics.median(a[which] / b[which] for a, b in zip(times[name], times[yardstick]))

    matrix_mib = args.n * args.n * 8 / 2**20
    print("peak memory (the matrix alone is %.1f MiB): %s" % (
        matrix_mib, ", ".join("%s %.1f MiB" % (name, peaks[name] / 1024) for name in everything)))
    for name in programs:
        for yardstick in yardsticks:
            print("%s / %s, median of %d rounds at n = %d: wall %.3f, cpu %.3f" % (
                name, yardstick, args.pairs, args.n, median_ratio(name, yardstick, 0),
                median_ratio(name, yardstick, 1)))
    return 0


if __name__ == "__main__":
    sys.exit(main())
