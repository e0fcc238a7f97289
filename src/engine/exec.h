// The executable form of a compiled program: expression nodes and statements. The builder resolves every
// name to an item pointer, so running touches no names and no XML. Nodes have a generic Eval() and, where
// it pays, typed entry points (EvalBool for conditions); operator nodes take integer, float and string
// fast paths before the general variant rules. Control flow (break, continue, exit) is a set of flags on
// the program that owns the statement, tested after each statement.
#pragma once

#include <QRandomGenerator>
#include <QString>
#include <atomic>
#include <exception>
#include <algorithm>
#include <memory>
#include <vector>

#include "engine/script.h"
#include "engine/stack_guard.h"

namespace ormivex {

// Where the run-time error now leaving the statements arose: each statement list notes the statement an
// exception leaves, unless a statement was noted for that exception already, so the innermost one stays.
// Nothing is done while nothing fails.
struct TfsErrorPlace {
    std::exception_ptr error;
    QString Pos, Unit;
};

// The run-time state of the interpreter: everything running scripts change besides their programs' own
// items. Each thread has its own (fsInterpreter), so scripts run on different threads do not share call
// depths or error places. The one thing shared by the process is a pending stop request
// (fsRequestStop), which other threads and signal handlers set.
class TfsInterpreter {
public:
    int CallDepth = 0; // nested script procedure calls
    // This thread's stack limit for script calls (fsStackLimit), taken once as the state is made on its thread.
    const std::uintptr_t StackLimit = fsStackLimit();
    bool StackExhausted() const { return reinterpret_cast<std::uintptr_t>(__builtin_frame_address(0)) < StackLimit; }
    // Set while an Execute runs under a program chain that has an OnRunLine handler (only Execute sets it).
    // One per thread as the state is, kept as a thread variable of its own: every statement reads it, and
    // so it costs one load instead of three.
    static inline constinit thread_local bool LineNotify [[gnu::tls_model("initial-exec")]] = false;
    // Called once per pass of every loop when set (an embedder's step budget, such as a fuzzer's; null
    // normally). It may throw ScriptError to end the run. A thread variable for the same reason.
    using PassHook = void (*)();
    static inline constinit thread_local PassHook LoopPassHook [[gnu::tls_model("initial-exec")]] = nullptr;
    TfsErrorPlace ErrorPlace;
    // Documents created by scripts, so that freeing a document's root item can be refused.
    std::vector<ObjectRef> Documents;
    QRandomGenerator Random{1u}; // Random and Randomize
};

// The thread variables the statements read are reached at a fixed offset from the thread pointer
// (initial-exec), not through the general lookup: the program and its libraries are linked in at start.
extern constinit thread_local TfsInterpreter* fsThisInterpreter [[gnu::tls_model("initial-exec")]];
TfsInterpreter& fsNewInterpreter();
// This thread's interpreter state (made at its first use).
inline TfsInterpreter& fsInterpreter()
{
    if (TfsInterpreter* in = fsThisInterpreter) [[likely]]
        return *in;
    return fsNewInterpreter();
}
// The same while statements run: Execute and every procedure activation make it before any statement
// runs, so the statements read it without a test.
inline TfsInterpreter& fsRunningInterpreter()
{
    return *fsThisInterpreter;
}

// A pending stop request (fsRequestStop, set from any thread). fsStopNow drops the request and throws
// ScriptStopped.
extern std::atomic<bool> fsStopRequested;
[[noreturn]] void fsStopNow();
inline void fsCheckStop()
{
    if (fsStopRequested.load(std::memory_order_relaxed)) [[unlikely]]
        fsStopNow();
}

// Notes the statement at (line, column) of `unit` as the place of the error now leaving (line 0: none).
void fsNoteErrorPlace(int line, int column, const QString& unit);

// A stored value through the typed entry points' protocol (see TfsExprNode::EvalInt).
inline qint64 fsIntOf(const Variant& x, Variant& v, bool& slow)
{
    if (x.kind() == VarKind::Integer)
        return x.rawInt();
    v = x;
    slow = true;
    return 0;
}
inline double fsFloatOf(const Variant& x, Variant& v, bool& slow)
{
    if (x.kind() == VarKind::Double)
        return x.rawDouble();
    if (x.kind() == VarKind::Integer)
        return x.rawInt();
    v = x;
    slow = true;
    return 0;
}

// A number through the numeric entry point (TfsExprNode::EvalNum): an Integer or Int64 in `i`, a Double
// in `d`; kind Empty when the value is something else and was put into the caller's variant instead.
struct TfsNum {
    union {
        qint64 i;
        double d;
    };
    VarKind kind;
};
inline TfsNum fsNumInt(qint64 x)
{
    TfsNum n;
    n.i = x;
    n.kind = VarKind::Integer;
    return n;
}
inline TfsNum fsNumFloat(double x)
{
    TfsNum n;
    n.d = x;
    n.kind = VarKind::Double;
    return n;
}
inline TfsNum fsNumSlow()
{
    TfsNum n;
    n.i = 0;
    n.kind = VarKind::Empty;
    return n;
}
// A stored value through the numeric protocol (copied into `v` only when it is not a number). A Double's
// or Int64's bits are taken as they are.
[[gnu::always_inline]] inline TfsNum fsNumOf(const Variant& x, Variant& v)
{
    TfsNum n;
    n.kind = x.kind();
    if (n.kind == VarKind::Integer) [[likely]] {
        n.i = x.rawInt();
        return n;
    }
    if (n.kind == VarKind::Double || n.kind == VarKind::Int64) {
        n.i = x.rawInt64();
        return n;
    }
    v = x;
    return fsNumSlow();
}
// The same for a value the caller already holds in `v` (left there when it is not a number).
[[gnu::always_inline]] inline TfsNum fsNumIn(const Variant& v)
{
    TfsNum n;
    n.kind = v.kind();
    if (n.kind == VarKind::Integer) {
        n.i = v.rawInt();
        return n;
    }
    if (n.kind == VarKind::Double || n.kind == VarKind::Int64) {
        n.i = v.rawInt64();
        return n;
    }
    return fsNumSlow();
}
inline Variant fsNumVariant(const TfsNum& n)
{
    return n.kind == VarKind::Integer ? Variant(int(n.i)) : n.kind == VarKind::Int64 ? Variant(n.i) : Variant(n.d);
}
inline double fsNumDouble(const TfsNum& n)
{
    return n.kind == VarKind::Double ? n.d : double(n.i);
}

class TfsExprNode {
public:
    virtual ~TfsExprNode() = default;
    virtual Variant Eval() = 0;
    virtual bool EvalBool() { return Eval().toBool(); }
    // Typed entry points: the value as a plain number when it is one, else `slow` set and the value in
    // `v` for the variant rules (evaluated once either way). EvalInt's number is an Integer (32 bits);
    // EvalFloat's is an Integer or a Double read as a float, for consumers that take a float anyway.
    virtual qint64 EvalInt(Variant& v, bool& slow)
    {
        v = Eval();
        if (v.kind() == VarKind::Integer)
            return v.rawInt();
        slow = true;
        return 0;
    }
    virtual double EvalFloat(Variant& v, bool& slow)
    {
        v = Eval();
        if (v.kind() == VarKind::Double)
            return v.rawDouble();
        if (v.kind() == VarKind::Integer)
            return v.rawInt();
        slow = true;
        return 0;
    }
    // The numeric entry point for operands of no declared number type (Variant): an Integer, Int64 or
    // Double comes back as a plain number with its kind, anything else in `v` (kind Empty).
    virtual TfsNum EvalNum(Variant& v)
    {
        v = Eval();
        return fsNumIn(v);
    }
    // Writable nodes (designators) take a value; by-reference arguments are written back through this.
    virtual bool IsWritable() const { return false; }
    virtual void Write(const Variant&) {}
    // For a plain variable operand, the variable.
    virtual TfsCustomVariable* PlainVariable() const { return nullptr; }
    // Where the value can be read without evaluating (a constant, a variable without a value hook), or
    // null. Operators read such operands in place instead of copying them.
    virtual const Variant* DirectValue() const { return nullptr; }
    // The result is not needed (the last item of a call statement).
    virtual void SetResultNotNeeded() {}
    // The text of the expression, for the arguments of a macro (empty when none was kept).
    virtual QString SourceText() const { return QString(); }

