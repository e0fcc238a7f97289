// Building expressions: the flat sequence of operands and operators of an `expr` element becomes a tree
// by the one priority table of all four languages, a type pass checks the operand types and marks boolean
// and/or for short-circuit evaluation, and the tree is turned into executable nodes with fast paths.
#pragma once

#include "engine/exec.h"

namespace ormivex {

// Whether a value of type (valueTyp, valueName) may be assigned to a target of type (targetTyp,
// targetName). `operand` allows an Extended value for an Integer target (inside expressions).
bool fsAssignCompatible(TfsProgram* prog, TfsVarType targetTyp, const QString& targetName, TfsVarType valueTyp,
                        const QString& valueName, bool operand = false);

// A set constructor as an operand.
TfsExprPtr fsMakeSetNode(std::vector<TfsSetItem> items);

// `x := x op y` (op + - * /), or `x := y op x` for + and * when x is neither String nor Variant: replaces
// `expr` by y and gives op, for the compound assignment. False (nothing changed) otherwise.
bool fsSplitSelfOperation(TfsExprPtr& expr, TfsCustomVariable* var, char& op);

// `x := x + a + b ...` (+ or the string concatenation operator, x the leftmost operand): the operands after
// x, left to right, and whether each is joined by the concatenation operator. The nodes stay owned by
// `expr`. False when the expression has another shape.
// `i <= x` or `i < x`, i a variable and x a value read in place (a constant or a variable): i, x and
// whether the bound is included; `fixed` tells a constant bound. False for other conditions.
bool fsCountingCondition(TfsExprNode* condition, TfsCustomVariable*& var, const Variant*& bound, bool& inclusive,
                         bool& fixed);

struct TfsAppendPiece {
    TfsExprNode* node;
    bool strcat;
};
bool fsAppendPieces(TfsExprNode* expr, TfsCustomVariable* var, std::vector<TfsAppendPiece>& pieces);

// `(a op b) op (c op d)` and the like over operands read in place, as one node (made by the builder): the
// typed entry points' plain case only, false where the operator tree decides. A statement storing the
// value reads it through these without the entry point's own call.
class TfsTwoLevelBase : public TfsExprNode {
public:
    Variant Eval() override { return tree->Eval(); }
    bool EvalBool() override { return tree->EvalBool(); }
    virtual bool plainInt(qint64& x) const = 0;
    virtual bool plainFloat(double& x) const = 0;
    virtual bool plainNum(TfsNum& x) const = 0;
    // Every operand a Double: the float result plainNum gives then; false for any other case.
    virtual bool plainDouble(double& x) const = 0;
    TfsExprPtr tree;
};

class TfsExpressionBuilder {
public:
    explicit TfsExpressionBuilder(TfsProgram* prog);
    ~TfsExpressionBuilder();

    // `height` is how deep the operand's own evaluation nests (its argument expressions; 0 for a plain one).
    // `line` and `column` place it for an error (0: no place).
    void AddOperand(TfsExprPtr operand, int line, int column, int height = 0);
    // Operator texts as the syntax tree has them (lower-cased): + - * / div mod and or xor shl shr not
    // unminus in is strcat = <> < > <= >= ( ).
    void AddOperator(const QString& text, int line, int column);
    // Builds the tree and runs the type pass. Returns the node, or null with errorPos set when the
    // operand types do not fit ("Incompatible types").
    // Neither pass recurses natively, so the number of operators is not bounded by the stack.
    TfsExprPtr Finish(QString& errorPos);
    // After Finish: the deepest nesting of evaluation in the expression (operators on the longest path plus
    // the operand heights). Evaluating recurses that deep, so the builder refuses expressions beyond a bound.
    int Height() const { return height_; }

private:
    struct Node;
    Node* attach(Node* node);
    TfsProgram* prog_;
    std::vector<std::unique_ptr<Node>> all_;
    Node* root_;
    Node* current_;
    int height_ = 0;
};

} // namespace ormivex
