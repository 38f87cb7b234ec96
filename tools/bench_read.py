#!/usr/bin/env python3
"""How fast eigpair runs against a plain formatted read of the same matrix.

    tools/bench_read.py [--n 2000] [--pairs 5] [--build build/default]

Writes an n x n matrix of random numbers with 17 significant digits (seeded)
to BUILD/bench/matrix-N.txt, then runs, side by side and alternating, eigpair
on it and scanf_baseline (a minimal program that makes only the n*n
scanf("%lf") calls), each with the file piped to standard input and standard
output discarded. Prints the raw times of every pair, the median ratio
eigpair / baseline, and the peak resident memory of each program.
The ratio is reported, never asserted: timing belongs to no test.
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
    """Wall time in seconds and peak resident memory in KiB of one run."""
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
    return elapsed, int(child.stderr.split("peak_kib ")[-1])


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--n", type=int, default=2000)
    parser.add_argument("--pairs", type=int, default=5)
    parser.add_argument("--build", default=os.path.join(ROOT, "build", "default"))
    args = parser.parse_args()

    eigpair = os.path.join(args.build, "eigpair")
    baseline = os.path.join(args.build, "bench", "scanf_baseline")
    launcher = os.path.join(args.build, "bench", "peak_memory")
    os.makedirs(os.path.join(args.build, "bench"), exist_ok=True)
    matrix = os.path.join(args.build, "bench", "matrix-%d.txt" % args.n)
    write_matrix(matrix, args.n)
    print("matrix: n = %d, %.1f MB" % (args.n, os.path.getsize(matrix) / 1e6))

    ratios = []
    peaks = {"eigpair": 0, "baseline": 0}
    for pair in range(args.pairs):
        t_eig, rss_eig = timed_run(launcher, eigpair, matrix)
        t_base, rss_base = timed_run(launcher, baseline, matrix)
        peaks["eigpair"] = max(peaks["eigpair"], rss_eig)
        peaks["baseline"] = max(peaks["baseline"], rss_base)
        ratios.append(t_eig / t_base)
        print("pair %d: eigpair %.3f s, scanf baseline %.3f s, ratio %.3f" % (pair + 1, t_eig, t_base, ratios[-1]))
    matrix_mib = args.n * args.n * 8 / 2**20
    print("peak memory: eigpair %.1f MiB (the matrix alone is %.1f MiB), baseline %.1f MiB" % (
        peaks["eigpair"] / 1024, matrix_mib, peaks["baseline"] / 1024))
    print("eigpair / scanf baseline, median of %d pairs at n = %d: %.3f" % (args.pairs, args.n, statistics.median(ratios)))
    return 0


if __name__ == "__main__":
    sys.exit(main())