    TfsVarType Typ = fvtVariant;
    TfsTypeName TypeName;
};

using TfsExprPtr = std::unique_ptr<TfsExprNode>;

// An argument that may go to a macro: the argument as it is, with its source text. Only such arguments
// keep a text, so the other nodes carry none.
class TfsSourceTextNode final : public TfsExprNode {
public:
    TfsSourceTextNode(TfsExprPtr node, QString text) : inner(std::move(node)), text_(std::move(text))
    {
        Typ = inner->Typ;
        TypeName = inner->TypeName;
    }
    Variant Eval() override { return inner->Eval(); }
    bool EvalBool() override { return inner->EvalBool(); }
    qint64 EvalInt(Variant& v, bool& slow) override { return inner->EvalInt(v, slow); }
    double EvalFloat(Variant& v, bool& slow) override { return inner->EvalFloat(v, slow); }
    bool IsWritable() const override { return inner->IsWritable(); }
    void Write(const Variant& v) override { inner->Write(v); }
    TfsCustomVariable* PlainVariable() const override { return inner->PlainVariable(); }
    const Variant* DirectValue() const override { return inner->DirectValue(); }
    void SetResultNotNeeded() override { inner->SetResultNotNeeded(); }
    QString SourceText() const override { return text_; }
    TfsExprPtr inner;

private:
    QString text_;
};

class TfsConstNode : public TfsExprNode {
public:
    explicit TfsConstNode(Variant v) : value(std::move(v)) {}
    Variant Eval() override { return value; }
    bool EvalBool() override { return value.toBool(); }
    qint64 EvalInt(Variant& v, bool& slow) override { return fsIntOf(value, v, slow); }
    double EvalFloat(Variant& v, bool& slow) override { return fsFloatOf(value, v, slow); }
    TfsNum EvalNum(Variant& v) override { return fsNumOf(value, v); }
    const Variant* DirectValue() const override { return &value; }
    Variant value;
};

// Reads a variable's stored value directly (variables without a value hook).
class TfsVarNode : public TfsExprNode {
public:
    explicit TfsVarNode(TfsCustomVariable* v) : var(v)
    {
        Typ = v->Typ;
        TypeName = v->TypeName;
    }
    Variant Eval() override { return var->Value; }
    bool EvalBool() override
    {
        return var->Value.kind() == VarKind::Boolean ? var->Value.rawBool() : var->Value.toBool();
    }
    qint64 EvalInt(Variant& v, bool& slow) override { return fsIntOf(var->Value, v, slow); }
    double EvalFloat(Variant& v, bool& slow) override { return fsFloatOf(var->Value, v, slow); }
    TfsNum EvalNum(Variant& v) override { return fsNumOf(var->Value, v); }
    bool IsWritable() const override { return !var->IsReadOnly; }
    void Write(const Variant& v) override { var->SetValue(v); }
    TfsCustomVariable* PlainVariable() const override { return var; }
    const Variant* DirectValue() const override { return &var->Value; }
    TfsCustomVariable* var;
};

// A set constructor: items, each a value or a range (hi set).
struct TfsSetItem {
    TfsExprPtr lo, hi;
};

bool fsSetContains(std::vector<TfsSetItem>& items, const Variant& value);
// The value of a set constructor: a variant array, a null element between the bounds of a range.
Variant fsSetValue(std::vector<TfsSetItem>& items);

// ---- statements --------------------------------------------------------------------------------------

class TfsStatement {
public:
    TfsStatement(TfsProgram* prog, TfsSourcePlace place)
        : Prog(prog), Unit(place.unit ? place.unit : fsUnitName(QString())), Line(place.line), Column(place.column)
    {}
    virtual ~TfsStatement() = default;
    // A plain statement list runs its items.
    virtual void Run() { RunItems(); }

    [[gnu::always_inline]] void RunItems()
    {
        for (auto& s : Items) {
            try {
                s->Run();
            } catch (...) {
                fsNoteErrorPlace(s->Line, s->Column, *s->Unit);
                throw;
            }
            if (Prog->Flags)
                return;
        }
    }
    [[gnu::always_inline]] void Notify()
    {
        const bool line = fsRunningInterpreter().LineNotify;
        if (line | fsStopRequested.load(std::memory_order_relaxed)) [[unlikely]] {
            if (line)
                Prog->RunLine(*Unit, PosText());
            fsCheckStop();
        }
    }

    // "line:column", or empty when the statement has no place.
    QString PosText() const;

    std::vector<std::unique_ptr<TfsStatement>> Items;
    TfsProgram* Prog;
    const QString* Unit;
    int Line, Column;
};

using TfsStmtPtr = std::unique_ptr<TfsStatement>;

} // namespace ormivex
