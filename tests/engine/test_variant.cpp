// The script value's arithmetic, comparison and conversion rules. Expected values were worked out with
// the reference runtime's Variants unit (Double, decimal separator ".").
#include <gtest/gtest.h>

#include "engine/variant.h"
#include "platform/format_settings.h"
#include "value_rule_cases.h"

using namespace ormivex;

namespace {

class VariantTest : public ::testing::Test {
protected:
    // Resets the format settings before each test, so the decimal separator and number formats
    // that the expected strings rely on stay the same.
    void SetUp() override { setFormatSettings(defaultFormatSettings()); }
};

} // namespace

TEST_F(VariantTest, IsSixteenBytes)
{
    // Fixes the value's size at 16 bytes, so anything that grows Variant fails here.
    EXPECT_EQ(sizeof(Variant), 16u);
}

TEST_F(VariantTest, BinaryOperatorsFollowTheReferenceRules)
{
    // Each case's left and right values are built by val, and describe turns the result, or the
    // raised error, into text. As the unary cases below show, that text is a type name with the
    // value in brackets, or "!" followed by the error message.
    for (const BinCase& c : kBinCases) {
        const Variant a = val(c.left), b = val(c.right);
        const QString op = c.op;
        const QString got = describe([&]() -> Variant {
            if (op == "+")
                return varAdd(a, b);
            if (op == "-")
                return varSub(a, b);
            if (op == "*")
                return varMul(a, b);
            if (op == "/")
                return varDiv(a, b);
            if (op == "div")
                return varIntDiv(a, b);
            if (op == "mod")
                return varMod(a, b);
            if (op == "and")
                return varAnd(a, b);
            if (op == "or")
                return varOr(a, b);
            if (op == "xor")
                return varXor(a, b);
            if (op == "shl")
                return varShl(a, b);
            if (op == "=")
                return Variant(varEquals(a, b));
            if (op == "<")
                return Variant(varLess(a, b));
            if (op == ">")
                return Variant(varGreater(a, b));
            // An unknown operator yields an empty value, which will not match any expected text.
            return Variant();
        });
        EXPECT_EQ(got.toStdString(), std::string(c.expected)) << c.left << " " << c.op << " " << c.right;
    }
}

// Traced cases: 2.5 converts to 2 and 3.5 to 4, so halves round to the even neighbour. "$1F" and
// "0x1F" are read as hexadecimal for integers but refused as doubles, and surrounding spaces are
// refused. 5000000000 keeps its low 32 bits as an integer (5000000000 - 4294967296 = 705032704),
// and 3000000000.0 wraps to -1294967296. True converts to -1.
TEST_F(VariantTest, ConversionsFollowTheReferenceRules)
{
    struct Case {
        Variant value;
        const char* asInt;
        const char* asDouble;
        const char* asString;
        const char* asBool;
    };
    // Returns the converted text, or "!" followed by the message when the conversion raises
    // ScriptError.
    auto run = [](const std::function<QString()>& f) {
        try {
            return f();
        } catch (const ScriptError& e) {
            return "!" + e.message();
        }
    };
    const Case cases[] = {
        {Variant(7), "7", "7", "7", "T"},
        {Variant(2.5), "2", "2.5", "2.5", "T"},
        {Variant(3.5), "4", "3.5", "3.5", "T"},
        {Variant(QStringLiteral("3")), "3", "3", "3", "T"},
        {Variant(QStringLiteral("ab")), "!Invalid variant type cast", "!Invalid variant type cast", "ab",
         "!Invalid variant type cast"},
        {Variant(QStringLiteral("2.5")), "!Invalid variant type cast", "2.5", "2.5", "T"},
        {Variant(QStringLiteral("$1F")), "31", "!Invalid variant type cast", "$1F", "!Invalid variant type cast"},
        {Variant(QStringLiteral("0x1F")), "31", "!Invalid variant type cast", "0x1F", "!Invalid variant type cast"},
        {Variant(QStringLiteral(" 12 ")), "!Invalid variant type cast", "!Invalid variant type cast", " 12 ",
         "!Invalid variant type cast"},
        {Variant(QStringLiteral("1e3")), "!Invalid variant type cast", "1000", "1e3", "T"},
        {Variant(QStringLiteral("tRUE")), "!Invalid variant type cast", "!Invalid variant type cast", "tRUE", "T"},
        {Variant(true), "-1", "-1", "True", "T"},
        {Variant::null(), "!Could not convert variant of type (Null) into type (Int64)",
         "!Could not convert variant of type (Null) into type (Double)",
         "!Could not convert variant of type (Null) into type (OleStr)",
         "!Could not convert variant of type (Null) into type (Boolean)"},
        {Variant(), "0", "0", "", "F"},
        {Variant(qint64(5000000000)), "705032704", "5000000000", "5000000000", "T"},
        {Variant(3000000000.0), "-1294967296", "3000000000", "3000000000", "T"},
        {Variant(1e20), nullptr, "1E20", "1E20", "T"},
        {Variant(1.5e-7), "0", "1.5E-7", "1.5E-7", "T"},
    };
    for (const Case& c : cases) {
        // The failure tag is the type name and the first ten characters of the value's text.
        const QString tag = c.value.typeName() + " " + c.value.toText().left(10);
        // A null asInt skips the integer check, which 1e20 uses.
        if (c.asInt) {
            EXPECT_EQ(run([&] { return QString::number(c.value.toInt()); }).toStdString(), c.asInt)
                << tag.toStdString();
        }
        // The double is turned back into a value and written as text, so this also checks double
        // formatting such as "1E20" and "1.5E-7".
        EXPECT_EQ(run([&] { return Variant(c.value.toDouble()).toString(); }).toStdString(), c.asDouble)
            << tag.toStdString();
        EXPECT_EQ(run([&] { return c.value.toString(); }).toStdString(), c.asString) << tag.toStdString();
        EXPECT_EQ(run([&] { return QString(c.value.toBool() ? "T" : "F"); }).toStdString(), c.asBool)
            << tag.toStdString();
    }
}

