// Expression trees: the priority algorithm, the type pass and the executable operator nodes. Operator
// nodes try the integer, float and string cases inline before falling back to the variant rules.
#include "engine/expressions.h"
#include "engine/designators.h"
#include "engine/syntax_tree.h"
#include "engine/value_rules.h"

#include <algorithm>
#include <cmath>

namespace ormivex {

// ---- set constructors --------------------------------------------------------------------------------

bool fsSetContains(std::vector<TfsSetItem>& items, const Variant& value)
{
    for (TfsSetItem& item : items) {
        const Variant lo = item.lo->Eval();
        if (item.hi) {
            const Variant hi = item.hi->Eval();
            if (value.kind() == VarKind::Integer && lo.kind() == VarKind::Integer && hi.kind() == VarKind::Integer) {
                if (value.rawInt() >= lo.rawInt() && value.rawInt() <= hi.rawInt())
                    return true;
            } else if (varGreaterEq(value, lo) && varLessEq(value, hi)) {
                return true;
            }
        } else if (varEquals(value, lo)) {
            return true;
        }
    }
    return false;
}

Variant fsSetValue(std::vector<TfsSetItem>& items)
{
    std::vector<Variant> values;
    for (TfsSetItem& item : items) {
        values.push_back(item.lo->Eval());
        if (item.hi) {
            values.push_back(Variant::null());
            values.push_back(item.hi->Eval());
        }
    }
    return Variant::fromList(std::move(values));
}

namespace {

class SetNode : public TfsExprNode {
public:
    Variant Eval() override { return fsSetValue(items); }
    std::vector<TfsSetItem> items;
};

// ---- operator nodes ----------------------------------------------------------------------------------

using rules::floatPair;
using rules::intPairResult;
using rules::num;

class BinNode : public TfsExprNode {
public:
    TfsExprPtr l, r;
    // Operands read in place: the right one when it is a constant or a plain variable, the left one
    // too when the right one is (evaluating the right side then cannot change the left value).
    const Variant* lref = nullptr;
    const Variant* rref = nullptr;
    // Declared operand types that make the typed entry points the way to evaluate (integer: either
    // operand an Integer; float: both numbers, one of them a float).
    bool intTyped = false;
    bool floatTyped = false;
    // Operands that are numbers or Variants, at least one a Variant: the numeric entry points (EvalNum)
    // are the way to evaluate, whatever kind of number the Variant holds (unless intTyped takes it).
    bool numTyped = false;
    void prepare()
    {
        rref = r ? r->DirectValue() : nullptr;
        lref = rref && l ? l->DirectValue() : nullptr;
        if (l && r) {
            const TfsVarType a = l->Typ, b = r->Typ;
            const bool numA = a == fvtInt || a == fvtFloat, numB = b == fvtInt || b == fvtFloat;
            floatTyped = numA && numB && (a == fvtFloat || b == fvtFloat);
            intTyped = (a == fvtInt && (b == fvtInt || b == fvtVariant)) || (b == fvtInt && a == fvtVariant);
            numTyped = (numA || a == fvtVariant) && (numB || b == fvtVariant) && (a == fvtVariant || b == fvtVariant);
        }
    }
    // Both operands as plain numbers (EvalNum). When one is not a number, false, and `out` is what
    // `slowPath(left, right)` makes of the operands as variants (the right one null when the left failed:
    // its value is in v).
    template <class Slow>
    bool numOperands(Variant& v, TfsNum& a, TfsNum& b, TfsNum& out, Slow&& slowPath)
    {
        a = lref ? fsNumOf(*lref, v) : l->EvalNum(v);
        if (a.kind == VarKind::Empty) [[unlikely]] {
            out = slowPath(v, nullptr);
            return false;
        }
        b = rref ? fsNumOf(*rref, v) : r->EvalNum(v);
        if (b.kind == VarKind::Empty) [[unlikely]] {
            out = slowPath(fsNumVariant(a), &v);
            return false;
        }
        return true;
    }
};

// The two operand values of a binary node, in place where possible.
#define OPERANDS                                                                                                       \
    Variant ta_, tb_;                                                                                                  \
    const Variant& a = lref ? *lref : (ta_ = l->Eval());                                                               \
    const Variant& b = rref ? *rref : (tb_ = r->Eval());

// An Integer value of the typed protocol, as a variant.
inline Variant intVariant(qint64 x)
{
    return Variant(int(x));
}

// The result of the variant rules through the integer protocol.
inline qint64 intResult(Variant&& r, Variant& v, bool& slow)
{
    if (r.kind() == VarKind::Integer)
        return r.rawInt();
    v = std::move(r);
    slow = true;
    return 0;
}
// The result of the variant rules through the numeric protocol.
inline TfsNum numResult(Variant&& r, Variant& v)
{
    const TfsNum n = fsNumIn(r);
    if (n.kind == VarKind::Empty)
        v = std::move(r);
    return n;
}
inline double floatResult(Variant&& r, Variant& v, bool& slow)
{
    if (r.kind() == VarKind::Double)
        return r.rawDouble();
    if (r.kind() == VarKind::Integer)
        return r.rawInt();
    v = std::move(r);
    slow = true;
    return 0;
}

// + - * div mod: integer and float entry points around the variant rules (`Rules::apply`, with its own
// fast kinds first); Rules::intOp is the inline integer case, Rules::floatOp the float one (null: none).
template <class Rules>
class ArithNode : public BinNode {
public:
    Variant Eval() override
    {
        // Operands read in place take the variant path as they are; evaluated integer operands come
        // back as plain numbers.
        if (lref) { // both operands in place: no temporaries
            Variant unused;
            return Rules::apply(*lref, *rref, lref, unused);
        }
        if (intTyped) {
            Variant v;
            bool slow = false;
            const qint64 x = EvalInt(v, slow);
            return slow ? v : intVariant(x);
        }
        if (numTyped) {
            Variant v;
            const TfsNum n = numOfNodes(v);
            if (n.kind == VarKind::Empty)
                return v;
            return fsNumVariant(n);
        }
        OPERANDS
        return Rules::apply(a, b, lref, ta_);
    }
    // The fast path holds no variant of its own: a slow operand's value goes through the caller's `v`
    // into an out-of-line finish.
    qint64 EvalInt(Variant& v, bool& slow) override
    {
        if (lref) { // both operands in place: two Integers without a frame of our own
            const Variant &a = *lref, &b = *rref;
            qint64 x;
            if (a.kind() == VarKind::Integer && b.kind() == VarKind::Integer && Rules::intOp(a.rawInt(), b.rawInt(), x))
                [[likely]]
                return x;
        }
        return intOfNodes(v, slow);
    }
    double EvalFloat(Variant& v, bool& slow) override
    {
        if constexpr (Rules::hasFloat) {
            if (lref) { // both operands in place, one of them a Double
                const Variant &a = *lref, &b = *rref;
                if (floatPair(a, b) && (a.kind() == VarKind::Double || b.kind() == VarKind::Double)) [[likely]]
                    return Rules::floatOp(num(a), num(b));
            }
        }
        return floatOfNodes(v, slow);
    }
    TfsNum EvalNum(Variant& v) override
    {
        if (lref) { // both operands in place: the common kinds without a frame of our own
            const Variant &a = *lref, &b = *rref;
            qint64 x;
            if (a.kind() == VarKind::Integer && b.kind() == VarKind::Integer) {
                if (Rules::intOp(a.rawInt(), b.rawInt(), x)) [[likely]]
                    return fsNumInt(x);
            } else {
                if constexpr (Rules::hasFloat)
                    if (floatPair(a, b))
                        return fsNumFloat(Rules::floatOp(num(a), num(b)));
            }
            return refNum(v);
        }
        return numOfNodes(v);
    }

private:
    // EvalNum's operands in place, past its Integer pair and float cases.
    [[gnu::noinline]] TfsNum refNum(Variant& v)
    {
        const Variant &a = *lref, &b = *rref;
        TfsNum n;
        if ((a.kind() == VarKind::Int64 || b.kind() == VarKind::Int64) && a.isInteger() && b.isInteger()
            && wideNum(a.toInt64(), b.toInt64(), n))
            return n;
        return numResult(Eval(), v);
    }
    [[gnu::noinline]] qint64 intOfNodes(Variant& v, bool& slow)
    {
        bool s = false;
        const qint64 a = lref ? fsIntOf(*lref, v, s) : l->EvalInt(v, s);
        if (s) [[unlikely]]
            return intFinish(v, nullptr, v, slow);
        const qint64 b = rref ? fsIntOf(*rref, v, s) : r->EvalInt(v, s);
        if (s) [[unlikely]]
            return intFinish(intVariant(a), &v, v, slow);
        qint64 x;
        if (Rules::intOp(a, b, x)) [[likely]]
            return x;
        return intFinish(intVariant(a), &static_cast<const Variant&>(intVariant(b)), v, slow);
    }
    [[gnu::noinline]] double floatOfNodes(Variant& v, bool& slow)
    {
        if constexpr (Rules::hasFloat) {
            if (floatTyped) {
                bool s = false;
                const double a = lref ? fsFloatOf(*lref, v, s) : l->EvalFloat(v, s);
                if (s) [[unlikely]]
                    return floatFinish(v, nullptr, v, slow);
                const double b = rref ? fsFloatOf(*rref, v, s) : r->EvalFloat(v, s);
                if (s) [[unlikely]]
                    return floatFinish(Variant(a), &v, v, slow);
                return Rules::floatOp(a, b);
            }
        }
        return floatResult(Eval(), v, slow);
    }
    [[gnu::noinline]] TfsNum numOfNodes(Variant& v)
    {
        if (!numTyped && !floatTyped) [[unlikely]]
            return numByType(v);
        TfsNum a, b, out;
        if (!numOperands(v, a, b, out,
                         [&](Variant x, const Variant* y) { return numResult(finish(std::move(x), y), v); }))
            return out;
        if (a.kind == VarKind::Integer && b.kind == VarKind::Integer) {
            qint64 x;
            if (Rules::intOp(a.i, b.i, x)) [[likely]]
                return fsNumInt(x);
        } else if (a.kind != VarKind::Int64 && b.kind != VarKind::Int64) {
            // Integer and Double pairs take the float rules.
            if constexpr (Rules::hasFloat)
                return fsNumFloat(Rules::floatOp(fsNumDouble(a), fsNumDouble(b)));
        } else if (a.kind != VarKind::Double && b.kind != VarKind::Double) {
            TfsNum n;
            if (wideNum(a.i, b.i, n)) [[likely]]
                return n;
        }
        return numResult(finish(fsNumVariant(a), &static_cast<const Variant&>(fsNumVariant(b))), v);
    }
    // Two integers, one of them an Int64: the variant rules' Int64 result where the operator gives one
    // (no overflow, a divisor that is neither 0 nor -1); false where the rules decide otherwise.
    static bool wideNum(qint64 a, qint64 b, TfsNum& n)
    {
        if (!Rules::wideOp(a, b, n.i))
            return false;
        n.kind = VarKind::Int64;
        return true;
    }
    [[gnu::noinline]] TfsNum numByType(Variant& v)
    {
        if (!intTyped)
            return numResult(Eval(), v);
        bool slow = false;
        const qint64 x = EvalInt(v, slow);
        return slow ? fsNumIn(v) : fsNumInt(x);
    }
    // The variant rules for operands of which one came back slow: `a` the left value, `b` the right one
    // (null: the right side is still to be evaluated).
    [[gnu::noinline]] Variant finish(Variant a, const Variant* b)
    {
        if (b) {
            Variant vb = *b;
            return Rules::apply(a, vb, nullptr, a);
        }
        Variant vb = rref ? *rref : r->Eval();
        return Rules::apply(a, vb, nullptr, a);
    }
    qint64 intFinish(Variant a, const Variant* b, Variant& v, bool& slow)
    {
        return intResult(finish(std::move(a), b), v, slow);
    }
    double floatFinish(Variant a, const Variant* b, Variant& v, bool& slow)
    {
        return floatResult(finish(std::move(a), b), v, slow);
    }
};

struct AddRules {
    static constexpr bool hasFloat = true;
    static bool intOp(qint64 a, qint64 b, qint64& r) { return rules::intAdd(a, b, r); }
    static bool wideOp(qint64 a, qint64 b, qint64& r) { return !__builtin_add_overflow(a, b, &r); }
    static bool floatInline(double) { return true; }
    static double floatOp(double a, double b) { return rules::floatAdd(a, b); }
    // `own` is the left value when this evaluation computed it (appended to in place), `lref` set when
    // the left value was read in place.
    [[gnu::always_inline]] static Variant apply(const Variant& a, const Variant& b, const Variant* lref, Variant& own)
    {
        if (a.kind() == VarKind::Integer && b.kind() == VarKind::Integer)
            return intPairResult(qint64(a.rawInt()) + b.rawInt());
        if (floatPair(a, b))
            return Variant(rules::floatAdd(num(a), num(b)));
        if (a.isString() && b.isString()) {
            // A left value computed here is ours: append to it, no copy of its text.
            Variant r;
            if (lref || &a != &own)
                r = a;
            else
                r = std::move(own);
            r.appendString(b.rawString());
            return r;
        }
        return varAdd(a, b);
    }
};

struct SubRules {
    static constexpr bool hasFloat = true;
    static bool intOp(qint64 a, qint64 b, qint64& r) { return rules::intSub(a, b, r); }
    static bool wideOp(qint64 a, qint64 b, qint64& r) { return !__builtin_sub_overflow(a, b, &r); }
    static bool floatInline(double) { return true; }
    static double floatOp(double a, double b) { return rules::floatSub(a, b); }
    [[gnu::always_inline]] static Variant apply(const Variant& a, const Variant& b, const Variant*, Variant&)
    {
        if (a.kind() == VarKind::Integer && b.kind() == VarKind::Integer)
            return intPairResult(qint64(a.rawInt()) - b.rawInt());
        if (floatPair(a, b))
            return Variant(rules::floatSub(num(a), num(b)));
        return varSub(a, b);
    }
};

struct MulRules {
    static constexpr bool hasFloat = true;
    static bool intOp(qint64 a, qint64 b, qint64& r) { return rules::intMul(a, b, r); }
    static bool wideOp(qint64 a, qint64 b, qint64& r) { return !__builtin_mul_overflow(a, b, &r); }
    static bool floatInline(double) { return true; }
    static double floatOp(double a, double b) { return rules::floatMul(a, b); }
    [[gnu::always_inline]] static Variant apply(const Variant& a, const Variant& b, const Variant*, Variant&)
    {
        if (a.kind() == VarKind::Integer && b.kind() == VarKind::Integer)
            return intPairResult(qint64(a.rawInt()) * b.rawInt());
        if (floatPair(a, b))
            return Variant(rules::floatMul(num(a), num(b)));
        return varMul(a, b);
    }
};

struct IntDivRules {
    static constexpr bool hasFloat = false;
    static bool intOp(qint64 a, qint64 b, qint64& r) { return rules::intDiv(a, b, r); }
    static bool wideOp(qint64 a, qint64 b, qint64& r) { return rules::intDiv(a, b, r); }
    static bool floatInline(double) { return false; }
    static double floatOp(double, double) { return 0; }
    [[gnu::always_inline]] static Variant apply(const Variant& a, const Variant& b, const Variant*, Variant&)
    {
        qint64 r;
        if (a.kind() == VarKind::Integer && b.kind() == VarKind::Integer && rules::intDiv(a.rawInt(), b.rawInt(), r))
            return Variant(int(r));
        return varIntDiv(a, b);
    }
};

struct ModRules {
    static constexpr bool hasFloat = false;
    static bool intOp(qint64 a, qint64 b, qint64& r) { return rules::intMod(a, b, r); }
    static bool wideOp(qint64 a, qint64 b, qint64& r) { return rules::intMod(a, b, r); }
    static bool floatInline(double) { return false; }
    static double floatOp(double, double) { return 0; }
    [[gnu::always_inline]] static Variant apply(const Variant& a, const Variant& b, const Variant*, Variant&)
    {
        qint64 r;
        if (a.kind() == VarKind::Integer && b.kind() == VarKind::Integer && rules::intMod(a.rawInt(), b.rawInt(), r))
            return Variant(int(r));
        return varMod(a, b);
    }
};

using AddNode = ArithNode<AddRules>;
using SubNode = ArithNode<SubRules>;
using MulNode = ArithNode<MulRules>;
using IntDivNode = ArithNode<IntDivRules>;
using ModNode = ArithNode<ModRules>;

// `/`: always a float (or the variant rules' error for a zero divisor).
class DivNode : public BinNode {
public:
    Variant Eval() override
    {
        if (numTyped && !lref) {
            Variant v;
            const TfsNum n = EvalNum(v);
            if (n.kind == VarKind::Empty)
                return v;
            return fsNumVariant(n);
        }
        OPERANDS
        if (floatPair(a, b)) {
            const double y = num(b);
            if (y != 0)
                return Variant(rules::floatDiv(num(a), y));
        }
        return varDiv(a, b);
    }
    TfsNum EvalNum(Variant& v) override
    {
        if (!numTyped)
            return numResult(Eval(), v);
        TfsNum a, b, out;
        if (!numOperands(v, a, b, out,
                         [&](Variant x, const Variant* y) { return numResult(finish(std::move(x), y), v); }))
            return out;
        if (a.kind != VarKind::Int64 && b.kind != VarKind::Int64) {
            const double y = fsNumDouble(b);
            if (y != 0) [[likely]]
                return fsNumFloat(rules::floatDiv(fsNumDouble(a), y));
        }
        return numResult(finish(fsNumVariant(a), &static_cast<const Variant&>(fsNumVariant(b))), v);
    }
    double EvalFloat(Variant& v, bool& slow) override
    {
        if (floatTyped || (l->Typ == fvtInt && r->Typ == fvtInt)) {
            bool s = false;
            const double a = lref ? fsFloatOf(*lref, v, s) : l->EvalFloat(v, s);
            if (s) [[unlikely]]
                return floatResult(finish(v, nullptr), v, slow);
            const double b = rref ? fsFloatOf(*rref, v, s) : r->EvalFloat(v, s);
            if (s) [[unlikely]]
                return floatResult(finish(Variant(a), &v), v, slow);
            if (b != 0) [[likely]]
                return rules::floatDiv(a, b);
            return floatResult(finish(Variant(a), &static_cast<const Variant&>(Variant(b))), v, slow);
        }
        return floatResult(Eval(), v, slow);
    }

private:
    [[gnu::noinline]] Variant finish(Variant a, const Variant* b)
    {
        const Variant vb = b ? *b : rref ? *rref : r->Eval();
        return varDiv(a, vb);
    }
};

template <Variant (*F)(const Variant&, const Variant&)>
class VarOpNode : public BinNode {
public:
    Variant Eval() override
    {
        OPERANDS
        return F(a, b);
    }
};

// `and`/`or` of two booleans: the right side only when needed.
class AndSCNode : public BinNode {
public:
    Variant Eval() override
    {
        Variant a = l->Eval();
        if (a.toBool())
            return r->Eval();
        return a;
    }
    bool EvalBool() override { return l->EvalBool() && r->EvalBool(); }
};

class OrSCNode : public BinNode {
public:
    Variant Eval() override
    {
        Variant a = l->Eval();
        if (!a.toBool())
            return r->Eval();
        return a;
    }
    bool EvalBool() override { return l->EvalBool() || r->EvalBool(); }
};

enum class Cmp { Eq, Ne, Lt, Gt, Le, Ge };

template <Cmp C, typename T>
bool cmpTest(T x, T y)
{
    if constexpr (C == Cmp::Eq)
        return x == y;
    else if constexpr (C == Cmp::Ne)
        return x != y;
    else if constexpr (C == Cmp::Lt)
        return x < y;
    else if constexpr (C == Cmp::Gt)
        return x > y;
    else if constexpr (C == Cmp::Le)
        return x <= y;
    else
        return x >= y;
}

template <Cmp C>
class CmpNode : public BinNode {
public:
    Variant Eval() override { return Variant(EvalBool()); }
    bool EvalBool() override
    {
        if (lref) // both operands in place: no temporaries, no frame of our own
            return general(*lref, *rref);
        return ofNodes();
    }

private:
    [[gnu::noinline]] bool ofNodes()
    {
        if (intTyped) {
            Variant v;
            bool s = false;
            const qint64 a = l->EvalInt(v, s);
            if (s) [[unlikely]]
                return finish(v, nullptr);
            const qint64 b = rref ? fsIntOf(*rref, v, s) : r->EvalInt(v, s);
            if (s) [[unlikely]]
                return finish(intVariant(a), &v);
            return test(a, b);
        }
        if (floatTyped) {
            Variant v;
            bool s = false;
            const double a = l->EvalFloat(v, s);
            if (s) [[unlikely]]
                return finish(v, nullptr);
            const double b = rref ? fsFloatOf(*rref, v, s) : r->EvalFloat(v, s);
            if (s) [[unlikely]]
                return finish(Variant(a), &v);
            return test(a, b);
        }
        if (numTyped) {
            Variant v;
            const TfsNum a = l->EvalNum(v);
            if (a.kind == VarKind::Empty) [[unlikely]]
                return finish(v, nullptr);
            const TfsNum b = rref ? fsNumOf(*rref, v) : r->EvalNum(v);
            if (b.kind == VarKind::Empty) [[unlikely]]
                return finish(fsNumVariant(a), &v);
            // Integer and Int64 compare as integers, anything with a Double as floats.
            if (a.kind != VarKind::Double && b.kind != VarKind::Double)
                return test(a.i, b.i);
            return test(fsNumDouble(a), fsNumDouble(b));
        }
        OPERANDS
        return general(a, b);
    }

