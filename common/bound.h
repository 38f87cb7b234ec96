// bound: how far a value computed in floating point may move when the same
// formula is evaluated with its operations rounded in another order or
// grouping, or fused. The check of a student's trace (compare_trace) calls
// a departure within this bound a rounding difference, and a larger one
// another formula; each program works the bound of every value of its
// trace out beside the value when a check asks for it (trace_bounds).
//
// A Bounded holds a value and its bound E in units of the type's unit
// roundoff u (2^-53 for double, 2^-24 for float): the value may move by
// about E u. Each operation adds one rounding at the size of what it works
// on. For a sum or a difference that is the larger operand, not the
// result: after a cancellation (x^3 - 3x - 1 near a root, a dot product
// whose terms cancel) a rounding of the operands is many units of the small
// result, and it is the operands that another order rounds. The operands'
// own bounds carry through as first-order error propagation carries them:
//
//     a +- b   Ea + Eb + max(|a|, |b|)
//     a * b    |b| Ea + |a| Eb + |a b|
//     a / b    Ea / |b| + |a| Eb / b^2 + |a / b|
//     sqrt a   Ea / (2 sqrt a) + sqrt a
//
// A plain double in an expression is exact (an entry of the matrix, a
// constant). Bounds are worked out in double whatever the program's type:
// they size a tolerance and need no more than their first digits.
#ifndef NUMEX_BOUND_H
#define NUMEX_BOUND_H

#include <cmath>

namespace numex {

struct Bounded {
    double value = 0.0;
    double error = 0.0; // in units of the type's unit roundoff

    Bounded() = default;
    // A value known exactly: an input as read, a constant, a matrix entry.
    Bounded(double exact) : value(exact) {} // NOLINT(google-explicit-constructor): mixes as a double does
    Bounded(double v, double e) : value(v), error(e) {}
};

inline Bounded operator+(Bounded a, Bounded b)
{
    return {a.value + b.value, a.error + b.error + std::fmax(std::fabs(a.value), std::fabs(b.value))};
}

inline Bounded operator-(Bounded a, Bounded b)
{
    return {a.value - b.value, a.error + b.error + std::fmax(std::fabs(a.value), std::fabs(b.value))};
}

inline Bounded operator-(Bounded a)
{
    return {-a.value, a.error};
}

inline Bounded operator*(Bounded a, Bounded b)
{
    double product = a.value * b.value;
    return {product, std::fabs(b.value) * a.error + std::fabs(a.value) * b.error + std::fabs(product)};
}

inline Bounded operator/(Bounded a, Bounded b)
{
    double quotient = a.value / b.value;
    double size = std::fabs(b.value);
    return {quotient, a.error / size + std::fabs(a.value) * b.error / (size * size) + std::fabs(quotient)};
}

inline Bounded sqrt(Bounded a)
{
    double root = std::sqrt(a.value);
    return {root, a.error / (2.0 * root) + root};
}

// The magnitude: the same bound, as no rounding is involved.
inline Bounded fabs(Bounded a)
{
    return {std::fabs(a.value), a.error};
}

} // namespace numex

#endif
