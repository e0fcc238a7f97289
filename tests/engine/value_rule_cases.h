// The binary operator rules as one table of cases: the Variant functions (test_variant.cpp) and the
// compiled operators and fused assignments (test_script.cpp) must give the same results. Expected values
// were worked out with the reference runtime's Variants unit (Double, decimal separator "."), except the
// old platform's rule for Empty operands (0, or '' beside a string under +).
#pragma once

#include <QString>
#include <functional>
#include <gtest/gtest.h>

#include "engine/variant.h"

namespace ormivex {

inline Variant val(const QString& name)
{
    if (name == "I7")
        return Variant(7);
    if (name == "I0")
        return Variant(0);
    if (name == "D2.5")
        return Variant(2.5);
    if (name == "S3")
        return Variant(QStringLiteral("3"));
    if (name == "Sab")
        return Variant(QStringLiteral("ab"));
    if (name == "S2.5")
        return Variant(QStringLiteral("2.5"));
    if (name == "True")
        return Variant(true);
    if (name == "Null")
        return Variant::null();
    if (name == "Empty")
        return Variant();
    if (name == "L5e9")
        return Variant(qint64(5000000000));
    if (name == "MaxInt")
        return Variant(2147483647);
    if (name == "I2")
        return Variant(2);
    // An unknown name fails the test but still returns Empty, so the remaining cases run.
    ADD_FAILURE() << name.toStdString();
    return Variant();
}

// "Kind [text]" as the reference program printed it, or "!Message".
inline QString describe(const std::function<Variant()>& f)
{
    // Gives the result's type name and text, as "Integer [14]", or a ScriptError's message after
    // '!', so values and errors compare as strings in one column; other exceptions pass through.
    try {
        Variant r = f();
        return r.typeName() + " [" + r.toText() + "]";
    } catch (const ScriptError& e) {
        return "!" + e.message();
    }
}

// One row: the left and right operand names for val, the operator spelling, and the describe text
// the operation must give.
struct BinCase {
    const char* left;
    const char* op;
    const char* right;
    const char* expected;
};

// Worked rules: integer operators take D2.5 as 2, giving 7 div 2 = 3, 7 mod 2 = 1, 7 and 2 = 2, 7
// xor 2 = 5, 7 shl 2 = 28. True counts as -1, so True + I7 is 6 and MaxInt + True is 2147483646.
// MaxInt * 2 overflows Integer and becomes Int64. Null makes arithmetic Null, is passed over by or
// and is less than I7. S2.5 adds as a number beside an integer, yet fails under div.
inline const BinCase kBinCases[] = {
    {"I7", "+", "I7", "Integer [14]"},
    {"I7", "/", "I7", "Double [1]"},
    {"I7", "+", "D2.5", "Double [9.5]"},
    {"I7", "div", "D2.5", "Integer [3]"},
    {"I7", "mod", "D2.5", "Integer [1]"},
    {"I7", "and", "D2.5", "Integer [2]"},
    {"I7", "xor", "D2.5", "Integer [5]"},
    {"I7", "shl", "D2.5", "Integer [28]"},
    {"I7", "+", "S3", "Double [10]"},
    {"I7", "/", "S3", "Double [2.33333333333333]"},
    {"I7", "div", "S3", "Integer [2]"},
    {"I7", "+", "Sab", "!Invalid variant type cast"},
    {"I7", "=", "Sab", "!Invalid variant type cast"},
    {"I7", "div", "S2.5", "!Invalid variant type cast"},
    {"I7", "+", "S2.5", "Double [9.5]"},
    {"I7", "+", "Null", "Null []"},
    {"I7", "or", "Null", "Integer [7]"},
    {"I7", "=", "Null", "Boolean [False]"},
    {"I7", ">", "Null", "Boolean [True]"},
    {"I7", "+", "Empty", "Integer [7]"},
    {"Empty", "-", "I7", "Integer [-7]"},
    {"Empty", "*", "D2.5", "Double [0]"},
    {"Empty", "+", "Sab", "String [ab]"},
    {"Sab", "+", "Empty", "String [ab]"},
    {"Empty", "+", "Empty", "Integer [0]"},
    {"Empty", "+", "Null", "Null []"},
    {"Empty", "or", "I7", "Integer [7]"},
    {"I7", "/", "Empty", "!Floating point division by zero"},
    {"I7", "div", "Empty", "!Division by zero"},
    {"I7", ">", "Empty", "Boolean [True]"},
    {"I7", "+", "L5e9", "Int64 [5000000007]"},
    {"I7", "*", "L5e9", "Int64 [35000000000]"},
    {"I7", "/", "L5e9", "Double [1.4E-9]"},
    {"I7", "=", "True", "Boolean [True]"},
    {"I7", "and", "True", "Boolean [True]"},
    {"I0", "<", "True", "Boolean [True]"},
    {"I7", "/", "True", "!Invalid variant operation Integer / Boolean"},
    {"S3", "+", "S3", "String [33]"},
    {"S3", "-", "S3", "Double [0]"},
    {"S3", "+", "Sab", "String [3ab]"},
    {"S3", "<", "Sab", "Boolean [True]"},
    {"S3", "-", "Sab", "!Invalid variant type cast"},
    {"S3", "and", "S3", "Integer [3]"},
    {"S3", "+", "S2.5", "String [32.5]"},
    {"S3", ">", "S2.5", "Boolean [True]"},
    {"True", "+", "I7", "Integer [6]"},
    {"True", "or", "I7", "Integer [-1]"},
    {"True", "and", "S3", "Boolean [True]"},
    {"True", ">", "S3", "Boolean [True]"},
    {"True", "<", "Sab", "Boolean [True]"},
    {"True", "xor", "True", "Boolean [False]"},
    {"D2.5", "div", "D2.5", "Integer [1]"},
    {"D2.5", "/", "S3", "Double [0.833333333333333]"},
    {"D2.5", "=", "S2.5", "Boolean [True]"},
    {"Null", "=", "Null", "Boolean [True]"},
    {"Null", "<", "I7", "Boolean [True]"},
    {"Null", "or", "S3", "String [3]"},
    {"Empty", "=", "Empty", "Boolean [True]"},
    {"Empty", "<", "Null", "Boolean [True]"},
    {"MaxInt", "+", "True", "Integer [2147483646]"},
    {"MaxInt", "*", "I2", "Int64 [4294967294]"},
    {"I7", "div", "I0", "!Division by zero"},
    {"I7", "mod", "I0", "!Division by zero"},
    {"I7", "/", "I0", "!Floating point division by zero"},
    {"I0", "/", "I0", "!Invalid floating point operation"},
    {"L5e9", "-", "L5e9", "Int64 [0]"},
    {"L5e9", ">", "I7", "Boolean [True]"},
    {"I7", "<", "L5e9", "Boolean [True]"},
    {"L5e9", "=", "L5e9", "Boolean [True]"},
    {"L5e9", "<", "D2.5", "Boolean [False]"},
};

} // namespace ormivex
