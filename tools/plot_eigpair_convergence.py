#!/usr/bin/env python3
"""Draws how fast eigpair's estimate approaches a planted eigenvalue pair.

    tools/plot_eigpair_convergence.py PATH/TO/eigpair docs/eigpair-convergence.svg

Each matrix is A = S B S^-1 with the integer S below (determinant -1, so
that the all-ones start vector has a component along every eigenvector) and
B holding the planted pair 3 +- 4i (modulus 5) as the block [[3, -4], [4, 3]]
and a third, real eigenvalue lambda3 on the diagonal, so A's eigenvalues are
known exactly (the entries of A are exact in double precision). The program
runs with --trace, and the figure plots |estimate - (3 + 4i)| after each
fit against the iteration k. Power iteration removes the third eigenvector
by a factor |lambda3| / |lambda1| per step, so each error falls like that
ratio to the power k: the dashed lines show ratio^k through each run's
first point. The same program always draws the same bytes.
"""

import math
import os
import subprocess
import sys
from fractions import Fraction

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from svgplot import Plot  # noqa: E402

PAIR = complex(3.0, 4.0)
S = [[1, -1, 1], [0, 1, 1], [-1, 1, 0]]
RUNS = [  # (third eigenvalue, colour, marker)
    (Fraction(1), "#1f5fa8", "circle"),
    (Fraction(5, 2), "#c0392b", "square"),
    (Fraction(4), "#27ae60", "triangle"),
]


def inverse(m):
    """The inverse of a 3 x 3 matrix of Fractions, by its adjugate."""
    def minor(i, j):
        rows = [r for k, r in enumerate(m) if k != i]
        a, b = [[v for k, v in enumerate(r) if k != j] for r in rows]
        return a[0] * b[1] - a[1] * b[0]
    det = sum((-1) ** j * m[0][j] * minor(0, j) for j in range(3))
    return [[Fraction((-1) ** (i + j)) * minor(j, i) / det for j in range(3)] for i in range(3)]


def product(x, y):
    return [[sum(Fraction(x[i][k]) * y[k][j] for k in range(3)) for j in range(3)] for i in range(3)]


def planted(third):
    b = [[Fraction(3), Fraction(-4), 0], [Fraction(4), Fraction(3), 0], [0, 0, third]]
    a = product(product(S, b), inverse(S))
    assert all(float(v) == v for row in a for v in row), "entries must be exact doubles"
    return a


def estimates(program, a):
    typed = "3\n" + "".join(" ".join(repr(float(v)) for v in row) + "\n" for row in a)
    run = subprocess.run([program, "--trace"], input=typed, capture_output=True, text=True, check=True)
    rows = [line.split() for line in run.stderr.splitlines() if line and not line.startswith("#")]
    return [(int(row[0]), complex(float(row[4]), float(row[5]))) for row in rows]


def main():
    if len(sys.argv) != 3:
        print(__doc__)
        return 2
    program, target = sys.argv[1], sys.argv[2]
    plot = Plot("eigpair: error of the estimate after each fit, planted pair 3 ± 4i",
                "iteration k", "|estimate − (3 + 4i)|", (0.0, 20.0), (1e-16, 1e4))
    plot.y_decades(2)
    plot.x_ticks(range(0, 21, 2))
    for third, colour, shape in RUNS:
        ratio = float(third) / abs(PAIR)
        errors = [(k, abs(z - PAIR)) for k, z in estimates(program, planted(third)) if not math.isnan(z.imag)]
        plot.line(errors, colour, marker=shape, label="λ₃ = %g: |λ₃|/|λ₁| = %g" % (third, ratio))
        k0, e0 = next((k, e) for k, e in errors if e > 0)
        plot.line([(k, e0 * ratio ** (k - k0)) for k in range(k0, 21)], colour, dashed=True)
    plot.hline(5e-7, "resolution of six printed decimals")
    plot.write(target, legend_at="bottom-left")
    return 0


if __name__ == "__main__":
    sys.exit(main())
