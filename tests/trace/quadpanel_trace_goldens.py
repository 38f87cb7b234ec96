#!/usr/bin/env python3
"""Checks every quadpanel --trace golden file against an evaluation of the
rule written here afresh, with Python's IEEE doubles rounding each operation
in the program's order:

    centre  c_k = (a + ((b - a) k) / m) + 1/m,   offset d = 1 / (sqrt(3) m),
    f(c_k +- d) = 4 / ((c_k +- d)(c_k +- d) + 1),
    S1 = (sum of f(c_k + d), from 0.0 in index order) / m, S2 likewise,
    sum = S1 + S2,  exact = 4 (atan b - atan a).

    quadpanel_trace_goldens.py DIALOGUE_DIRECTORY

Every row, header and summary line must match to all 17 printed digits, so a
golden made from a program with another grouping cannot pass.
"""

import glob
import math
import os
import sys

SQRT3 = 1.7320508075688772  # the double nearest sqrt(3)


def g(x):
    return "%.17g" % x


def expected_lines(m, a, b, shown=20):
    count = int(m) if m > 0 else 0
    d = 1.0 / (SQRT3 * m)
    centres = [(a + ((b - a) * float(k)) / m) + 1.0 / m for k in range(count)]
    plus = [4.0 / ((c + d) * (c + d) + 1.0) for c in centres]
    minus = [4.0 / ((c + (-d)) * (c + (-d)) + 1.0) for c in centres]
    s1 = s2 = 0.0
    for value in plus:
        s1 = s1 + value
    for value in minus:
        s2 = s2 + value
    S1, S2 = s1 / m, s2 / m
    integral = S1 + S2
    exact = 4.0 * (math.atan(b) - math.atan(a))
    lines = ["# m = %s, panels = %d, half-width 1/m = %s, node offset 1/(sqrt(3) m) = %s" % (
        g(m), count, g(1.0 / m), g(d))]
    rows = []
    for k in range(count):
        if count > 2 * shown and shown <= k < count - shown:
            continue
        rows.append([str(k), g(centres[k]), g(centres[k] + d), g(centres[k] + (-d)), g(plus[k]), g(minus[k])])
    summary = ["# S1 = %s, S2 = %s (each node sum divided by m)" % (g(S1), g(S2)), "# sum S1 + S2 = %s" % g(integral),
               "# exact 4 (atan b - atan a) = %s" % g(exact), "# difference sum - exact = %s" % g(integral - exact)]
    return lines, rows, summary, "%f" % integral


def main():
    directory = sys.argv[1]
    checked = 0
    for args in sorted(glob.glob(os.path.join(directory, "*.args"))):
        case = args[:-5]
        if open(args).read().split() != ["--trace"] or not os.path.exists(case + ".err"):
            continue
        m, a, b = (float(t) for t in open(case + ".in").read().split())
        header, rows, summary, printed = expected_lines(m, a, b)
        lines = open(case + ".err").read().split("\n")[:-1]
        got_rows = [line.split() for line in lines if not line.startswith("#")]
        problems = []
        if lines[0] != header[0]:
            problems.append("header %r, expected %r" % (lines[0], header[0]))
        if got_rows != rows:
            problems.append("panel rows differ: %r, expected %r" % (got_rows[:3], rows[:3]))
        if lines[-4:] != summary:
            problems.append("summary %r, expected %r" % (lines[-4:], summary))
        if open(case + ".out").read() != printed:
            problems.append("printed %r, expected %r" % (open(case + ".out").read(), printed))
        if problems:
            print("%s: %s" % (os.path.basename(case), "; ".join(problems)))
            return 1
        checked += 1
    print("%d quadpanel trace goldens agree with an independent evaluation" % checked)
    return 0 if checked else 1


if __name__ == "__main__":
    sys.exit(main())
