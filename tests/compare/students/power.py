#!/usr/bin/env python3
"""A student's power iteration for a dominant complex pair, written in pure
Python as students write it: each value is a Python float (a double), every
operation in the reference's order, the trace printed with repr (the
shortest digits that read back as the same double). Options choose a slip:

    power.py [--trace] [--digits N] [--commas]

--digits N prints the trace with %.Ng (numpy prints 8 digits by default);
--commas prints its values separated by commas."""
import math
import sys

args = sys.argv[1:]
trace = "--trace" in args
digits = int(args[args.index("--digits") + 1]) if "--digits" in args else None
separator = ", " if "--commas" in args else " "


def show(value):
    return repr(value) if digits is None else "%.*g" % (digits, value)


def times(A, z):
    y = []
    for row in A:
        s = 0.0
        for j in range(len(z)):
            s = s + z[j] * row[j]
        y.append(s)
    return y


def scale_of(z):
    m = 0.0
    for v in z:
        if abs(v) > m:
            m = abs(v)
    return m


def dot(z, w):
    s = 0.0
    for i in range(len(z)):
        s = s + w[i] * z[i]
    return s


def fit(z, m):
    delta = dot(z[1], z[1]) * dot(z[0], z[0]) - dot(z[1], z[0]) * dot(z[1], z[0])
    n1 = dot(z[1], z[2]) * dot(z[0], z[0]) - dot(z[0], z[2]) * dot(z[0], z[1])
    n2 = dot(z[1], z[1]) * dot(z[0], z[2]) - dot(z[1], z[2]) * dot(z[0], z[1])
    return (n1 * (-m[2])) / delta, (n2 * ((-m[2]) * m[1])) / delta


def row(k, scale, p, q, printed):
    values = [scale, p, q, (-p) / 2.0, math.sqrt(4.0 * q - p * p) / 2.0]
    print(separator.join([str(k)] + [show(v) for v in values] + [str(printed)]), file=sys.stderr)


tokens = sys.stdin.read().split()
print("please input matrix size n:")
n = int(tokens[0])
A = []
for i in range(n):
    print("Please input the %d row" % (i + 1))
    A.append([float(t) for t in tokens[1 + i * n:1 + (i + 1) * n]])
z = [[1.0] * n, None, None]
m = [0.0, 0.0, 0.0]
for k in (1, 2):
    y = times(A, z[k - 1])
    m[k] = scale_of(y)
    z[k] = [v / m[k] for v in y]
p, q = fit(z, m)
if trace:
    print("# it scale p q Re Im printed", file=sys.stderr)
    row(0, m[2], p, q, 0)
for it in range(20):
    y = times(A, z[2])
    scale = scale_of(y)
    z = [z[1], z[2], [v / scale for v in y]]
    m = [m[1], m[2], scale]
    p_before, q_before = p, q
    p, q = fit(z, m)
    if trace:
        row(it + 1, m[2], p, q, 1 if it == 18 else 0)
re = (-p_before) / 2.0
im = math.sqrt(4.0 * q_before - p_before * p_before) / 2.0
print("Eigenvalue: %f + i%f" % (re, im))
print("The eigenvalue is:")
for k in range(n):
    print("%f + i*%f " % (z[0][k], (z[0][k] * re - z[1][k] * m[1]) / im))
