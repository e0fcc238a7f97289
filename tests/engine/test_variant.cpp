// The script value's arithmetic, comparison and conversion rules. Expected values were worked out with
// the reference runtime's Variants unit (Double, decimal separator ".").
#include <gtest/gtest.h>

#include "engine/variant.h"
#include "platform/format_settings.h"

using namespace ormivex;

namespace {

Variant val(const QString& name) {
    if (name == "I7") return Variant(7);
    if (name == "I0") return Variant(0);
    if (name == "D2.5") return Variant(2.5);
    if (name == "S3") return Variant(QStringLiteral("3"));
    if (name == "Sab") return Variant(QStringLiteral("ab"));
    if (name == "S2.5") return Variant(QStringLiteral("2.5"));
    if (name == "True") return Variant(true);
    if (name == "Null") return Variant::null();
    if (name == "Empty") return Variant();
    if (name == "L5e9") return Variant(qint64(5000000000));
    if (name == "MaxInt") return Variant(2147483647);
    if (name == "I2") return Variant(2);
    ADD_FAILURE() << name.toStdString();
    return Variant();
}

// "Kind [text]" as the reference program printed it, or "!Message".
QString describe(const std::function<Variant()>& f) {
    try {
        Variant r = f();
        return r.typeName() + " [" + r.toText() + "]";
    } catch (const ScriptError& e) {
        return "!" + e.message();
    }
}

struct BinCase {
    const char* left;
    const char* op;
    const char* right;
    const char* expected;
};

class VariantTest : public ::testing::Test {
protected:
    void SetUp() override { setFormatSettings(defaultFormatSettings()); }
};

} // namespace

TEST_F(VariantTest, IsSixteenBytes) {
    EXPECT_EQ(sizeof(Variant), 16u);
}

TEST_F(VariantTest, BinaryOperatorsFollowTheReferenceRules) {
    const BinCase cases[] = {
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
        {"I7", "+", "Empty", "Empty []"},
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
    };
    for (const BinCase& c : cases) {
        const Variant a = val(c.left), b = val(c.right);
        const QString op = c.op;
        const QString got = describe([&]() -> Variant {
            if (op == "+") return varAdd(a, b);
            if (op == "-") return varSub(a, b);
            if (op == "*") return varMul(a, b);
            if (op == "/") return varDiv(a, b);
            if (op == "div") return varIntDiv(a, b);
            if (op == "mod") return varMod(a, b);
            if (op == "and") return varAnd(a, b);
            if (op == "or") return varOr(a, b);
            if (op == "xor") return varXor(a, b);
            if (op == "shl") return varShl(a, b);
            if (op == "=") return Variant(varEquals(a, b));
            if (op == "<") return Variant(varLess(a, b));
            if (op == ">") return Variant(varGreater(a, b));
            return Variant();
        });
        EXPECT_EQ(got.toStdString(), std::string(c.expected)) << c.left << " " << c.op << " " << c.right;
    }
}

TEST_F(VariantTest, ConversionsFollowTheReferenceRules) {
    struct Case {
        Variant value;
        const char* asInt;
        const char* asDouble;
        const char* asString;
        const char* asBool;
    };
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
        const QString tag = c.value.typeName() + " " + c.value.toText().left(10);
        if (c.asInt)
            EXPECT_EQ(run([&] { return QString::number(c.value.toInt()); }).toStdString(), c.asInt) << tag.toStdString();
        EXPECT_EQ(run([&] { return Variant(c.value.toDouble()).toString(); }).toStdString(), c.asDouble)
            << tag.toStdString();
        EXPECT_EQ(run([&] { return c.value.toString(); }).toStdString(), c.asString) << tag.toStdString();
        EXPECT_EQ(run([&] { return QString(c.value.toBool() ? "T" : "F"); }).toStdString(), c.asBool) << tag.toStdString();
    }
}

TEST_F(VariantTest, UnaryOperators) {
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

TEST_F(VariantTest, StringsAreSharedAndAppendedInPlace) {
    Variant a(QStringLiteral("abc"));
    Variant b = a;
    b.appendString(QStringLiteral("d"));
    EXPECT_EQ(a.toString(), "abc");
    EXPECT_EQ(b.toString(), "abcd");
    b.appendString(QStringLiteral("e"));
    EXPECT_EQ(b.toString(), "abcde");
}

TEST_F(VariantTest, ArraysAreCopiedOnWriteAndCheckBounds) {
    Variant a = Variant::createArray({{1, 3}, {0, 1}});
    const int idx[] = {2, 1};
    a.elementForWrite(idx) = Variant(5);
    Variant b = a;
    b.elementForWrite(idx) = Variant(6);
    EXPECT_EQ(a.element(idx).toInt(), 5);
    EXPECT_EQ(b.element(idx).toInt(), 6);
    EXPECT_EQ(a.arrayLength(), 3);
    // setElement: copy on write for inline values and texts alike.
    const int other[] = {1, 0};
    Variant c = a;
    c.setElement(idx, Variant(7));
    c.setElement(other, Variant(QStringLiteral("x")));
    Variant d = c;
    d.setElement(other, Variant(true));
    d.setElement(idx, Variant(QStringLiteral("y")));
    EXPECT_EQ(a.element(idx).toInt(), 5);
    EXPECT_TRUE(a.element(other).isEmpty());
    EXPECT_EQ(c.element(idx).toInt(), 7);
    EXPECT_EQ(c.element(other).toString(), "x");
    EXPECT_TRUE(d.element(other).same(Variant(true)));
    EXPECT_EQ(d.element(idx).toString(), "y");
    const int bad[] = {4, 0};
    try {
        a.element(bad);
        ADD_FAILURE() << "no error";
    } catch (const ScriptError& e) {
        EXPECT_EQ(e.message(), "Variant array bounds error");
    }
}

TEST_F(VariantTest, FreedObjectRaisesScriptError) {
    auto* o = new TObject;
    Variant v(o);
    Variant w = v;
    EXPECT_EQ(v.toObject(), o);
    delete o;
    EXPECT_EQ(w.objectOrNull(), nullptr);
    EXPECT_THROW(v.toObject(), ScriptError);
    EXPECT_EQ(Variant(static_cast<TObject*>(nullptr)).toObject(), nullptr);
}
