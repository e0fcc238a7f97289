// Running statements and calling script procedures. Loops test the program's request flags after the
// body; a `try` turns any exception into the script's ExceptionClassName/ExceptionMessage.
#include "engine/statements.h"
#include "engine/class_library.h"
#include "engine/designators.h"
#include "engine/value_rules.h"

#include "engine/stack_guard.h"

#include <cstring>
#include <memory>

namespace ormivex {

namespace {

constexpr int kBreakOrExit = TfsScript::BreakRequested | TfsScript::ExitRequested;
// How often an assignment or comparison leaves its all-Doubles way, or an assignment's two-level node its
// plain case, before it stops trying that way.
constexpr unsigned char kDoubleMissLimit = 8;

// Runs a loop's body once. False when the loop ends here (break or exit); a continue request ends only
// this pass and is cleared.
inline bool runLoopBody(TfsStatement& loop)
{
    if (auto hook = fsRunningInterpreter().LoopPassHook) [[unlikely]]
        hook();
    fsCheckStop(); // a loop with an empty body runs no statement
    loop.RunItems();
    int& flags = loop.Prog->Flags;
    if (flags) {
        if (flags & kBreakOrExit)
            return false;
        flags &= ~TfsScript::ContinueRequested;
    }
    return true;
}

// Stores a value into a plain variable as its SetValue would, without the virtual call for the common
// kinds.
inline void storeVar(TfsCustomVariable* var, Variant&& v)
{
    if (var->Kind() == TfsItemKind::Variable) {
        switch (var->Typ) {
        case fvtInt:
            if (v.kind() == VarKind::Integer) {
                var->Value = std::move(v);
                return;
            }
            var->Value.setInt(v.toInt());
            return;
        case fvtFloat: var->Value.setDouble(v.toDouble()); return;
        case fvtVariant:
        case fvtClass:
        case fvtArray:
        case fvtEnum: var->Value = std::move(v); return;
        default: break;
        }
    } else if (var->Kind() == TfsItemKind::Param) {
        var->Value = std::move(v);
        return;
    }
    var->SetValue(v);
}

} // namespace

// Integer and Extended variables take their value through the typed entry points.
template <bool AsInt>
inline void TfsAssignmentStmt::runTyped(TfsExprNode& node)
{
    Variant v;
    bool slow = false;
    if constexpr (AsInt) {
        const qint64 x = node.EvalInt(v, slow);
        if (!slow) {
            targetVar->Value.setInt(int(x));
            return;
        }
    } else {
        const double x = node.EvalFloat(v, slow);
        if (!slow) {
            targetVar->Value.setDouble(x);
            return;
        }
    }
    storeVar(targetVar, std::move(v));
}

// A Variant variable or a parameter stores the value as it comes.
inline void TfsAssignmentStmt::runNum(TfsExprNode& node)
{
    Variant v;
    const TfsNum n = node.EvalNum(v);
    if (n.kind == VarKind::Integer)
        targetVar->Value.setInt(int(n.i));
    else if (n.kind == VarKind::Double)
        targetVar->Value.setDouble(n.d);
    else if (n.kind == VarKind::Int64)
        targetVar->Value = Variant(n.i);
    else
        targetVar->Value = std::move(v);
}

void TfsAssignmentStmt::settleTyped()
{
    if (!targetVar) {
        typed_ = kWrite;
        return;
    }
    typed_ = kUntyped;
    if (targetVar->Kind() == TfsItemKind::Variable) {
        if (targetVar->Typ == fvtInt && value->Typ == fvtInt)
            typed_ = kTypedInt;
        else if (targetVar->Typ == fvtFloat && (value->Typ == fvtFloat || value->Typ == fvtInt))
            typed_ = kTypedFloat;
    }
    const bool asItComes = targetVar->Kind() == TfsItemKind::Param
                           || (targetVar->Kind() == TfsItemKind::Variable && targetVar->Typ == fvtVariant);
    if (typed_ == kUntyped && asItComes
        && (value->Typ == fvtVariant || value->Typ == fvtInt || value->Typ == fvtFloat))
        typed_ = kTypedNum;
    if (typed_ == kUntyped)
        return;
    const int by = typed_ - kTypedInt; // 0 Int, 1 Float, 2 Num
    if (const Variant* ref = value->DirectValue()) {
        ref_ = ref;
        typed_ = kIntRef + by;
    } else if (auto* two = dynamic_cast<const TfsTwoLevelBase*>(value.get())) {
        two_ = two;
        typed_ = kIntTwo + by;
    }
}

void TfsAssignmentStmt::missedPlain(unsigned char treeMode)
{
    if (++plainMisses_ < kDoubleMissLimit)
        return;
    tree_ = two_->tree.get();
    typed_ = treeMode;
}

[[gnu::always_inline]] inline void TfsAssignmentStmt::store()
{
settled:
    switch (typed_) {
    case kTypedUnknown:
        settleTyped();
        goto settled;
    case kWrite: target->Write(value->Eval()); return;
    case kUntyped: storeVar(targetVar, value->Eval()); return;
    case kTypedInt: runTyped<true>(*value); return;
    case kTypedFloat: runTyped<false>(*value); return;
    case kTypedNum: runNum(*value); return;
    case kNumRef:
        // The plain Integer and Double kinds are copied as they are; any other as the entry point gives it.
        if (ref_->kind() == VarKind::Double) {
            targetVar->Value.setDouble(ref_->rawDouble());
            return;
        }
        if (ref_->kind() == VarKind::Integer) {
            targetVar->Value.setInt(ref_->rawInt());
            return;
        }
        runNum(*value);
        return;
    case kDoubleTwo: {
        double x;
        if (two_->plainDouble(x)) [[likely]] {
            targetVar->Value.setDouble(x);
            return;
        }
        typed_ = kNumTwo;
        ++doubleMisses_;
        [[fallthrough]];
    }
    case kNumTwo: {
        TfsNum n;
        if (two_->plainNum(n)) [[likely]] {
            if (n.kind == VarKind::Double) {
                targetVar->Value.setDouble(n.d);
                if (doubleMisses_ < kDoubleMissLimit)
                    typed_ = kDoubleTwo;
            } else {
                targetVar->Value.setInt(int(n.i));
            }
            return;
        }
        runNum(*two_->tree);
        missedPlain(kNumTree);
        return;
    }
    case kIntRef:
        if (ref_->kind() == VarKind::Integer) {
            targetVar->Value.setInt(ref_->rawInt());
            return;
        }
        runTyped<true>(*value);
        return;
    case kFloatRef:
        if (ref_->kind() == VarKind::Double) {
            targetVar->Value.setDouble(ref_->rawDouble());
            return;
        }
        runTyped<false>(*value);
        return;
    case kIntTwo: {
        qint64 x;
        if (two_->plainInt(x)) [[likely]] {
            targetVar->Value.setInt(int(x));
            return;
        }
        runTyped<true>(*two_->tree);
        missedPlain(kIntTree);
        return;
    }
    case kFloatTwo: {
        double x;
        if (two_->plainFloat(x)) [[likely]] {
            targetVar->Value.setDouble(x);
            return;
        }
        runTyped<false>(*two_->tree);
        missedPlain(kFloatTree);
        return;
    }
    case kIntTree: runTyped<true>(*tree_); return;
    case kFloatTree: runTyped<false>(*tree_); return;
    case kNumTree: runNum(*tree_); return;
    default: return;
    }
}

void TfsAssignmentStmt::Run()
{
    Notify();
    store();
}

// `return value`: both line notes, the store, then exit. Only a run of the script sets or restores the
// line handler's flag, so it is the same at both notes; without it each note is the stop check alone.
void TfsReturnStmt::Run()
{
    if (fsRunningInterpreter().LineNotify) [[unlikely]]
        return runNoting();
    fsCheckStop();
    store();
    fsCheckStop(); // a stop requested while the value was made
    Prog->Flags |= TfsScript::ExitRequested;
}

void TfsReturnStmt::runNoting()
{
    TfsAssignmentStmt::Run();
    Notify();
    Prog->Flags |= TfsScript::ExitRequested;
}

bool TfsCompoundAssignStmt::intStep(qint64 x, qint64 y)
{
    qint64 r;
    if (!(intOp_ == kIntAdd   ? rules::intAdd(x, y, r)
          : intOp_ == kIntSub ? rules::intSub(x, y, r)
                              : rules::intMul(x, y, r)))
        return false;
    targetVar->Value.setInt(int(r));
    return true;
}

void TfsCompoundAssignStmt::Run()
{
    Notify();
    if (intOp_ == kIntUnknown) [[unlikely]] {
        const bool intTarget =
            targetVar
            && (targetVar->Typ == fvtInt || targetVar->Typ == fvtVariant || targetVar->Kind() == TfsItemKind::Param);
        intOp_ = !intTarget ? kIntNone : op == '+' ? kIntAdd : op == '-' ? kIntSub : op == '*' ? kIntMul : kIntNone;
    }
    // The target is read before the value: a value that calls a procedure may change the target, and
    // the operation takes the target as it was.
    if (!valueRef) {
        if (intOp_ != kIntNone && targetVar->Value.kind() == VarKind::Integer) {
            const qint64 x = targetVar->Value.rawInt();
            Variant v;
            bool slow = false;
            const qint64 y = value->EvalInt(v, slow);
            if (!slow) {
                if (intStep(x, y))
                    return;
                v = Variant(int(y));
            }
            targetVar->Value = Variant(int(x));
            return combine(v);
        }
        if (targetVar && targetVar->Value.kind() == VarKind::Double && op != '/' && op != '&'
            && (value->Typ == fvtFloat || value->Typ == fvtInt || value->Typ == fvtVariant)) {
            // A float in place: the value through the numeric entry point.
            const double x = targetVar->Value.rawDouble();
            Variant v;
            const TfsNum n = value->EvalNum(v);
            if (n.kind == VarKind::Double || n.kind == VarKind::Integer) {
                const double y = fsNumDouble(n);
                targetVar->Value.setDouble(op == '+'   ? rules::floatAdd(x, y)
                                           : op == '-' ? rules::floatSub(x, y)
                                                       : rules::floatMul(x, y));
                return;
            }
            targetVar->Value = Variant(x);
            return combine(n.kind == VarKind::Empty ? v : fsNumVariant(n));
        }
        Variant before = targetVar ? targetVar->Value : target->Eval();
        Variant r = value->Eval();
        if (targetVar)
            targetVar->Value = std::move(before); // unchanged: the same record again, so appends stay in place
        else
            return writeTarget(before, r);
        return combine(r);
    }
    if (intOp_ != kIntNone && targetVar->Value.kind() == VarKind::Integer && valueRef->kind() == VarKind::Integer
        && intStep(targetVar->Value.rawInt(), valueRef->rawInt()))
        return;
    const Variant r = *valueRef; // a copy: the value may be the target itself (x := x + x)
    combine(r);
}

void TfsCompoundAssignStmt::writeTarget(const Variant& cur, const Variant& r)
{
    if (op == '&')
        target->Write(cur.isString() ? Variant(cur.rawString() + r.toString()) : varAdd(cur, r));
    else
        target->Write(op == '+'   ? varAdd(cur, r)
                      : op == '-' ? varSub(cur, r)
                      : op == '*' ? varMul(cur, r)
                                  : varDiv(cur, r));
}

void TfsCompoundAssignStmt::combine(const Variant& r)
{
    if (op == '&') { // BasicScript's `x = x & y`: text concatenation when x holds text
        if (targetVar) {
            Variant& cur = targetVar->Value;
            if (cur.isString() && targetVar->Typ != fvtInt && targetVar->Typ != fvtFloat && targetVar->Typ != fvtBool) {
                cur.appendString(r.toString());
                return;
            }
            storeVar(targetVar, cur.isString() ? Variant(cur.rawString() + r.toString()) : varAdd(cur, r));
            return;
        }
        writeTarget(target->Eval(), r);
        return;
    }
    if (targetVar) {
        Variant& cur = targetVar->Value;
        const bool intTarget =
            targetVar->Typ == fvtInt || targetVar->Typ == fvtVariant || targetVar->Kind() == TfsItemKind::Param;
        if (intTarget && cur.kind() == VarKind::Integer && r.kind() == VarKind::Integer && op != '/') {
            const qint64 x = cur.rawInt(), y = r.rawInt();
            qint64 s;
            if (op == '+' ? rules::intAdd(x, y, s) : op == '-' ? rules::intSub(x, y, s) : rules::intMul(x, y, s)) {
                cur.setInt(int(s));
                return;
            }
        } else if (op == '+' && cur.isString() && r.isString() && targetVar->Typ != fvtInt && targetVar->Typ != fvtFloat
                   && targetVar->Typ != fvtBool) {
            cur.appendString(r.rawString());
            return;
        } else if (cur.kind() == VarKind::Double && (r.kind() == VarKind::Double || r.kind() == VarKind::Integer)
                   && op != '/') {
            const double y = r.toDouble();
            cur.setDouble(op == '+'   ? rules::floatAdd(cur.rawDouble(), y)
                          : op == '-' ? rules::floatSub(cur.rawDouble(), y)
                                      : rules::floatMul(cur.rawDouble(), y));
            return;
        }
        Variant res = op == '+'   ? varAdd(cur, r)
                      : op == '-' ? varSub(cur, r)
                      : op == '*' ? varMul(cur, r)
                                  : varDiv(cur, r);
        storeVar(targetVar, std::move(res));
        return;
    }
    writeTarget(target->Eval(), r);
}

template <char Op>
void TfsIntStepStmt<Op>::Run()
{
    // No line handler and no stop request: the notification does nothing, and the general path still
    // runs it when it takes over.
    Variant& x = targetVar->Value;
    if (!TfsInterpreter::LineNotify && !fsStopRequested.load(std::memory_order_relaxed)
        && x.kind() == VarKind::Integer && valueRef->kind() == VarKind::Integer) [[likely]] {
        const qint64 a = x.rawInt(), b = valueRef->rawInt();
        qint64 r;
        if (Op == '+' ? rules::intAdd(a, b, r) : rules::intSub(a, b, r)) [[likely]] {
            x.setInt(int(r));
            return;
        }
    }
    TfsCompoundAssignStmt::Run();
}

void TfsElemAssignStmt::Run()
{
    if (store) {
        Notify();
        // A plain value read in place (a variable, a constant, an element): stored here when it can be,
        // else the general way reads it again (reading has no effects).
        const Variant* in = valueRef ? valueRef : from ? from->peek() : nullptr;
        if (in && in->kind() < VarKind::String) {
            const Variant x = *in;
            if (store->storePlain(x))
                return;
        }
        store->Assign(*value, valueRef, from, numeric);
        return;
    }
    // The element is read without effects: when it is not a plain number of the kind the target takes,
    // the general path reads it again.
    if (!(TfsInterpreter::LineNotify | fsStopRequested.load(std::memory_order_relaxed))) [[likely]] {
        if (const Variant* e = load->peek()) [[likely]] {
            Variant& x = targetVar->Value;
            const VarKind k = e->kind();
            if (loadAs == kLoadInt) {
                if (k == VarKind::Integer) {
                    x.setInt(e->rawInt());
                    return;
                }
            } else if (loadAs == kLoadFloat) {
                if (k == VarKind::Double || k == VarKind::Integer) {
                    x.setDouble(rules::num(*e));
                    return;
                }
            } else if (k == VarKind::Integer || k == VarKind::Double || k == VarKind::Int64) {
                x = *e;
                return;
            }
        }
    }
    TfsAssignmentStmt::Run();
}

TfsAssignmentStmt* fsNewAssignment(TfsProgram* prog, TfsSourcePlace place, TfsExprPtr target, TfsExprPtr value,
                                   TfsCustomVariable* targetVar)
{
    auto* store = targetVar ? nullptr : dynamic_cast<TfsArrayElem1Node*>(target.get());
    auto* load = targetVar ? dynamic_cast<TfsArrayElem1Node*>(value.get()) : nullptr;
    if (load && !load->indexRef)
        load = nullptr;
    unsigned char loadAs = TfsElemAssignStmt::kLoadAsItComes;
    if (load) {
        if (targetVar->Kind() == TfsItemKind::Variable && targetVar->Typ == fvtInt)
            loadAs = TfsElemAssignStmt::kLoadInt;
        else if (targetVar->Kind() == TfsItemKind::Variable && targetVar->Typ == fvtFloat)
            loadAs = TfsElemAssignStmt::kLoadFloat;
        else if (!(targetVar->Kind() == TfsItemKind::Param
                   || (targetVar->Kind() == TfsItemKind::Variable && targetVar->Typ == fvtVariant)))
            load = nullptr;
    }
    TfsAssignmentStmt* s;
    if (store || load) {
        auto* e = new TfsElemAssignStmt(prog, place);
        e->store = store;
        e->load = load;
        e->loadAs = loadAs;
        e->valueRef = value->DirectValue();
        if (auto* elem = dynamic_cast<TfsArrayElem1Node*>(value.get()); elem && elem->indexRef)
            e->from = elem;
        e->numeric = value->Typ == fvtInt || value->Typ == fvtFloat || value->Typ == fvtVariant;
        s = e;
    } else {
        s = new TfsAssignmentStmt(prog, place);
    }
    s->target = std::move(target);
    s->value = std::move(value);
    s->targetVar = targetVar;
    return s;
}

TfsCompoundAssignStmt* fsNewCompoundAssignment(TfsProgram* prog, TfsSourcePlace place, char op, TfsExprPtr target,
                                               TfsExprPtr value, TfsCustomVariable* targetVar)
{
    const Variant* valueRef = value->DirectValue();
    // As the compound assignment's own integer case: a target that may take an Integer.
    const bool intTarget =
        targetVar
        && (targetVar->Typ == fvtInt || targetVar->Typ == fvtVariant || targetVar->Kind() == TfsItemKind::Param);
    TfsCompoundAssignStmt* s = !intTarget || !valueRef ? new TfsCompoundAssignStmt(prog, place, op)
                               : op == '+'               ? new TfsIntStepStmt<'+'>(prog, place)
                               : op == '-'               ? new TfsIntStepStmt<'-'>(prog, place)
                                                         : new TfsCompoundAssignStmt(prog, place, op);
    s->target = std::move(target);
    s->value = std::move(value);
    s->valueRef = valueRef;
    s->targetVar = targetVar;
    return s;
}

void TfsAppendStmt::Run()
{
    Notify();
    Variant& cur = targetVar->Value;
    constexpr size_t kMaxPieces = 8;
    if (!cur.isString() || pieces.size() > kMaxPieces) {
        storeVar(targetVar, value->Eval());
        return;
    }
    // The text the expression reads first; holding it keeps it while the pieces run (a piece may call a
    // procedure that changes x).
    Variant start = cur;
    Variant texts[kMaxPieces];
    const size_t n = pieces.size();
    for (size_t i = 0; i < n; ++i) {
        Variant p = pieces[i].node->Eval();
        if (!p.isString()) {
            if (pieces[i].strcat) {
                p = Variant(p.toString());
            } else {
                // A piece that is not text: the rest by the variant rules, from the text so far.
                for (size_t k = 0; k < i; ++k)
                    start.appendString(texts[k].rawString());
                Variant acc = varAdd(start, p);
                for (++i; i < n; ++i) {
                    const Variant q = pieces[i].node->Eval();
                    if (pieces[i].strcat && acc.isString())
                        acc.appendString(q.toString());
                    else
                        acc = varAdd(acc, q);
                }
                storeVar(targetVar, std::move(acc));
                return;
            }
        }
        texts[i] = std::move(p);
    }
    if (cur.sharesText(start)) {
        start = Variant(); // x's text is no longer shared with us: it grows in place
        for (size_t i = 0; i < n; ++i)
            cur.appendString(texts[i].rawString());
        return;
    }
    for (size_t i = 0; i < n; ++i)
        start.appendString(texts[i].rawString());
    storeVar(targetVar, std::move(start));
}

void TfsCallStmt::Run()
{
    Notify();
    if (!modificator) {
        designator->Eval();
        if (lateDesignator) [[unlikely]]
            settleLate();
        return;
    }
    if (var && var->Value.kind() == VarKind::Integer) {
        const int v = var->Value.rawInt();
        if (modificator == '+' ? v != INT32_MAX : v != INT32_MIN) {
            var->Value.setInt(modificator == '+' ? v + 1 : v - 1);
            return;
        }
    }
    const Variant cur = designator->Eval();
    designator->Write(modificator == '+' ? varAdd(cur, Variant(1)) : varSub(cur, Variant(1)));
}

// A late-bound designator that has bound: its bound node takes its place, so later runs call it directly.
// The late node is kept, as a call it is still in (a recursion through this statement) may return to it.
void TfsCallStmt::settleLate()
{
    if (TfsExprPtr bound = static_cast<TfsLateDesignatorNode*>(designator.get())->TakeBound()) {
        settled_ = std::move(designator);
        designator = std::move(bound);
        lateDesignator = false;
    }
}

void TfsIfStmt::Run()
{
    if (!chained) [[likely]] {
        // No else-if chain: the innermost `if` is this one, whose place the list notes.
        Notify();
        if (condition->EvalBool())
            RunItems();
        else if (elseList)
            elseList->RunItems(); // a plain list: its items run here, one native frame less per branch
        return;
    }
    runChain();
}

void TfsIfStmt::runChain()
{
    TfsIfStmt* s = this;
    try {
        for (;;) {
            s->Notify();
            if (s->condition->EvalBool()) {
                s->RunItems();
                return;
            }
            if (!s->elseList)
                return;
            if (!s->chained) {
                // The else list is a plain list: its items run here, one native frame less per branch.
                s->elseList->RunItems();
                return;
            }
            s = s->chained;
        }
    } catch (...) {
        // As the else list would note it: the place of the innermost `if` reached.
        if (s != this)
            fsNoteErrorPlace(s->Line, s->Column, *s->Unit);
        throw;
    }
}

TfsIfStmt::~TfsIfStmt()
{
    std::unique_ptr<TfsStatement> list = std::move(elseList);
    for (TfsIfStmt* next = chained; list && next;) {
        std::unique_ptr<TfsStatement> after = std::move(next->elseList);
        TfsIfStmt* following = next->chained;
        next->chained = nullptr;
        list.reset(); // frees `next`, whose else list is taken
        list = std::move(after);
        next = following;
    }
}

void TfsCaseStmt::Run()
{
    const Variant v = selector->Eval();
    Notify();
    for (auto& s : selectors)
        if (fsSetContains(s->set, v)) {
            s->RunItems();
            return;
        }
    if (elseList)
        elseList->Run();
}

void TfsRepeatStmt::Run()
{
    Notify();
    for (;;) {
        if (!runLoopBody(*this))
            break;
        const bool c = condition->EvalBool();
        if (inverse ? !c : c)
            break;
    }
    Prog->Flags &= ~TfsScript::BreakRequested;
}

void TfsWhileStmt::Run()
{
    Notify();
    while (condition->EvalBool()) {
        if (!runLoopBody(*this))
            break;
    }
    Prog->Flags &= ~TfsScript::BreakRequested;
}

void TfsForStmt::Run()
{
    const qint64 s = start->Eval().toInt();
    const qint64 e = end->Eval().toInt();
    Notify();
    Variant& v = var->Value;
    if (!down) {
        for (qint64 i = s; i <= e; ++i) {
            v.setInt(int(i));
            if (!runLoopBody(*this))
                break;
        }
    } else {
        for (qint64 i = s; i >= e; --i) {
            v.setInt(int(i));
            if (!runLoopBody(*this))
                break;
        }
    }
    Prog->Flags &= ~TfsScript::BreakRequested;
}

void TfsVbForStmt::Run()
{
    Variant cur = start->Eval();
    const Variant e = end->Eval();
    const Variant st = step ? step->Eval() : Variant(1);
    Notify();
    if (cur.kind() == VarKind::Integer && e.kind() == VarKind::Integer && st.kind() == VarKind::Integer) {
        // The counter stays between the start and the end, both Integers, so it always fits an Integer.
        const qint64 stp = st.rawInt(), last = e.rawInt();
        auto pass = [&](qint64 i) {
            var->Value.setInt(int(i));
            return runLoopBody(*this);
        };
        if (stp >= 0) {
            for (qint64 i = cur.rawInt(); i <= last && pass(i); i += stp) {
            }
        } else {
            for (qint64 i = cur.rawInt(); i >= last && pass(i); i += stp) {
            }
        }
    } else {
        const bool negative = varLess(st, Variant(0));
        for (;;) {
            if (negative ? !varGreaterEq(cur, e) : !varLessEq(cur, e))
                break;
            var->Value = cur;
            if (!runLoopBody(*this))
                break;
            cur = varAdd(cur, st);
        }
    }
    Prog->Flags &= ~TfsScript::BreakRequested;
}

void TfsCppForStmt::Run()
{
    Notify();
    if (init)
        init->Run();
    if (counter) {
        runCounting();
        return;
    }
    while (condition->EvalBool()) {
        if (!runLoopBody(*this))
            break;
        if (stepList)
            stepList->Run();
    }
    Prog->Flags &= ~TfsScript::BreakRequested;
}

void TfsCppForStmt::runCounting()
{
    if (inclusive)
        countWhile<true>();
    else
        countWhile<false>();
    Prog->Flags &= ~TfsScript::BreakRequested;
}

// Passes with a constant Integer bound and a constant step >= 0, the counter an Integer: the counter
// cannot drop below the Integer range, and a value within the bound fits it. False when the loop ends;
// true when the step is to be done by the step statement (the counter no longer an Integer, or leaving
// the Integer range).
template <bool Inclusive>
bool TfsCppForStmt::countFixed(int last, int by)
{
    Variant& i = counter->Value;
    for (;;) {
        if (!runLoopBody(*this))
            return false;
        if (i.kind() != VarKind::Integer)
            return true;
        const qint64 next = qint64(i.rawInt()) + by;
        if (Inclusive ? next <= last : next < last) {
            i.setInt(int(next));
            continue;
        }
        if (next > INT32_MAX)
            return true;
        i.setInt(int(next));
        return false;
    }
}

template <bool Inclusive>
void TfsCppForStmt::countWhile()
{
    Variant& i = counter->Value;
    // Only a program's Execute sets the line flag, and a nested one puts it back: it holds for the loop.
    const bool inlineStep = !TfsInterpreter::LineNotify;
    for (;;) {
        bool go;
        if (i.kind() == VarKind::Integer && bound->kind() == VarKind::Integer)
            go = Inclusive ? i.rawInt() <= bound->rawInt() : i.rawInt() < bound->rawInt();
        else
            go = condition->EvalBool();
        if (!go)
            return;
        if (fixedBounds && inlineStep && bound->kind() == VarKind::Integer && stepBy->kind() == VarKind::Integer
            && stepBy->rawInt() >= 0) {
            if (!countFixed<Inclusive>(bound->rawInt(), stepBy->rawInt()))
                return;
            stepList->Run();
            continue;
        }
        // Passes whose step and test stay on integers go round here; the counter just stored needs no
        // second look at its kind.
        bool stepDone = false;
        for (;;) {
            if (!runLoopBody(*this))
                return;
            if (!inlineStep || i.kind() != VarKind::Integer || stepBy->kind() != VarKind::Integer)
                break;
            qint64 next;
            if (!rules::intAdd(i.rawInt(), stepBy->rawInt(), next))
                break;
            i.setInt(int(next));
            stepDone = true;
            if (bound->kind() != VarKind::Integer)
                break;
            if (!(Inclusive ? next <= bound->rawInt() : next < bound->rawInt()))
                return;
            stepDone = false;
        }
        if (!stepDone)
            stepList->Run();
    }
}

void TfsTryStmt::Run()
{
    Notify();
    if (isExcept) {
        try {
            RunItems();
        } catch (const ScriptStopped&) {
            throw;
        } catch (const std::exception&) {
            const ScriptError e = fsCurrentExceptionAsScriptError();
            Prog->setVariable(QStringLiteral("ExceptionClassName"), e.className());
            Prog->setVariable(QStringLiteral("ExceptionMessage"), e.message());
            if (handler)
                handler->Run();
        }
        return;
    }
    auto runFinally = [this] {
        const int exitSaved = Prog->Flags & TfsScript::ExitRequested;
        Prog->Flags &= ~TfsScript::ExitRequested;
        if (handler)
            handler->Run();
        Prog->Flags = (Prog->Flags & ~TfsScript::ExitRequested) | exitSaved;
    };
    try {
        RunItems();
    } catch (...) {
        // The error goes on after the finally part: its place stays, unless the finally part raises.
        TfsErrorPlace place = fsInterpreter().ErrorPlace;
        runFinally();
        fsInterpreter().ErrorPlace = std::move(place);
        throw;
    }
    runFinally();
}

void TfsWithStmt::Run()
{
    hidden->Value = designator->Eval();
}

// ---- procedures ----------------------------------------------------------------------------------------

TfsProcVariable::TfsProcVariable(const QString& name, TfsVarType typ, const QString& typeName, TfsProgram* parent,
                                 bool isFunc)
    : TfsCustomVariable(name, typ, typeName), isFunc_(isFunc), parent_(parent)
{
    kind_ = TfsItemKind::Proc;
    IsReadOnly = true;
}

void TfsProcVariable::SetResult(std::unique_ptr<TfsCustomVariable> result)
{
    RefItem = result.get();
    frameReady_ = false;
    if (program_)
        program_->Add(result.release());
    else
        result_ = std::move(result);
}

TfsProgram* TfsProcVariable::makeProgram() const
{
    program_ = std::make_unique<TfsProgram>();
    program_->SetParent(parent_);
    if (result_)
        program_->Add(result_.release());
    for (int i = 0; i < Count(); ++i)
        program_->AddAlias(Params(i));
    return program_.get();
}

TfsProcVariable::~TfsProcVariable() = default;

static Variant resultOf(TfsCustomVariable* result)
{
    const Variant& v = result->Value;
    if (!v.isEmpty())
        return v;
    switch (result->Typ) {
    case fvtInt: return Variant(0);
    case fvtBool: return Variant(false);
    case fvtFloat: return Variant(0.0);
    case fvtString:
    case fvtChar: return Variant(QString());
    default: return v;
    }
}

namespace {

// Room for a call's values that constructs and destroys nothing: a value is moved into a cell and out again.
union FrameCell {
    Variant v;
    FrameCell() {}
    ~FrameCell() {}
};
constexpr size_t kFrameOnStack = 8;

// A call hands values between cells and variables whole: the bits carry the ownership along, so they are
// copied as they are (the whole value in one move), with no reference counts touched.
inline void relocateBits(Variant* to, const Variant* from)
{
    std::memcpy(static_cast<void*>(to), static_cast<const void*>(from), sizeof(Variant));
}
inline void swapBits(Variant* a, Variant* b)
{
    alignas(Variant) unsigned char t[sizeof(Variant)];
    std::memcpy(t, static_cast<const void*>(a), sizeof(Variant));
    relocateBits(a, b);
    std::memcpy(static_cast<void*>(b), t, sizeof(Variant));
}

// How a call's value reaches its reader. An activation hands over its Result as it ends, before the
// caller's values are back: moved out as a variant (Result is set afresh at the next call and given back
// to an outer activation), or read in place as a plain number by the typed entry points. `from` takes the
// value of a call that went another way.
struct TakeVariant {
    Variant operator()(TfsCustomVariable* result) const
    {
        if (!result)
            return Variant::null();
        Variant& r = result->Value;
        return r.isEmpty() ? resultOf(result) : Variant(std::move(r));
    }
    Variant from(Variant r) const { return r; }
};
struct TakeInt {
    Variant& v;
    bool& slow;
    qint64 operator()(TfsCustomVariable* result) const
    {
        if (result && result->Value.kind() == VarKind::Integer) [[likely]]
            return result->Value.rawInt();
        return from(TakeVariant()(result));
    }
    qint64 from(Variant r) const
    {
        v = std::move(r);
        if (v.kind() == VarKind::Integer)
            return v.rawInt();
        slow = true;
        return 0;
    }
};
struct TakeNum {
    Variant& v;
    TfsNum operator()(TfsCustomVariable* result) const
    {
        if (result) {
            const Variant& r = result->Value;
            if (r.kind() == VarKind::Integer) [[likely]]
                return fsNumInt(r.rawInt());
            if (r.kind() == VarKind::Double)
                return fsNumFloat(r.rawDouble());
        }
        return from(TakeVariant()(result));
    }
    TfsNum from(Variant r) const
    {
        v = std::move(r);
        return fsNumIn(v);
    }
};

// Runs op(i) for each slot i below n, unrolled for the usual small frames (the order does not matter:
// every slot is a different variable).
template <class Op>
[[gnu::always_inline]] inline void forEachSlot(size_t n, Op op)
{
    switch (n) {
    case 4: op(3); [[fallthrough]];
    case 3: op(2); [[fallthrough]];
    case 2: op(1); [[fallthrough]];
    case 1: op(0); [[fallthrough]];
    case 0: return;
    default:
        for (size_t i = 0; i < n; ++i)
            op(i);
    }
}

} // namespace

// One activation with the new values in `cells` (FrameCell storage, one per frame slot: the parameters'
// values in the first `nSet`, nothing in the others), which it takes over: no value is left owned by
// them, whatever bits remain. The procedure's variables
// take the values; a recursive activation first swaps the running activation's values into the cells
// (the locals it starts from are copied back) and gives them back when it ends, also by an exception.
// By-reference parameters are copied into `byRef` (events, hosts) before that.
template <class Take>
[[gnu::always_inline]] inline auto TfsProcVariable::activate(TfsInterpreter& in, Variant* cells, size_t nSet,
                                                             std::span<Variant> byRef, Take take)
{
    if (in.CallDepth >= fsMaxCallDepth || in.StackExhausted()) [[unlikely]] {
        for (size_t i = 0; i < nSet; ++i)
            cells[i] = Variant();
        throw ScriptError(QStringLiteral("Stack overflow"), QStringLiteral("EStackOverflow"));
    }
    Variant* const* frame = frame_.data();
    const bool outer = Executing;
    if (outer) {
        // The parameters swap; the others (Result among them) start empty.
        forEachSlot(frameSize_, [&](size_t i) __attribute__((always_inline)) {
            if (i < nSet) {
                swapBits(frame[i], cells + i);
            } else {
                relocateBits(cells + i, frame[i]);
                std::construct_at(frame[i]);
            }
        });
        if (!frameInherited_.empty()) [[unlikely]]
            for (const unsigned i : frameInherited_)
                *frame[i] = cells[i];
    } else {
        for (size_t i = 0; i < nSet; ++i) {
            std::destroy_at(frame[i]);
            relocateBits(frame[i], cells + i);
        }
        if (frameResult_)
            frameResult_->Value = Variant();
    }
    struct Leave {
        TfsProcVariable* proc;
        TfsInterpreter& in;
        Variant* cells;
        bool outer;
        [[gnu::always_inline]] ~Leave()
        {
            proc->frameProgram_->Flags = 0;
            proc->Executing = outer;
            --in.CallDepth;
            if (outer) {
                Variant* const* frame = proc->frame_.data();
                // The cells are done with: no need to empty them.
                forEachSlot(proc->frameSize_, [&](size_t i) __attribute__((always_inline)) {
                    frame[i]->~Variant();
                    relocateBits(frame[i], cells + i);
                });
            }
        }
    } leave{this, in, cells, outer};
    ++in.CallDepth;
    Executing = true;
    // Break and continue outside a loop stop the procedure's lists only.
    frameProgram_->Flags = 0;
    frameProgram_->Statements()->RunItems(); // the body is a plain list
    for (size_t i = 0; i < byRef.size(); ++i)
        if (Params(int(i))->IsVarParam)
            byRef[i] = Params(int(i))->Value;
    return take(frameResult_);
}

Variant TfsProcVariable::Call(std::span<Variant> args)
{
    if (!frameReady_) [[unlikely]]
        PrepareFrame();
    const size_t count = size_t(Count());
    const size_t n = std::min(count, args.size());
    const size_t need = Executing ? frame_.size() : count;
    FrameCell local[kFrameOnStack];
    std::unique_ptr<FrameCell[]> heap(need > kFrameOnStack ? new FrameCell[need] : nullptr);
    Variant* const c = heap ? &heap[0].v : &local[0].v;
    for (size_t i = 0; i < n; ++i)
        new (c + i) Variant(std::move(args[i]));
    for (size_t i = n; i < count; ++i)
        new (c + i) Variant(Params(int(i))->DefValue);
    return activate(fsInterpreter(), c, count, args.first(n), TakeVariant());
}

void TfsProcVariable::PrepareFrame()
{
    frame_.clear();
    frameInherited_.clear();
    for (int k = 0; k < Count(); ++k)
        frame_.push_back(&Params(k)->Value);
    for (TfsCustomVariable* local : Locals) {
        if (std::find(frame_.begin(), frame_.end(), &local->Value) != frame_.end())
            continue;
        for (const auto& inherited : Inherited)
            if (inherited.first == local)
                frameInherited_.push_back(unsigned(frame_.size()));
        frame_.push_back(&local->Value);
    }
    frameSize_ = unsigned(frame_.size());
    frameProgram_ = Program();
    frameResult_ = isFunc_ ? RefItem : nullptr;
    frameReady_ = true;
}

// Evaluates the arguments straight into the new frame's first cells (see CallArgs); on a failure the
// cells filled so far are emptied again.
[[gnu::always_inline]] static inline void evalArgs(const TfsExprPtr* arg, size_t n, unsigned numArgs, Variant* c)
{
    Variant* cell = c;
    // Bit 0: this argument through the numeric entry point; bit kPlainVarArgShift: a plain variable.
    unsigned mask = numArgs;
    const auto one = [&]() __attribute__((always_inline)) {
        if (mask & 1) {
            // Anything but a number arrives in the cell itself; a number replaces whatever the node left
            // there on its way (a text operand it converted), releasing it.
            Variant* v = new (cell) Variant();
            const TfsNum x = (*arg)->EvalNum(*v);
            if (x.kind == VarKind::Integer) [[likely]]
                v->setInt(int(x.i));
            else if (x.kind == VarKind::Double)
                v->setDouble(x.d);
            else if (x.kind == VarKind::Int64)
                *v = Variant(x.i);
        } else if (mask & 1u << kPlainVarArgShift) {
            // A plain variable's value, as its Eval gives it (a copy cannot fail).
            new (cell) Variant(static_cast<const TfsVarNode*>(arg->get())->var->Value);
        } else {
            new (cell) Variant((*arg)->Eval());
        }
        ++arg;
        ++cell;
        mask >>= 1;
    };
    try {
        // In order, unrolled for up to four arguments.
        switch (n) {
        case 4: one(); [[fallthrough]];
        case 3: one(); [[fallthrough]];
        case 2: one(); [[fallthrough]];
        case 1: one(); [[fallthrough]];
        case 0: break;
        default:
            for (size_t i = 0; i < n; ++i)
                one();
        }
    } catch (...) {
        if (mask & 1) // the failing argument's cell holds what it left there
            *cell = Variant();
        while (cell != c)
            *--cell = Variant();
        throw;
    }
}

// The cells on the stack for the usual small frame. The frame is laid out: a call node's usual call
// comes after its first call, which went through CallArgs.
template <class Take>
[[gnu::always_inline]] inline auto TfsProcVariable::callArgs(std::vector<TfsExprPtr>& args, unsigned numArgs, Take take)
{
    const size_t n = args.size();
    if (frameSize_ > kFrameOnStack || n > kFrameOnStack) [[unlikely]]
        if ((Executing ? frameSize_ : n) > kFrameOnStack)
            return take.from(callArgsLarge(args, numArgs));
    FrameCell cells[kFrameOnStack];
    evalArgs(args.data(), n, numArgs, &cells[0].v);
    return activate(fsInterpreter(), &cells[0].v, n, {}, take);
}

// A frame too large for the stack (a recursive activation of a procedure with many locals).
[[gnu::noinline]] Variant TfsProcVariable::callArgsLarge(std::vector<TfsExprPtr>& args, unsigned numArgs)
{
    const std::unique_ptr<FrameCell[]> cells(new FrameCell[frame_.size()]);
    const size_t n = args.size();
    evalArgs(args.data(), n, numArgs, &cells[0].v);
    return activate(fsInterpreter(), &cells[0].v, n, {}, TakeVariant());
}

Variant TfsProcVariable::CallArgs(std::vector<TfsExprPtr>& args, unsigned numArgs)
{
    if (!frameReady_) [[unlikely]]
        PrepareFrame();
    return callArgs(args, numArgs, TakeVariant());
}

// The usual call: the call path inline, with the first call and the general path out of line.
Variant TfsProcCallNode::Eval()
{
    if (varParams_ == 0) [[likely]]
        return proc->callArgs(args, numArgs_, TakeVariant());
    return generalCall();
}

// The typed entry points read the call's value where it arrives (no detour through the generic one).
qint64 TfsProcCallNode::EvalInt(Variant& v, bool& slow)
{
    const TakeInt take{v, slow};
    if (varParams_ == 0) [[likely]]
        return proc->callArgs(args, numArgs_, take);
    return take.from(generalCall());
}

TfsNum TfsProcCallNode::EvalNum(Variant& v)
{
    const TakeNum take{v};
    if (varParams_ == 0) [[likely]]
        return proc->callArgs(args, numArgs_, take);
    return take.from(generalCall());
}

Variant TfsProcVariable::Invoke()
{
    return Call({});
}

void TfsRaiseStmt::Run()
{
    Notify();
    if (!value) {
        if (std::current_exception())
            throw;
        throw ScriptError(QStringLiteral("Re-raising an exception only allowed in exception handler"));
    }
    const Variant v = value->Eval();
    if (auto* e = dynamic_cast<TScriptException*>(v.objectOrNull())) {
        ScriptError error(e->message, e->cls);
        delete e;
        throw error;
    }
    throw ScriptError(v.toText());
}

void TfsExceptOnStmt::Run()
{
    const ScriptError error = fsCurrentExceptionAsScriptError();
    // Which class the error answers as: its own when the program knows it, else Exception.
    TfsClassVariable* errorClass = Prog->FindClass(error.className());
    auto matches = [&](const QString& handlerClass) {
        if (handlerClass.compare(QLatin1String("Exception"), Qt::CaseInsensitive) == 0
            || handlerClass.compare(error.className(), Qt::CaseInsensitive) == 0)
            return true;
        return errorClass && errorClass->InheritsFrom(handlerClass);
    };
    for (Handler& h : handlers) {
        if (!matches(h.className))
            continue;
        if (!h.var) {
            h.body->RunItems();
            return;
        }
        // The handler may free E or raise it again: the object goes at the end unless it went already.
        const ObjectRef object(new TScriptException(errorClass && errorClass->InheritsFrom(QStringLiteral("Exception"))
                                                        ? errorClass->Name()
                                                        : QStringLiteral("Exception"),
                                                    error.message()));
        const Variant saved = h.var->Value;
        h.var->Value = Variant(object.get());
        struct Restore {
            TfsCustomVariable* var;
            const Variant& saved;
            const ObjectRef& object;
            ~Restore()
            {
                var->Value = saved;
                delete object.get();
            }
        } restore{h.var, saved, object};
        h.body->RunItems();
        return;
    }
    if (elseList) {
        elseList->RunItems();
        return;
    }
    throw;
}

} // namespace ormivex
