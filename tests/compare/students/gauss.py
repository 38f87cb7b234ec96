#!/usr/bin/env python3
"""A student's composite two-point Gauss-Legendre sum of 4/(t^2 + 1),
written in pure Python as students write it: every operation in the
reference's order, the trace printed with repr, every panel a row, and the
sums in '#' lines as quadpanel's trace names them. Options choose a slip:

    gauss.py [--trace] [--digits N] [--reversed]

--digits N prints the trace with %.Ng; --reversed adds each side's values
from the last panel to the first."""
import sys

args = sys.argv[1:]
trace = "--trace" in args
digits = int(args[args.index("--digits") + 1]) if "--digits" in args else None


def show(value):
    return repr(value) if digits is None else "%.*g" % (digits, value)


m, a, b = [float(t) for t in sys.stdin.read().split()[:3]]
count = int(m)
d = 1.0 / (1.7320508075688772 * m)
plus = []
minus = []
if trace:
    print("# panel centre node+ node- f+ f-", file=sys.stderr)
for k in range(count):
    c = (a + ((b - a) * k) / m) + 1.0 / m
    t1 = c + d
    t2 = c + (-d)
    plus.append(4.0 / (t1 * t1 + 1.0))
    minus.append(4.0 / (t2 * t2 + 1.0))
    if trace:
        print(k, show(c), show(t1), show(t2), show(plus[-1]), show(minus[-1]), file=sys.stderr)
order = range(count - 1, -1, -1) if "--reversed" in args else range(count)
s1 = 0.0
s2 = 0.0
for k in order:
    s1 = s1 + plus[k]
    s2 = s2 + minus[k]
S1 = s1 / m
S2 = s2 / m
if trace:
    print("# S1 = %s, S2 = %s" % (show(S1), show(S2)), file=sys.stderr)
    print("# sum S1 + S2 = %s" % show(S1 + S2), file=sys.stderr)
print("%f" % (S1 + S2), end="")
