#!/usr/bin/env python3
"""Draws the error of quadpanel against the panel count m as an SVG figure.

    tools/plot_quadpanel_error.py PATH/TO/quadpanel docs/quadpanel-error.svg

For m = 1 ... 16 it runs the built program on [-1, 1] and on [0, 2] (both of
width 2, where the printed number is the composite two-point Gauss-Legendre
estimate) and plots |printed - exact| on log-log axes, with the exact
integrals 2 pi and 4 atan 2. The solid line is the fourth-order error bound
2 (2/m)^4 max|f''''| / 4320 = (32/45) m^-4 of the rule, slope -4; the dashed
line is the resolution of the six printed decimals, below which the measured
error is only the rounding of the output. The file depends on nothing but the
program's output, so the same program always draws the same bytes.
"""

import math
import os
import subprocess
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from svgplot import Plot  # noqa: E402

COUNTS = range(1, 17)
SERIES = [
    ("[−1, 1]", -1.0, 1.0, "#1f5fa8", "circle"),
    ("[0, 2]", 0.0, 2.0, "#c0392b", "square"),
]


def printed(program, m, a, b):
    out = subprocess.run([program], input="%d %r %r\n" % (m, a, b), capture_output=True, text=True, check=True)
    return float(out.stdout)


def main():
    if len(sys.argv) != 3:
        print(__doc__)
        return 2
    program, target = sys.argv[1], sys.argv[2]
    plot = Plot("quadpanel: error of the printed value against the panel count m (b − a = 2)",
                "panel count m", "|printed − exact integral|", (1.0, 16.0), (1e-8, 1.0), x_log=True)
    plot.y_decades()
    plot.x_ticks([1, 2, 4, 8, 16])
    plot.line([(m, 32.0 / 45.0 * m ** -4.0) for m in (1.0, 16.0)], "black", width=1.5)
    plot.text(2.6, 32.0 / 45.0 * 2.6 ** -4.0 * 1.6, "bound (32/45) m⁻⁴: slope −4")
    plot.hline(5e-7, "resolution of six printed decimals")
    for label, a, b, colour, shape in SERIES:
        exact = 4.0 * (math.atan(b) - math.atan(a))
        plot.line([(m, abs(printed(program, m, a, b) - exact)) for m in COUNTS], colour, marker=shape, label=label)
    plot.write(target)
    return 0


if __name__ == "__main__":
    sys.exit(main())
