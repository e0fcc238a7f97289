// The statements of a compiled program. Each notifies OnRunLine where the language model says so, runs,
// and leaves break/continue/exit requests as flags on its program.
#pragma once

#include "engine/exec.h"
#include "engine/expressions.h"

namespace ormivex {

class TfsArrayElem1Node;

// target := value, with typed fast paths when the target is a plain variable.
class TfsAssignmentStmt : public TfsStatement {
public:
    using TfsStatement::TfsStatement;
    void Run() override;
    TfsExprPtr target; // a writable designator
    TfsExprPtr value;
    TfsCustomVariable* targetVar = nullptr; // plain variable target (no hook on writes)

protected:
    // The assignment itself, after the line note.
    [[gnu::always_inline]] inline void store();

private:
    // Through `node`'s typed entry point: the value's, or a two-level node's tree once its plain case failed.
    template <bool AsInt>
    [[gnu::always_inline]] inline void runTyped(TfsExprNode& node);
    [[gnu::always_inline]] inline void runNum(TfsExprNode& node);
    void settleTyped();
    // How a plain variable target takes the value (found at the first run): through the typed entry point,
    // or (Ref, Two) reading a value read in place or a two-level node's plain case first; kWrite: the
    // target is no plain variable and takes the value through its Write. kDoubleTwo is kNumTwo while the
    // node's operands keep coming as Doubles (back to kNumTwo at the first other case, for good after a few
    // such returns: mixed kinds would otherwise pay for both ways each time). A Two mode whose plain case
    // keeps failing (a product that widens each time) becomes a Tree mode, which runs the node's operator
    // tree through the typed entry point without trying the plain case.
    enum : unsigned char {
        kTypedUnknown, kWrite, kUntyped, kTypedInt, kTypedFloat, kTypedNum,
        kIntRef, kFloatRef, kNumRef, kIntTwo, kFloatTwo, kNumTwo, kDoubleTwo,
        kIntTree, kFloatTree, kNumTree
    };
    unsigned char typed_ = kTypedUnknown;
    unsigned char doubleMisses_ = 0;
    unsigned char plainMisses_ = 0;
    void missedPlain(unsigned char treeMode);
    union {
        const Variant* ref_ = nullptr;  // Ref: the value in place
        const TfsTwoLevelBase* two_;    // Two: the value's node
        TfsExprNode* tree_;             // Tree: the value's operator tree
    };
};

// target op= value: + - * / with variant rules; in place for integers, floats and string appends.
class TfsCompoundAssignStmt : public TfsStatement {
public:
    TfsCompoundAssignStmt(TfsProgram* prog, TfsSourcePlace place, char op) : TfsStatement(prog, place), op(op)
    {}
    void Run() override;
    char op;
    TfsExprPtr target;
    TfsExprPtr value;
    const Variant* valueRef = nullptr; // the value read in place (a constant or plain variable)
    TfsCustomVariable* targetVar = nullptr;

private:
    void combine(const Variant& r);
    void writeTarget(const Variant& cur, const Variant& r);
    // x op y into the target when the result is an Integer (false: nothing stored).
    bool intStep(qint64 x, qint64 y);
    // The integer case of `x := x op y` (x a plain variable that may take an Integer): + - * or none, found
    // at the first run.
    enum : unsigned char { kIntUnknown, kIntNone, kIntAdd, kIntSub, kIntMul };
    unsigned char intOp_ = kIntUnknown;
};

// `x := x + y` / `x := x - y` with x a plain variable that may take an Integer and y read in place: two
// Integers with an Integer sum are added here while no line handler or stop request is pending; anything
// else is the compound assignment's.
template <char Op>
class TfsIntStepStmt final : public TfsCompoundAssignStmt {
public:
    TfsIntStepStmt(TfsProgram* prog, TfsSourcePlace place) : TfsCompoundAssignStmt(prog, place, Op) {}
    void Run() override;
};

// `a[i] := value` with `a[i]` an element of a one-dimensional array variable (`store`), or `x := a[i]` with
// x a plain Integer, Extended or Variant variable or a parameter and i read in place (`load`): a plain
// number is written or read in place; anything else goes the general assignment's way.
class TfsElemAssignStmt final : public TfsAssignmentStmt {
public:
    using TfsAssignmentStmt::TfsAssignmentStmt;
    void Run() override;
    TfsArrayElem1Node* store = nullptr;
    TfsArrayElem1Node* load = nullptr;
    const Variant* valueRef = nullptr; // the stored value read in place, or null
    TfsArrayElem1Node* from = nullptr; // the stored value, an element with its index read in place, or null
    bool numeric = false;              // the stored value through the numeric entry point
    enum : unsigned char { kLoadInt, kLoadFloat, kLoadAsItComes };
    unsigned char loadAs = kLoadAsItComes;
};

// The statement for `target := value` (targetVar: the target as a plain variable, or null), and for
// `target := target op value`.
TfsAssignmentStmt* fsNewAssignment(TfsProgram* prog, TfsSourcePlace place, TfsExprPtr target, TfsExprPtr value,
                                   TfsCustomVariable* targetVar);
TfsCompoundAssignStmt* fsNewCompoundAssignment(TfsProgram* prog, TfsSourcePlace place, char op, TfsExprPtr target,
                                               TfsExprPtr value, TfsCustomVariable* targetVar);

// x := x + a + b ... on a variable that may hold text: while x holds text and the pieces are texts, they
// are appended to x's text in place (no copy of the text so far); otherwise the expression's own rules.
class TfsAppendStmt : public TfsStatement {
public:
    using TfsStatement::TfsStatement;
    void Run() override;
    TfsExprPtr target;
    TfsExprPtr value;                   // the whole expression
    std::vector<TfsAppendPiece> pieces; // its operands after x, owned by `value`
    TfsCustomVariable* targetVar = nullptr;
};

class TfsCallStmt : public TfsStatement {
public:
    using TfsStatement::TfsStatement;
    void Run() override;
    TfsExprPtr designator;
    char modificator = 0;             // 0, '+' or '-'
    TfsCustomVariable* var = nullptr; // x++ / x-- on a plain variable without a value hook
    bool lateDesignator = false;      // the designator binds at its first run (TfsLateDesignatorNode)

private:
    void settleLate();
    TfsExprPtr settled_; // the late node whose bound node now runs in its place
};

// An else-if chain runs and is freed in a loop: `chained` is the `if` that is the whole else list.
class TfsIfStmt : public TfsStatement {
public:
    using TfsStatement::TfsStatement;
    ~TfsIfStmt() override;
    void Run() override;
    TfsExprPtr condition;
    std::unique_ptr<TfsStatement> elseList;
    TfsIfStmt* chained = nullptr;

private:
    void runChain();
};

class TfsCaseSelector : public TfsStatement {
public:
    using TfsStatement::TfsStatement;
    std::vector<TfsSetItem> set;
};

class TfsCaseStmt : public TfsStatement {
public:
    using TfsStatement::TfsStatement;
    void Run() override;
    TfsExprPtr selector;
    std::vector<std::unique_ptr<TfsCaseSelector>> selectors;
    std::unique_ptr<TfsStatement> elseList;
};

class TfsRepeatStmt : public TfsStatement {
public:
    using TfsStatement::TfsStatement;
    void Run() override;
    TfsExprPtr condition;
    bool inverse = false;
};

class TfsWhileStmt : public TfsStatement {
public:
    using TfsStatement::TfsStatement;
    void Run() override;
    TfsExprPtr condition;
};

class TfsForStmt : public TfsStatement {
public:
    using TfsStatement::TfsStatement;
    void Run() override;
    TfsCustomVariable* var = nullptr;
    TfsExprPtr start, end;
    bool down = false;
};

class TfsVbForStmt : public TfsStatement {
public:
    using TfsStatement::TfsStatement;
    void Run() override;
    TfsCustomVariable* var = nullptr;
    TfsExprPtr start, end, step;
};

class TfsCppForStmt : public TfsStatement {
public:
    using TfsStatement::TfsStatement;
    void Run() override;
    std::unique_ptr<TfsStatement> init, stepList;
    TfsExprPtr condition;
    // `i <= x` / `i < x` with `i++` or `i += y` as the step: while i, x and y hold integers and no line
    // handler runs, the condition and the step are done inline.
    TfsCustomVariable* counter = nullptr;
    const Variant* bound = nullptr;
    const Variant* stepBy = nullptr;
    bool inclusive = false;
    bool fixedBounds = false; // the bound and the step are constants

private:
    void runCounting();
    template <bool Inclusive>
    void countWhile();
    template <bool Inclusive>
    bool countFixed(int last, int by);
};

class TfsTryStmt : public TfsStatement {
public:
    using TfsStatement::TfsStatement;
    void Run() override;
    std::unique_ptr<TfsStatement> handler;
    bool isExcept = true;
};

class TfsBreakStmt : public TfsStatement {
public:
    using TfsStatement::TfsStatement;
    void Run() override { Prog->Flags |= TfsScript::BreakRequested; }
};

class TfsContinueStmt : public TfsStatement {
public:
    using TfsStatement::TfsStatement;
    void Run() override { Prog->Flags |= TfsScript::ContinueRequested; }
};

class TfsExitStmt : public TfsStatement {
public:
    using TfsStatement::TfsStatement;
    void Run() override
    {
        Notify();
        Prog->Flags |= TfsScript::ExitRequested;
    }
};

// `return value`: Result := value, then exit, as one statement (one dispatch in the list instead of two).
// The line is noted twice as for the two statements it stands for.
class TfsReturnStmt final : public TfsAssignmentStmt {
public:
    using TfsAssignmentStmt::TfsAssignmentStmt;
    void Run() override;

private:
    [[gnu::noinline, gnu::cold]] void runNoting(); // with a line handler
};

class TfsWithStmt : public TfsStatement {
public:
    using TfsStatement::TfsStatement;
    void Run() override;
    TfsExprPtr designator;
    TfsCustomVariable* hidden = nullptr;
};

// `raise X`: raises X's class and message (an exception object, which is freed; any other value gives
// its text as the message). `raise` alone, in an exception handler, raises the handled error again.
class TfsRaiseStmt : public TfsStatement {
public:
    using TfsStatement::TfsStatement;
    void Run() override;
    TfsExprPtr value; // null: raise again
};

// An except part of `on E: EClass do ...` handlers: the first handler whose class is the handled error's
// class or one of its ancestors runs, with E holding an exception object of the error for that time;
// without one, the `else` list runs; with neither, the error goes on.
class TfsExceptOnStmt : public TfsStatement {
public:
    using TfsStatement::TfsStatement;
    void Run() override;
    struct Handler {
        QString className;
        TfsCustomVariable* var = nullptr; // E (owned by the program), or null for `on EClass do`
        std::unique_ptr<TfsStatement> body;
    };
    std::vector<Handler> handlers;
    std::unique_ptr<TfsStatement> elseList;
};

// The run-time error of an exception that is not a ScriptError (conversion, memory, std).
ScriptError fsCurrentExceptionAsScriptError();

} // namespace ormivex
