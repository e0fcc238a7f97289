// The arithmetic rules for numbers that every evaluation path shares: the operator nodes' fast paths, the
// fused statements and the Variant functions all compute through these helpers, so a rule (integer
// widening, float overflow) is written once.
#pragma once

#include <cmath>

#include "engine/variant.h"

namespace ormivex {

ScriptError floatOverflowError(); // "Floating point overflow" (EOverflow)
[[noreturn]] void throwFloatOverflow();

namespace rules {

// Whether the result of two 32-bit integers is still an Integer (else it widens to an Int64).
inline bool intFits(qint64 v)
{
    return v >= INT32_MIN && v <= INT32_MAX;
}
// Two 32-bit integers combined: an Integer while the result fits in 32 bits, else an Int64.
inline Variant intPairResult(qint64 v)
{
    if (intFits(v))
        return Variant(int(v));
    return Variant(v);
}
// The integer operators on two Integers, inline: false when the variant rules decide (a result that
// widens; div and mod by 0, an error, or by -1, where INT32_MIN widens).
inline bool intAdd(qint64 a, qint64 b, qint64& r)
{
    r = a + b;
    return intFits(r);
}
inline bool intSub(qint64 a, qint64 b, qint64& r)
{
    r = a - b;
    return intFits(r);
}
inline bool intMul(qint64 a, qint64 b, qint64& r)
{
    r = a * b;
    return intFits(r);
}
inline bool intDiv(qint64 a, qint64 b, qint64& r)
{
    if (b == 0 || b == -1)
        return false;
    r = a / b;
    return true;
}
inline bool intMod(qint64 a, qint64 b, qint64& r)
{
    if (b == 0 || b == -1)
        return false;
    r = a % b;
    return true;
}

// A float result: an infinity from finite operands is the platform's overflow error, not a value.
inline double floatResult(double r, double x, double y)
{
    if (std::isinf(r) && std::isfinite(x) && std::isfinite(y)) [[unlikely]]
        throwFloatOverflow();
    return r;
}
inline double floatAdd(double x, double y)
{
    return floatResult(x + y, x, y);
}
inline double floatSub(double x, double y)
{
    return floatResult(x - y, x, y);
}
inline double floatMul(double x, double y)
{
    return floatResult(x * y, x, y);
}
// y is not 0 (the division rules decide that case first).
inline double floatDiv(double x, double y)
{
    return floatResult(x / y, x, y);
}
// A float from a function (Exp): an infinity from a finite argument overflows.
inline double floatOf(double r, double x)
{
    return floatResult(r, x, 0);
}

// 32-bit operands, their float view (the float fast path takes pairs of Integer and Double).
inline bool floatPair(const Variant& a, const Variant& b)
{
    const VarKind ka = a.kind(), kb = b.kind();
    return (ka == VarKind::Double || ka == VarKind::Integer) && (kb == VarKind::Double || kb == VarKind::Integer);
}
inline double num(const Variant& v)
{
    return v.kind() == VarKind::Double ? v.rawDouble() : double(v.rawInt());
}

} // namespace rules
} // namespace ormivex