    // One operand came back slow: `a` the left value, `b` the right one (null: still to be evaluated).
    [[gnu::noinline]] bool finish(Variant a, const Variant* b)
    {
        if (b) {
            const Variant vb = *b;
            return general(a, vb);
        }
        const Variant vb = rref ? *rref : r->Eval();
        return general(a, vb);
    }
    [[gnu::always_inline]] static bool general(const Variant& a, const Variant& b)
    {
        if (a.kind() == VarKind::Integer && b.kind() == VarKind::Integer)
            return test(a.rawInt(), b.rawInt());
        if (floatPair(a, b))
            return test(num(a), num(b));
        return other(a, b);
    }
    [[gnu::noinline]] static bool other(const Variant& a, const Variant& b)
    {
        if (a.isInteger() && b.isInteger()) // Int64 with Int64 or Integer
            return test(a.toInt64(), b.toInt64());
        if (a.isString() && b.isString()) {
            if constexpr (C == Cmp::Eq)
                return a.rawString() == b.rawString();
            else if constexpr (C == Cmp::Ne)
                return a.rawString() != b.rawString();
            else
                return test(a.rawString().compare(b.rawString()), 0);
        }
        const VarCompare c = varCompare(a, b);
        return test(int(c), 0);
    }

    template <typename T>
    static bool test(T x, T y)
    {
        return cmpTest<C>(x, y);
    }
};

// `x op y <comparison> z` with x, y and z read in place (constants, plain variables) and op one of + - *
// div mod: two Integers whose result is an Integer, or (for + - * in a comparison not typed as integer)
// numbers with a Double among them, are computed and compared here, with no call into the operator node.
// Any other case is the comparison node's, which decides as ever (the operands have no effects, so reading
// them again changes nothing).
template <Cmp C, class Rules>
class CmpOfArithNode final : public TfsExprNode {
public:
    CmpOfArithNode(std::unique_ptr<CmpNode<C>> node, const BinNode& arith)
        : x(*arith.lref), y(*arith.rref), z(*node->rref), floats(!node->intTyped), cmp(std::move(node))
    {}
    Variant Eval() override { return Variant(EvalBool()); }
    bool EvalBool() override
    {
        if (x.kind() == VarKind::Integer && y.kind() == VarKind::Integer && z.kind() == VarKind::Integer) {
            qint64 v;
            if (Rules::intOp(x.rawInt(), y.rawInt(), v)) [[likely]]
                return cmpTest<C>(v, qint64(z.rawInt()));
        } else if constexpr (Rules::hasFloat) {
            // The operator's float case (one operand a Double), compared as floats in every typed way but
            // the integer one.
            if (floats && floatPair(x, y) && (x.kind() == VarKind::Double || y.kind() == VarKind::Double)
                && (z.kind() == VarKind::Double || z.kind() == VarKind::Integer))
                return cmpTest<C>(Rules::floatOp(num(x), num(y)), num(z));
        }
        return cmp->EvalBool();
    }

private:
    const Variant &x, &y, &z;
    const bool floats;
    std::unique_ptr<CmpNode<C>> cmp;
};

// `a[i] <comparison> z` with `a` a one-dimensional array variable and i, z read in place: an integer element
// (Integer or Int64) against an integer value is compared here, the element read in place. Any other case
// (an index of another kind or out of bounds, another element kind, a shape other than one dimension) is
// the comparison node's, which decides and reports errors as ever (reading again changes nothing).
template <Cmp C>
class CmpOfElemNode final : public TfsExprNode {
public:
    CmpOfElemNode(std::unique_ptr<CmpNode<C>> node, const TfsArrayElem1Node& elem, const Variant& index)
        : arr(elem.var->Value), idx(index), z(*node->rref), cmp(std::move(node))
    {}
    Variant Eval() override { return Variant(EvalBool()); }
    bool EvalBool() override
    {
        if (idx.kind() == VarKind::Integer) [[likely]] {
            if (const Variant* e = arr.element1(idx.rawInt())) {
                if (e->kind() == VarKind::Integer && z.kind() == VarKind::Integer) [[likely]]
                    return cmpTest<C>(qint64(e->rawInt()), qint64(z.rawInt()));
                if (e->isInteger() && z.isInteger())
                    return cmpTest<C>(e->toInt64(), z.toInt64());
            }
        }
        return cmp->EvalBool();
    }

private:
    const Variant &arr, &idx, &z;
    std::unique_ptr<CmpNode<C>> cmp;
};

// ---- two operator levels in one node -------------------------------------------------------------------

// An operand of a two-level node: a value read in place (a constant, a plain variable), or + - * div mod
// over two such values. Each gives its value the way the operand's own node would in its plain case (the typed entry
// points' fast paths), or false for any other case, where the caller falls back to the tree.
struct InPlace {
    static constexpr bool kNested = false;
    const Variant* v;
    [[gnu::always_inline]] bool asInt(qint64& x) const
    {
        if (v->kind() != VarKind::Integer)
            return false;
        x = v->rawInt();
        return true;
    }
    [[gnu::always_inline]] bool asFloat(double& x) const
    {
        if (v->kind() == VarKind::Double) [[likely]] {
            x = v->rawDouble();
            return true;
        }
        if (v->kind() != VarKind::Integer)
            return false;
        x = v->rawInt();
        return true;
    }
    // A Double as it is (the numeric entry point's Double case), else false.
    [[gnu::always_inline]] bool asDouble(double& x) const
    {
        if (v->kind() != VarKind::Double)
            return false;
        x = v->rawDouble();
        return true;
    }
    [[gnu::always_inline]] bool asNum(TfsNum& n) const
    {
        if (v->kind() == VarKind::Double) {
            n = fsNumFloat(v->rawDouble());
            return true;
        }
        if (v->kind() != VarKind::Integer)
            return false;
        n = fsNumInt(v->rawInt());
        return true;
    }
};

template <class Rules>
struct InPlaceOp {
    static constexpr bool kNested = false;
    const Variant *a, *b;
    [[gnu::always_inline]] bool asInt(qint64& x) const
    {
        return a->kind() == VarKind::Integer && b->kind() == VarKind::Integer
               && Rules::intOp(a->rawInt(), b->rawInt(), x);
    }
    // As the operator's float entry point: a pair with a Double (two Integers take the operator's own
    // rules); div and mod have no float case, their Integer result is taken.
    [[gnu::always_inline]] bool asFloat(double& x) const
    {
        if constexpr (!Rules::hasFloat) {
            qint64 r;
            if (!asInt(r))
                return false;
            x = double(r);
            return true;
        } else {
            if (a->kind() == VarKind::Double && b->kind() == VarKind::Double) [[likely]] {
                x = Rules::floatOp(a->rawDouble(), b->rawDouble());
                return true;
            }
            if (!floatPair(*a, *b) || (a->kind() != VarKind::Double && b->kind() != VarKind::Double))
                return false;
            x = Rules::floatOp(num(*a), num(*b));
            return true;
        }
    }
    // Two Doubles through the float case, else false.
    [[gnu::always_inline]] bool asDouble(double& x) const
    {
        if constexpr (Rules::hasFloat)
            if (a->kind() == VarKind::Double && b->kind() == VarKind::Double) {
                x = Rules::floatOp(a->rawDouble(), b->rawDouble());
                return true;
            }
        return false;
    }
    [[gnu::always_inline]] bool asNum(TfsNum& n) const
    {
        if constexpr (Rules::hasFloat)
            if (a->kind() == VarKind::Double && b->kind() == VarKind::Double) {
                n = fsNumFloat(Rules::floatOp(a->rawDouble(), b->rawDouble()));
                return true;
            }
        if (a->kind() == VarKind::Integer && b->kind() == VarKind::Integer) {
            qint64 x;
            if (!Rules::intOp(a->rawInt(), b->rawInt(), x))
                return false;
            n = fsNumInt(x);
            return true;
        }
        if (!Rules::hasFloat || !floatPair(*a, *b))
            return false;
        n = fsNumFloat(Rules::floatOp(num(*a), num(*b)));
        return true;
    }
};

// `(a op b) op (c op d)`, `(a op b) op c` or `a op (b op c)` with op + - * div mod and a, b, c, d read in
// place: the typed entry points compute the operators in one call. Any other case runs the tree, which
// decides as ever (the operands have no effects, so reading them again changes nothing). div and mod have
// no float case: their plain case is an Integer pair's, in every entry point.
using TwoLevelBase = TfsTwoLevelBase;

template <class Rules, class L, class R>
class TwoLevelNode final : public TwoLevelBase {
public:
    TwoLevelNode(L l, R r, const BinNode& node)
        : l(l), r(r), floatTyped(node.floatTyped), numOk(node.numTyped || node.floatTyped)
    {}
    [[gnu::flatten]] bool plainInt(qint64& x) const override
    {
        qint64 a, b;
        return l.asInt(a) && r.asInt(b) && Rules::intOp(a, b, x);
    }
    [[gnu::flatten]] bool plainFloat(double& x) const override
    {
        if constexpr (!Rules::hasFloat) { // as the operator's float entry point: its Integer result
            qint64 i;
            if (!TwoLevelNode::plainInt(i))
                return false;
            x = double(i);
            return true;
        }
        double a, b;
        if (!floatTyped || !l.asFloat(a) || !r.asFloat(b))
            return false;
        x = Rules::floatOp(a, b);
        return true;
    }
    [[gnu::flatten]] bool plainNum(TfsNum& x) const override
    {
        if (!numOk)
            return false;
        if constexpr (!Rules::hasFloat) {
            qint64 i;
            if (!TwoLevelNode::plainInt(i))
                return false;
            x = fsNumInt(i);
            return true;
        }
        if constexpr (Rules::hasFloat && !L::kNested && !R::kNested) {
            // Doubles on both sides, the plain case of untyped float code, without the kind dispatch below
            // (anything else is computed again there: the operands have no effects).
            double da, db;
            if (l.asDouble(da) && r.asDouble(db)) [[likely]] {
                x = fsNumFloat(Rules::floatOp(da, db));
                return true;
            }
        }
        TfsNum a, b;
        if (!l.asNum(a) || !r.asNum(b))
            return false;
        // Each side is an Integer or a Double; the kinds tested one by one let the Double pair run straight.
        if (a.kind == VarKind::Double) {
            x = fsNumFloat(Rules::floatOp(a.d, b.kind == VarKind::Double ? b.d : double(b.i)));
            return true;
        }
        if (b.kind == VarKind::Double) {
            x = fsNumFloat(Rules::floatOp(double(a.i), b.d));
            return true;
        }
        qint64 i;
        if (!Rules::intOp(a.i, b.i, i))
            return false;
        x = fsNumInt(i);
        return true;
    }
    [[gnu::flatten]] bool plainDouble(double& x) const override
    {
        if constexpr (!Rules::hasFloat) {
            return false;
        } else {
            double a, b;
            if (!numOk || !l.asDouble(a) || !r.asDouble(b))
                return false;
            x = Rules::floatOp(a, b);
            return true;
        }
    }
    [[gnu::flatten]] qint64 EvalInt(Variant& v, bool& slow) override
    {
        qint64 x;
        if (TwoLevelNode::plainInt(x)) [[likely]]
            return x;
        return tree->EvalInt(v, slow);
    }
    [[gnu::flatten]] double EvalFloat(Variant& v, bool& slow) override
    {
        double x;
        if (TwoLevelNode::plainFloat(x)) [[likely]]
            return x;
        return tree->EvalFloat(v, slow);
    }
    [[gnu::flatten]] TfsNum EvalNum(Variant& v) override
    {
        TfsNum x;
        if (TwoLevelNode::plainNum(x)) [[likely]]
            return x;
        return tree->EvalNum(v);
    }

private:
    const L l;
    const R r;
    const bool floatTyped, numOk;
};

// A two-level node as an operand of another one, with a value read in place on the other side (`zr * zr -
// zi * zi + cr`): its plain case, or false.
struct TwoLevelRef {
    static constexpr bool kNested = true; // no cheap Double-only reading: its plain case is a call
    const TwoLevelBase* node;
    bool asInt(qint64& x) const { return node->plainInt(x); }
    bool asFloat(double& x) const { return node->plainFloat(x); }
    bool asNum(TfsNum& x) const { return node->plainNum(x); }
    bool asDouble(double& x) const { return node->plainDouble(x); }
};

// Calls f with the operand form of x, or gives null when x has neither form.
template <class F>
TfsExprPtr withInPlaceOperand(TfsExprNode* x, F&& f)
{
    if (const Variant* v = x->DirectValue())
        return f(InPlace{v});
    auto* b = dynamic_cast<BinNode*>(x);
    if (!b || !b->lref)
        return nullptr;
    if (dynamic_cast<AddNode*>(b))
        return f(InPlaceOp<AddRules>{b->lref, b->rref});
    if (dynamic_cast<SubNode*>(b))
        return f(InPlaceOp<SubRules>{b->lref, b->rref});
    if (dynamic_cast<MulNode*>(b))
        return f(InPlaceOp<MulRules>{b->lref, b->rref});
    if (dynamic_cast<IntDivNode*>(b))
        return f(InPlaceOp<IntDivRules>{b->lref, b->rref});
    if (dynamic_cast<ModNode*>(b))
        return f(InPlaceOp<ModRules>{b->lref, b->rref});
    return nullptr;
}

// The + - * node `e` as a two-level node when its operands allow, else as it is.
template <class Rules>
TfsExprPtr twoLevel(TfsExprPtr e)
{
    auto* n = static_cast<BinNode*>(e.get());
    if (n->lref || !n->l || !n->r) // two operands in place: the node's own fast path
        return e;
    TfsExprPtr made;
    const Variant* lv = n->l->DirectValue();
    const Variant* rv = n->r->DirectValue();
    if (auto* two = dynamic_cast<TwoLevelBase*>(n->l.get()); two && rv)
        made = std::make_unique<TwoLevelNode<Rules, TwoLevelRef, InPlace>>(TwoLevelRef{two}, InPlace{rv}, *n);
    else if (auto* two = dynamic_cast<TwoLevelBase*>(n->r.get()); two && lv)
        made = std::make_unique<TwoLevelNode<Rules, InPlace, TwoLevelRef>>(InPlace{lv}, TwoLevelRef{two}, *n);
    else
        made = withInPlaceOperand(n->l.get(), [&](auto l) {
            return withInPlaceOperand(n->r.get(), [&](auto r) -> TfsExprPtr {
                return std::make_unique<TwoLevelNode<Rules, decltype(l), decltype(r)>>(l, r, *n);
            });
        });
    if (!made)
        return e;
    made->Typ = e->Typ;
    made->TypeName = e->TypeName;
    static_cast<TwoLevelBase*>(made.get())->tree = std::move(e);
    return made;
}

// The operator tree of a node, through a two-level node.
TfsExprNode* operatorTree(TfsExprNode* n)
{
    if (auto* t = dynamic_cast<TwoLevelBase*>(n))
        return t->tree.get();
    return n;
}

// A two-level node compared with a value read in place, the plain case of the comparison's typed way without
// the comparison node's own call; any other case is the comparison node's.
template <Cmp C>
class CmpOfTwoLevelNode final : public TfsExprNode {
public:
    // kDouble: kNum while both sides keep coming as Doubles (back to kNum at the first other case, for
    // good after a few such returns).
    enum Mode : unsigned char { kNone, kInt, kFloat, kNum, kDouble };
    CmpOfTwoLevelNode(std::unique_ptr<CmpNode<C>> node, const TwoLevelBase& l, Mode mode)
        : l(l), z(*node->rref), mode(mode), cmp(std::move(node))
    {}
    Variant Eval() override { return Variant(EvalBool()); }
    bool EvalBool() override
    {
        const VarKind k = z.kind();
        if (mode == kInt) {
            qint64 a;
            if (k == VarKind::Integer && l.plainInt(a)) [[likely]]
                return cmpTest<C>(a, qint64(z.rawInt()));
        } else if (k == VarKind::Double || k == VarKind::Integer) {
            if (mode == kFloat) {
                double a;
                if (l.plainFloat(a)) [[likely]]
                    return cmpTest<C>(a, num(z));
            } else {
                if (mode == kDouble) {
                    double a;
                    if (k == VarKind::Double && l.plainDouble(a)) [[likely]]
                        return cmpTest<C>(a, z.rawDouble());
                    mode = kNum;
                    ++doubleMisses;
                }
                TfsNum a;
                if (l.plainNum(a)) [[likely]] {
                    if (a.kind != VarKind::Double && k != VarKind::Double)
                        return cmpTest<C>(a.i, qint64(z.rawInt()));
                    if (a.kind == VarKind::Double && k == VarKind::Double && doubleMisses < 8)
                        mode = kDouble;
                    return cmpTest<C>(fsNumDouble(a), num(z));
                }
            }
        }
        return cmp->EvalBool();
    }

private:
    const TwoLevelBase& l;
    const Variant& z;
    Mode mode;
    unsigned char doubleMisses = 0;
    std::unique_ptr<CmpNode<C>> cmp;
};

// A comparison whose left operand is a late-bound designator (`sl.Count` on an untyped variable): once
// bound, the bound node takes the designator's place.
template <Cmp C>
class CmpOfLateNode final : public CmpNode<C> {
public:
    bool EvalBool() override
    {
        if (!late_) [[likely]]
            return CmpNode<C>::EvalBool();
        return first();
    }

private:
    [[gnu::noinline]] bool first()
    {
        const bool result = CmpNode<C>::EvalBool();
        if (TfsExprPtr bound = static_cast<TfsLateDesignatorNode*>(this->l.get())->TakeBound()) {
            this->l = std::move(bound);
            late_ = false;
        }
        return result;
    }
    bool late_ = true;
};

// A comparison node, or the fused form of it when its right side is read in place and its left side is an
// operator over operands read in place or a two-level node.
template <Cmp C>
TfsExprPtr makeCmpNode(std::unique_ptr<CmpNode<C>> node)
{
    if (dynamic_cast<TfsLateDesignatorNode*>(node->l.get())) {
        auto late = std::make_unique<CmpOfLateNode<C>>();
        late->l = std::move(node->l);
        late->r = std::move(node->r);
        late->prepare();
        return late;
    }
    if (!node->rref)
        return node;
    if (auto* two = dynamic_cast<TwoLevelBase*>(node->l.get())) {
        // As CmpNode::ofNodes takes the entry points.
        using N = CmpOfTwoLevelNode<C>;
        const auto mode = node->intTyped ? N::kInt : node->floatTyped ? N::kFloat : node->numTyped ? N::kNum : N::kNone;
        if (mode == N::kNone)
            return node;
        return std::make_unique<N>(std::move(node), *two, mode);
    }
    if (auto* elem = dynamic_cast<TfsArrayElem1Node*>(node->l.get())) {
        // Float-typed comparisons compare integers as floats: the node's own way.
        const Variant* index = elem->indexes[0]->DirectValue();
        if (!index || node->floatTyped)
            return node;
        return std::make_unique<CmpOfElemNode<C>>(std::move(node), *elem, *index);
    }
    auto* arith = dynamic_cast<BinNode*>(node->l.get());
    if (!arith || !arith->lref)
        return node;
    const BinNode& a = *arith;
    if (dynamic_cast<AddNode*>(arith))
        return std::make_unique<CmpOfArithNode<C, AddRules>>(std::move(node), a);
    if (dynamic_cast<SubNode*>(arith))
        return std::make_unique<CmpOfArithNode<C, SubRules>>(std::move(node), a);
    if (dynamic_cast<MulNode*>(arith))
        return std::make_unique<CmpOfArithNode<C, MulRules>>(std::move(node), a);
    if (dynamic_cast<IntDivNode*>(arith))
        return std::make_unique<CmpOfArithNode<C, IntDivRules>>(std::move(node), a);
    if (dynamic_cast<ModNode*>(arith))
        return std::make_unique<CmpOfArithNode<C, ModRules>>(std::move(node), a);
    return node;
}

class StrCatNode : public BinNode {
public:
    Variant Eval() override
    {
        Variant a = l->Eval();
        const Variant b = r->Eval();
        if (a.isString()) {
            a.appendString(b.toString());
            return a;
        }
        return varAdd(a, b);
    }
};

class NotNode : public TfsExprNode {
public:
    Variant Eval() override { return varNot(operand->Eval()); }
    bool EvalBool() override
    {
        const Variant v = operand->Eval();
        if (v.isBool())
            return !v.rawBool();
        return varNot(v).toBool();
    }
    TfsExprPtr operand;
};

class NegNode : public TfsExprNode {
public:
    qint64 EvalInt(Variant& v, bool& slow) override
    {
        bool s = false;
        const qint64 x = operand->EvalInt(v, s);
        if (!s && x != INT32_MIN)
            return -x;
        Variant r = varNeg(s ? v : intVariant(x));
        return intResult(std::move(r), v, slow);
    }
    double EvalFloat(Variant& v, bool& slow) override
    {
        if (operand->Typ != fvtInt && operand->Typ != fvtFloat)
            return floatResult(Eval(), v, slow);
        bool s = false;
        const double x = operand->EvalFloat(v, s);
        if (!s)
            return -x;
        Variant r = varNeg(v);
        return floatResult(std::move(r), v, slow);
    }
    Variant Eval() override
    {
        const Variant v = operand->Eval();
        if (v.kind() == VarKind::Integer && v.rawInt() != INT32_MIN)
            return Variant(-v.rawInt());
        if (v.kind() == VarKind::Double)
            return Variant(-v.rawDouble());
        return varNeg(v);
    }
    TfsExprPtr operand;
};

class InSetNode : public TfsExprNode {
public:
    Variant Eval() override { return Variant(EvalBool()); }
    bool EvalBool() override { return fsSetContains(set->items, l->Eval()); }
    TfsExprPtr l;
    std::unique_ptr<SetNode> set;
};

// `in` with an array on the right: elements in order, a null element between two makes a range.
class InArrayNode : public BinNode {
public:
    Variant Eval() override { return Variant(EvalBool()); }
    bool EvalBool() override
    {
        const Variant v = l->Eval();
        const Variant a = r->Eval();
        if (!a.isArray())
            throw varCastError();
        const std::vector<Variant>& items = a.arrayData()->items;
        for (size_t i = 0; i < items.size(); ++i) {
            if (i + 2 < items.size() && items[i + 1].isNull()) {
                if (varGreaterEq(v, items[i]) && varLessEq(v, items[i + 2]))
                    return true;
                i += 2;
                continue;
            }
            if (varEquals(v, items[i]))
                return true;
        }
        return false;
    }
};

class IsNode : public TfsExprNode {
public:
    Variant Eval() override { return Variant(EvalBool()); }
    bool EvalBool() override
    {
        TObject* obj = l->Eval().objectOrNull();
        if (!obj)
            return false;
        const QString cn = obj->className();
        if (cn != lastClass_) {
            lastClass_ = cn;
            TfsClassVariable* c = prog->FindClass(cn);
            lastResult_ = c ? c->InheritsFrom(className) : cn.compare(className, Qt::CaseInsensitive) == 0;
        }
        return lastResult_;
    }
    TfsExprPtr l;
    TfsProgram* prog = nullptr;
    QString className;

private:
    QString lastClass_;
    bool lastResult_ = false;
};

// ---- building ------------------------------------------------------------------------------------------

enum OpCode {
    opNone = 0,
    opGreat = 1,
    opLess = 2,
    opLessEq = 3,
    opGreatEq = 4,
    opNonEq = 5,
    opEq = 6,
    opPlus = 7,
    opMinus = 8,
    opOr = 9,
    opXor = 10,
    opMul = 11,
    opDivFloat = 12,
    opDivInt = 13,
    opMod = 14,
    opAnd = 15,
    opShl = 16,
    opShr = 17,
    opLeftBracket = 18,
    opRightBracket = 19,
    opNot = 20,
    opUnMinus = 21,
    opIn = 22,
    opIs = 23,
    opStrCat = 24,
    opOperand = 100
};

int priorityOf(int code)
{
    switch (code) {
    case opNone: return 7;
    case opGreat:
    case opLess:
    case opLessEq:
    case opGreatEq:
    case opNonEq:
    case opEq:
    case opIn:
    case opIs: return 4;
    case opPlus:
    case opStrCat:
    case opMinus:
    case opOr:
    case opXor: return 3;
    case opMul:
    case opDivFloat:
    case opDivInt:
    case opMod:
    case opAnd:
    case opShl:
    case opShr: return 2;
    case opLeftBracket: return 6;
    case opRightBracket: return 5;
    case opNot:
    case opUnMinus: return 1;
    default: return 0;
    }
}

int codeOf(const QString& t)
{
    static const QHash<QString, int> codes{
        {QStringLiteral(">"), opGreat},         {QStringLiteral("<"), opLess},         {QStringLiteral("<="), opLessEq},
        {QStringLiteral(">="), opGreatEq},      {QStringLiteral("<>"), opNonEq},       {QStringLiteral("="), opEq},
        {QStringLiteral("+"), opPlus},          {QStringLiteral("STRCAT"), opStrCat},  {QStringLiteral("-"), opMinus},
        {QStringLiteral("OR"), opOr},           {QStringLiteral("XOR"), opXor},        {QStringLiteral("*"), opMul},
        {QStringLiteral("/"), opDivFloat},      {QStringLiteral("DIV"), opDivInt},     {QStringLiteral("MOD"), opMod},
        {QStringLiteral("AND"), opAnd},         {QStringLiteral("SHL"), opShl},        {QStringLiteral("SHR"), opShr},
        {QStringLiteral("("), opLeftBracket},   {QStringLiteral(")"), opRightBracket}, {QStringLiteral("NOT"), opNot},
        {QStringLiteral("UNMINUS"), opUnMinus}, {QStringLiteral("IN"), opIn},          {QStringLiteral("IS"), opIs}};
    return codes.value(t.toUpper(), -1);
}

} // namespace

struct TfsExpressionBuilder::Node {
    int code = opOperand;
    TfsExprPtr operand;
    Node* left = nullptr;
    Node* right = nullptr;
    Node* parent = nullptr;
    int line = 0, column = 0;
    TfsVarType typ = fvtVariant;
    QString typeName;
    bool shortCircuit = false;
    int height = 0;   // evaluation depth below and including this node
    TfsExprPtr built; // the executable node, once made
    int priority() const { return code == opOperand ? 0 : priorityOf(code); }
    void replaceChild(Node* oldChild, Node* newChild)
    {
        if (left == oldChild)
            left = newChild;
        else if (right == oldChild)
            right = newChild;
        if (newChild)
            newChild->parent = this;
    }
};

bool fsAssignCompatible(TfsProgram* prog, TfsVarType t, const QString& tn, TfsVarType v, const QString& vn, bool operand)
{
    if (t == fvtVariant || v == fvtVariant)
        return t != fvtConstructor;
    switch (t) {
    case fvtInt: return v == fvtInt || v == fvtEnum || (operand && v == fvtFloat);
    case fvtBool: return v == fvtBool;
    case fvtFloat: return v == fvtInt || v == fvtFloat;
    case fvtChar:
    case fvtString: return v == fvtChar || v == fvtString;
    case fvtClass: {
        if (v != fvtClass)
            return false;
        if (tn.compare(vn, Qt::CaseInsensitive) == 0)
            return true;
        TfsClassVariable* c = prog ? prog->FindClass(vn) : nullptr;
        return c && c->InheritsFrom(tn);
    }
    case fvtArray: return v == fvtArray;
    case fvtEnum: return v == fvtInt || (v == fvtEnum && tn.compare(vn, Qt::CaseInsensitive) == 0);
    case fvtConstructor: return false;
    default: return true;
    }
}

TfsExpressionBuilder::TfsExpressionBuilder(TfsProgram* prog) : prog_(prog)
{
    all_.push_back(std::make_unique<Node>());
    root_ = all_.back().get();
    root_->code = opNone;
    current_ = root_;
}

TfsExpressionBuilder::~TfsExpressionBuilder() = default;

TfsExpressionBuilder::Node* TfsExpressionBuilder::attach(Node* node)
{
    if (!current_->left)
        current_->left = node;
    else
        current_->right = node;
    node->parent = current_;
    current_ = node;
    return node;
}

void TfsExpressionBuilder::AddOperand(TfsExprPtr operand, int line, int column, int height)
{
    all_.push_back(std::make_unique<Node>());
    Node* n = all_.back().get();
    n->code = opOperand;
    n->height = height;
    n->typ = operand->Typ;
    n->typeName = operand->TypeName;
    n->operand = std::move(operand);
    n->line = line;
    n->column = column;
    attach(n);
}

void TfsExpressionBuilder::AddOperator(const QString& text, int line, int column)
{
    const int code = codeOf(text);
    if (code < 0)
        return;
    if (code == opRightBracket) {
        Node* n = current_;
        while (n->parent && 5 >= n->priority())
            n = n->parent;
        if (n->code != opLeftBracket || !n->parent)
            return;
        Node* child = n->left;
        n->parent->replaceChild(n, child);
        current_ = child ? child : n->parent;
        return;
    }
    all_.push_back(std::make_unique<Node>());
    Node* op = all_.back().get();
    op->code = code;
    op->line = line;
    op->column = column;
    if (code == opLeftBracket || code == opNot || code == opUnMinus) {
        attach(op);
        return;
    }
    if ((current_->code == opNone || current_->code == opLeftBracket) && !current_->left) {
        attach(op);
        return;
    }
    const int p = priorityOf(code);
    Node* n = current_;
    while (n->parent && p >= n->parent->priority())
        n = n->parent;
    Node* parent = n->parent;
    parent->replaceChild(n, op);
    op->left = n;
    n->parent = op;
    current_ = op;
}

namespace {

struct TypePass {
    TfsProgram* prog;
    QString errorPos;
};

bool isComparison(int code)
{
    return code == opGreat || code == opLess || code == opLessEq || code == opGreatEq || code == opNonEq
           || code == opEq;
}

} // namespace

TfsExprPtr TfsExpressionBuilder::Finish(QString& errorPos)
{
    Node* top = root_->left;
    height_ = 0;
    if (!top)
        return std::make_unique<TfsConstNode>(Variant::null());
    top->parent = nullptr;
    errorPos.clear();

    // The operator nodes in post-order (left subtree, right subtree, node), gathered with an explicit stack:
    // a flat chain of many thousands of operators is as deep as it is long.
    std::vector<Node*> order;
    {
        std::vector<std::pair<Node*, bool>> stack{{top, false}};
        while (!stack.empty()) {
            auto [n, expanded] = stack.back();
            stack.pop_back();
            if (n->code == opOperand)
                continue;
            if (expanded) {
                order.push_back(n);
                continue;
            }
            stack.push_back({n, true});
            if (n->right)
                stack.push_back({n->right, false});
            if (n->left)
                stack.push_back({n->left, false});
        }
    }

    // The type pass, bottom-up.
    auto typeOf = [&](Node* n) {
        const int lh = n->left ? n->left->height : 0;
        const int rh = n->right ? n->right->height : 0;
        n->height = n->code == opLeftBracket ? lh : std::max(lh, rh) + 1;
        if (n->code == opLeftBracket) { // an unclosed bracket: its content
            if (n->left) {
                n->typ = n->left->typ;
                n->typeName = n->left->typeName;
            }
            return;
        }
        const TfsVarType L = n->left ? n->left->typ : fvtVariant;
        const QString LN = n->left ? n->left->typeName : QString();
        const TfsVarType R = n->right ? n->right->typ : fvtVariant;
        const QString RN = n->right ? n->right->typeName : QString();
        if (L == fvtBool && R == fvtBool)
            n->shortCircuit = true;
        bool ok;
        if (n->code == opIs && L == fvtClass && R == fvtClass) {
            ok = true;
        } else {
            ok = fsAssignCompatible(prog_, L, LN, R, RN, true);
            if (ok) {
                const int c = n->code;
                switch (L) {
                case fvtBool:
                    ok = c == opNonEq || c == opEq || c == opOr || c == opXor || c == opAnd || c == opNot;
                    break;
                case fvtChar:
                case fvtString: ok = isComparison(c) || c == opPlus || c == opStrCat || c == opIn; break;
                case fvtClass:
                case fvtArray: ok = c == opNonEq || c == opEq; break;
                default: break;
                }
            }
        }
        if (!ok && errorPos.isEmpty() && n->line != 0)
            errorPos = SyntaxPosText(n->line, n->column);
        n->typ = L;
        n->typeName = LN;
        if ((L == fvtInt && R == fvtFloat) || (L == fvtFloat && R == fvtInt))
            n->typ = fvtFloat;
        if (n->code == opDivFloat && L == fvtInt && R == fvtInt)
            n->typ = fvtFloat;
        if (isComparison(n->code) || n->code == opIn || n->code == opIs) {
            n->typ = fvtBool;
            n->typeName.clear();
        }
    };
    for (Node* n : order)
        typeOf(n);
    height_ = top->height;
    if (!errorPos.isEmpty())
        return nullptr;

    // Executable nodes, bottom-up: each takes its children's nodes.
    auto take = [](Node* n) -> TfsExprPtr {
        if (!n)
            return std::make_unique<TfsConstNode>(Variant::null());
        return n->code == opOperand ? std::move(n->operand) : std::move(n->built);
    };
    auto make = [&](Node* n) -> TfsExprPtr {
        if (n->code == opLeftBracket)
            return take(n->left);
        TfsExprPtr result;
        auto prepared = [&](auto node) {
            node->l = take(n->left);
            node->r = take(n->right);
            node->prepare();
            return node;
        };
        auto bin = [&](auto node) -> TfsExprPtr { return prepared(std::move(node)); };
        auto cmp = [&](auto node) -> TfsExprPtr { return makeCmpNode(prepared(std::move(node))); };
        switch (n->code) {
        case opPlus: result = twoLevel<AddRules>(bin(std::make_unique<AddNode>())); break;
        case opMinus: result = twoLevel<SubRules>(bin(std::make_unique<SubNode>())); break;
        case opMul: result = twoLevel<MulRules>(bin(std::make_unique<MulNode>())); break;
        case opDivFloat: result = bin(std::make_unique<DivNode>()); break;
        case opDivInt: result = twoLevel<IntDivRules>(bin(std::make_unique<IntDivNode>())); break;
        case opMod: result = twoLevel<ModRules>(bin(std::make_unique<ModNode>())); break;
        case opStrCat: result = bin(std::make_unique<StrCatNode>()); break;
        case opXor: result = bin(std::make_unique<VarOpNode<varXor>>()); break;
        case opShl: result = bin(std::make_unique<VarOpNode<varShl>>()); break;
        case opShr: result = bin(std::make_unique<VarOpNode<varShr>>()); break;
        case opAnd:
            result = n->shortCircuit ? bin(std::make_unique<AndSCNode>()) : bin(std::make_unique<VarOpNode<varAnd>>());
            break;
        case opOr:
            result = n->shortCircuit ? bin(std::make_unique<OrSCNode>()) : bin(std::make_unique<VarOpNode<varOr>>());
            break;
        case opEq: result = cmp(std::make_unique<CmpNode<Cmp::Eq>>()); break;
        case opNonEq: result = cmp(std::make_unique<CmpNode<Cmp::Ne>>()); break;
        case opLess: result = cmp(std::make_unique<CmpNode<Cmp::Lt>>()); break;
        case opGreat: result = cmp(std::make_unique<CmpNode<Cmp::Gt>>()); break;
        case opLessEq: result = cmp(std::make_unique<CmpNode<Cmp::Le>>()); break;
        case opGreatEq: result = cmp(std::make_unique<CmpNode<Cmp::Ge>>()); break;
        case opNot: {
            auto node = std::make_unique<NotNode>();
            node->operand = take(n->left);
            result = std::move(node);
            break;
        }
        case opUnMinus: {
            auto node = std::make_unique<NegNode>();
            node->operand = take(n->left);
            result = std::move(node);
            break;
        }
        case opIn: {
            TfsExprPtr right = take(n->right);
            if (auto* set = dynamic_cast<SetNode*>(right.get())) {
                auto node = std::make_unique<InSetNode>();
                node->l = take(n->left);
                right.release();
                node->set.reset(set);
                result = std::move(node);
            } else {
                auto node = std::make_unique<InArrayNode>();
                node->l = take(n->left);
                node->r = std::move(right);
                result = std::move(node);
            }
            break;
        }
        case opIs: {
            auto node = std::make_unique<IsNode>();
            node->l = take(n->left);
            node->prog = prog_;
            node->className = n->right ? n->right->typeName : QString();
            result = std::move(node);
            break;
        }
        default: result = std::make_unique<TfsConstNode>(Variant::null()); break;
        }
        result->Typ = n->typ;
        result->TypeName = n->typeName;
        return result;
    };
    for (Node* n : order)
        n->built = make(n);
    return take(top);
}

bool fsSplitSelfOperation(TfsExprPtr& expr, TfsCustomVariable* var, char& op)
{
    auto* bin = dynamic_cast<BinNode*>(operatorTree(expr.get()));
    if (!bin)
        return false;
    if (dynamic_cast<AddNode*>(bin))
        op = '+';
    else if (dynamic_cast<SubNode*>(bin))
        op = '-';
    else if (dynamic_cast<MulNode*>(bin))
        op = '*';
    else if (dynamic_cast<DivNode*>(bin))
        op = '/';
    else if (dynamic_cast<StrCatNode*>(bin))
        op = '&';
    else
        return false;
    if (op == '&') { // only `x := x & y`: the text is appended in place
        if (!bin->l || bin->l->PlainVariable() != var)
            return false;
        TfsExprPtr right = std::move(bin->r);
        expr = std::move(right);
        return true;
    }
    if (bin->l && bin->l->PlainVariable() == var) {
        TfsExprPtr right = std::move(bin->r);
        expr = std::move(right);
        return true;
    }
    // `x := y op x` reads x after y: fused only when y cannot change x (a constant or a variable).
    if ((op == '+' || op == '*') && bin->r && bin->r->PlainVariable() == var && var->Typ != fvtString
        && var->Typ != fvtVariant && var->Typ != fvtChar && bin->l && bin->l->DirectValue()) {
        TfsExprPtr left = std::move(bin->l);
        expr = std::move(left);
        return true;
    }
    return false;
}

bool fsCountingCondition(TfsExprNode* condition, TfsCustomVariable*& var, const Variant*& bound, bool& inclusive,
                         bool& fixed)
{
    const bool le = dynamic_cast<CmpNode<Cmp::Le>*>(condition) != nullptr;
    if (!le && !dynamic_cast<CmpNode<Cmp::Lt>*>(condition))
        return false;
    auto* c = static_cast<BinNode*>(condition);
    if (!c->l || !c->r || !c->l->PlainVariable() || !c->l->DirectValue() || !c->r->DirectValue())
        return false;
    var = c->l->PlainVariable();
    bound = c->r->DirectValue();
    fixed = !c->r->PlainVariable();
    inclusive = le;
    return true;
}

bool fsAppendPieces(TfsExprNode* expr, TfsCustomVariable* var, std::vector<TfsAppendPiece>& pieces)
{
    pieces.clear();
    TfsExprNode* n = operatorTree(expr);
    for (;;) {
        const bool add = dynamic_cast<AddNode*>(n) != nullptr;
        if (!add && !dynamic_cast<StrCatNode*>(n))
            break;
        auto* bin = static_cast<BinNode*>(n);
        if (!bin->l || !bin->r)
            return false;
        pieces.push_back({bin->r.get(), !add});
        n = operatorTree(bin->l.get());
    }
    if (pieces.empty() || n->PlainVariable() != var || !n->DirectValue())
        return false;
    std::reverse(pieces.begin(), pieces.end());
    return true;
}

TfsExprPtr fsMakeSetNode(std::vector<TfsSetItem> items)
{
    auto node = std::make_unique<SetNode>();
    node->items = std::move(items);
    node->Typ = fvtVariant;
    return node;
}

} // namespace ormivex