TEST_F(VariantTest, UnaryOperators)
{
    // Negating the string "3" gives a Double. "not" of 2.5 rounds it to 2 first and then takes the
    // bitwise complement, -3, and "not" of "3" gives -4. Null stays Null for both operators.
    struct Case {
        Variant value;
        const char* neg;
        const char* notv;
    };
    const Case cases[] = {
        {Variant(7), "Integer [-7]", "Integer [-8]"},
        {Variant(2.5), "Double [-2.5]", "Integer [-3]"},
        {Variant(QStringLiteral("3")), "Double [-3]", "Integer [-4]"},
        {Variant(QStringLiteral("ab")), "!Invalid variant type cast", "!Invalid variant operation not String"},
        {Variant(true), "Integer [-1]", "Boolean [False]"},
        {Variant::null(), "Null []", "Null []"},
        {Variant(qint64(5000000000)), "Int64 [-5000000000]", "Int64 [-5000000001]"},
        {Variant(QStringLiteral("2.5")), "Double [-2.5]", "Boolean [False]"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(describe([&] { return varNeg(c.value); }).toStdString(), c.neg);
        EXPECT_EQ(describe([&] { return varNot(c.value); }).toStdString(), c.notv);
    }
}

TEST_F(VariantTest, StringsAreSharedAndAppendedInPlace)
{
    // b starts as a copy of a, so appending to b must not change a, while a second append keeps
    // extending b.
    Variant a(QStringLiteral("abc"));
    Variant b = a;
    b.appendString(QStringLiteral("d"));
    EXPECT_EQ(a.toString(), "abc");
    EXPECT_EQ(b.toString(), "abcd");
    b.appendString(QStringLiteral("e"));
    EXPECT_EQ(b.toString(), "abcde");
}

TEST_F(VariantTest, ArraysAreCopiedOnWriteAndCheckBounds)
{
    // The first dimension runs from 1 to 3 and the second from 0 to 1, so arrayLength reports 3,
    // the size of the first dimension, and {2, 1} lies inside both.
    Variant a = Variant::createArray({{1, 3}, {0, 1}});
    const int idx[] = {2, 1};
    a.elementForWrite(idx) = Variant(5);
    // b shares a's elements until b writes, so the write of 6 leaves a holding 5.
    Variant b = a;
    b.elementForWrite(idx) = Variant(6);
    EXPECT_EQ(a.element(idx).toInt(), 5);
    EXPECT_EQ(b.element(idx).toInt(), 6);
    EXPECT_EQ(a.arrayLength(), 3);
    // setElement: copy on write for inline values and texts alike.
    const int other[] = {1, 0};
    // c and then d each change a copy, so a, c and d end with three different pairs of elements.
    Variant c = a;
    c.setElement(idx, Variant(7));
    c.setElement(other, Variant(QStringLiteral("x")));
    Variant d = c;
    d.setElement(other, Variant(true));
    d.setElement(idx, Variant(QStringLiteral("y")));
    EXPECT_EQ(a.element(idx).toInt(), 5);
    // An element never written reads as empty.
    EXPECT_TRUE(a.element(other).isEmpty());
    EXPECT_EQ(c.element(idx).toInt(), 7);
    EXPECT_EQ(c.element(other).toString(), "x");
    EXPECT_TRUE(d.element(other).same(Variant(true)));
    EXPECT_EQ(d.element(idx).toString(), "y");
    // Index 4 is past the first dimension's upper bound of 3, so reading it raises a bounds error.
    const int bad[] = {4, 0};
    try {
        a.element(bad);
        ADD_FAILURE() << "no error";
    } catch (const ScriptError& e) {
        EXPECT_EQ(e.message(), "Variant array bounds error");
    }
}

TEST_F(VariantTest, FreedObjectRaisesScriptError)
{
    // v and w share the object, so deleting it makes both read as nil. toObject raises for a freed
    // object but returns nullptr for a value that held nullptr from the start, which keeps a freed
    // object apart from one never set.
    auto* o = new TObject;
    Variant v(o);
    Variant w = v;
    EXPECT_EQ(v.toObject(), o);
    delete o;
    EXPECT_EQ(w.objectOrNull(), nullptr);
    EXPECT_THROW(v.toObject(), ScriptError);
    EXPECT_EQ(Variant(static_cast<TObject*>(nullptr)).toObject(), nullptr);
}
