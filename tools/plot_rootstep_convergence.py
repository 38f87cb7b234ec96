#!/usr/bin/env python3
"""Draws how fast rootstep's secant iterates approach a root, as an SVG figure.

    tools/plot_rootstep_convergence.py PATH/TO/rootstep docs/rootstep-convergence.svg

Runs the built program with --trace from several starting pairs (near the
largest root, far from it, and pairs that reach the middle and the smallest
root), and plots |x_k - r| against the step k on a logarithmic scale, r being
the closed-form root 2 cos(pi/9), 2 cos(5 pi/9) or 2 cos(7 pi/9) that the run
reaches. The dashed curve is the secant method's order (1 + sqrt 5)/2:
e_{k+1} = C e_k^1.618 with C = |f''(r) / 2f'(r)|^0.618 at the largest root,
started from the near run's first error. The grey line is half the spacing
of single-precision numbers at the largest root, the floor of a float iterate there.
The same program always draws the same bytes.
"""

import math
import os
import subprocess
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from svgplot import Plot  # noqa: E402

PHI = (1.0 + math.sqrt(5.0)) / 2.0
ROOTS = [2.0 * math.cos(math.pi / 9.0), 2.0 * math.cos(5.0 * math.pi / 9.0), 2.0 * math.cos(7.0 * math.pi / 9.0)]
RUNS = [
    ("x0 = 1.5, x1 = 2 (near 1.879385)", "1.5 2 1e-7", "#1f5fa8", "circle"),
    ("x0 = 100, x1 = 200 (far)", "100 200 1e-7", "#c0392b", "square"),
    ("x0 = 0, x1 = 1 (to −0.347296)", "0 1 1e-7", "#27ae60", "triangle"),
    ("x0 = −1, x1 = −2 (to −1.532089)", "-1 -2 1e-7", "#8e44ad", "circle"),
]


def iterates(program, typed):
    """x_0 and then the iterate after every step, as the trace shows them."""
    run = subprocess.run([program, "--trace"], input=typed + "\n", capture_output=True, text=True, check=True)
    rows = [line.split() for line in run.stderr.splitlines() if line and not line.startswith("#")]
    return [float(typed.split()[0])] + [float(row[4]) for row in rows]


def main():
    if len(sys.argv) != 3:
        print(__doc__)
        return 2
    program, target = sys.argv[1], sys.argv[2]
    plot = Plot("rootstep: error of each secant iterate against the closed-form root",
                "step k", "|xₖ − root|", (0.0, 20.0), (1e-9, 1e5))
    plot.y_decades()
    plot.x_ticks(range(0, 21, 2))
    plot.hline(2.0 ** -24, "half the float spacing at 1.88")
    near = None
    for label, typed, colour, shape in RUNS:
        xs = iterates(program, typed)
        root = min(ROOTS, key=lambda r: abs(xs[-1] - r))
        errors = [(k, abs(x - root)) for k, x in enumerate(xs)]
        plot.line(errors, colour, marker=shape, label=label)
        near = near or errors
    # Order (1 + sqrt 5)/2 at the largest root, from the near run's step 1.
    r = ROOTS[0]
    c = abs(6.0 * r / (2.0 * (3.0 * r * r - 3.0))) ** (PHI - 1.0)
    k, e = near[1]
    reference = [(k, e)]
    while e > 1e-9 and k < 20:
        k, e = k + 1, c * e ** PHI
        reference.append((k, e))
    plot.line(reference, "black", dashed=True, label="order (1 + √5)/2 = 1.618")
    plot.write(target, legend_at="top-right")
    return 0


if __name__ == "__main__":
    sys.exit(main())
