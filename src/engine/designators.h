// Designators: chains of items (variable, call, property, index, member of an automation object...) read
// or written at run time. The builder picks a specialised node for the common shapes (a plain variable, a
// call of a script procedure or host function, a character of a string variable, an element of an array
// variable) and the general chain for everything else.
#pragma once

#include "engine/exec.h"
#include "engine/syntax_tree.h"
#include "engine/xml.h"

namespace ormivex {

struct TfsDsgnStep {
    enum Kind {
        Var,      // a variable, constant or parameter (value hook honoured)
        ClassRef, // a class name, optionally with a value (a typecast)
        Proc,     // a script procedure call
        Method,   // a host function or method
        Property,
        IndexProp, // an indexed or default property: NAME.GET / NAME.SET
        Component, // an owned component member
        Event,
        ArrayIdx,   // an element of the array value before
        StringIdx,  // a character of the string value before
        OLE,        // a member of an automation object
        ConstValue, // a fixed value (an owned component found on the instance)
        Release,    // frees the object before (`delete`, `.Free` without a class member)
        Dynamic     // a member or index of a value known only at run time (an array element, a call's
                    // result): resolved from that value each time (`[` for an index)
    };
    Kind kind = Var;
    TfsCustomVariable* item = nullptr;
    std::vector<TfsExprPtr> args;
    QString name; // member name (automation, dynamic)
    QString pos;
};

class TfsDesignatorNode : public TfsExprNode {
public:
    explicit TfsDesignatorNode(TfsProgram* prog) : prog(prog) {}
    Variant Eval() override;
    void Write(const Variant& v) override;
    bool IsWritable() const override;
    void SetResultNotNeeded() override { resultNeeded = false; }

    TfsProgram* prog;
    std::vector<TfsDsgnStep> steps;
    bool resultNeeded = true;

private:
    Variant evalStep(size_t& k, const Variant& cur);
    Variant evalDynamic(size_t& k, const Variant& cur);
    void writeDynamic(size_t k, const Variant& value, std::vector<Variant>& values);
    void writeStep(size_t k, const Variant& value, std::vector<Variant>& values);
};

// A designator bound at its first evaluation, from a copy of its syntax-tree element.
class TfsLateDesignatorNode : public TfsExprNode {
public:
    TfsLateDesignatorNode(TfsProgram* prog, SyntaxNodePtr element);
    Variant Eval() override;
    // The typed entry points go to the bound node's own, as Eval does.
    bool EvalBool() override;
    qint64 EvalInt(Variant& v, bool& slow) override;
    double EvalFloat(Variant& v, bool& slow) override;
    TfsNum EvalNum(Variant& v) override;
    void Write(const Variant& v) override;
    bool IsWritable() const override { return true; }
    void SetResultNotNeeded() override { resultNeeded_ = false; }
    // The node bound at the first evaluation, for an owner that puts it in this node's place (null while
    // not bound): it then runs without this node's forwarding.
    TfsExprPtr TakeBound() { return std::move(bound_); }

private:
    void bind();
    TfsProgram* prog_;
    SyntaxNodePtr element_;
    TfsExprPtr bound_;
    bool resultNeeded_ = true;
};

// In the argument mask of TfsProcVariable::CallArgs, above the numeric bits (one per argument, up to
// eight): the arguments that are plain variable nodes (TfsVarNode itself), whose value is copied as it is.
constexpr unsigned kPlainVarArgShift = 8;

// A call of a script procedure with its argument expressions.
class TfsProcCallNode final : public TfsExprNode {
public:
    Variant Eval() override;
    qint64 EvalInt(Variant& v, bool& slow) override;
    TfsNum EvalNum(Variant& v) override;
    TfsProcVariable* proc = nullptr;
    std::vector<TfsExprPtr> args;

private:
    Variant generalCall(); // the first call, and calls that need the general path
    int varParams_ =
        -1; // 1: the general call (by-reference parameters, other argument counts); known at the first call
    unsigned numArgs_ = 0; // the arguments taken through the numeric entry point (TfsProcVariable::CallArgs)
};

// A method or property of the object held in a plain variable: `sl.Add(s)`, `sl.Count`. The variable is
// read in place; whether the method has by-reference parameters is known when the node is built.
class TfsObjectMemberNode final : public TfsExprNode {
public:
    Variant Eval() override;
    qint64 EvalInt(Variant& v, bool& slow) override;
    TfsNum EvalNum(Variant& v) override;
    bool IsWritable() const override { return isProperty && !member->IsReadOnly; }
    void Write(const Variant& v) override;
    TfsCustomVariable* var = nullptr;
    TfsCustomHelper* member = nullptr;
    bool isProperty = false;
    bool varParams = false;
    std::vector<TfsExprPtr> args;
};

// A call of a host function (no instance).
class TfsMethodCallNode : public TfsExprNode {
public:
    Variant Eval() override;
    TfsMethodHelper* method = nullptr;
    std::vector<TfsExprPtr> args;

private:
    int varParams_ = -1;
};

// A character of a String variable: s[i].
class TfsStringCharNode : public TfsExprNode {
public:
    Variant Eval() override;
    bool IsWritable() const override { return !var->IsReadOnly; }
    void Write(const Variant& v) override;
    TfsCustomVariable* var = nullptr;
    TfsExprPtr index;
};

// An element of an Array variable: a[i, j].
class TfsArrayElemNode : public TfsExprNode {
public:
    Variant Eval() override;
    TfsNum EvalNum(Variant& v) override;
    bool IsWritable() const override { return true; }
    void Write(const Variant& v) override;
    TfsCustomVariable* var = nullptr;
    std::vector<TfsExprPtr> indexes;
    TfsProgram* prog = nullptr; // the class lookup for indexes that go on into an element
};

// An element of an Array variable with one index: a[i]. One-dimensional arrays are read and written in
// place; anything else (another shape, an index out of bounds, a shared array) takes the general path.
class TfsArrayElem1Node : public TfsArrayElemNode {
public:
    Variant Eval() override;
    qint64 EvalInt(Variant& v, bool& slow) override;
    TfsNum EvalNum(Variant& v) override;
    void Write(const Variant& v) override;
    // Called once the index is in place: notes whether it is read in place.
    void prepare() { indexRef = indexes[0]->DirectValue(); }
    // The element read in place, with the index read in place: an Integer index within the bounds of a
    // one-dimensional array; null for anything else.
    const Variant* peek() const
    {
        return indexRef && indexRef->kind() == VarKind::Integer ? var->Value.element1(indexRef->rawInt()) : nullptr;
    }
    // Stores a value of an inline kind at an Integer index read in place, when the array takes it in place
    // (what Write does then); false, with nothing stored, for anything else.
    bool storePlain(const Variant& x)
    {
        return indexRef && indexRef->kind() == VarKind::Integer && x.kind() < VarKind::String
               && var->Value.setElement1(indexRef->rawInt(), x);
    }
    // What `Write(value.Eval())` does: the value first, then the index. `valueRef` is the value read in
    // place, `from` the value when it is an element with its index read in place (either may be null);
    // `numeric` takes the value through the numeric entry point (a number or a Variant).
    void Assign(TfsExprNode& value, const Variant* valueRef, TfsArrayElem1Node* from, bool numeric);
    const Variant* indexRef = nullptr; // the index read in place (a constant, a plain variable), or null

private:
    int index();
};

// Reads a variable through its value hook.
class TfsHookVarNode : public TfsVarNode {
public:
    using TfsVarNode::TfsVarNode;
    Variant Eval() override { return var->GetValue(); }
    bool EvalBool() override { return var->GetValue().toBool(); }
    qint64 EvalInt(Variant& v, bool& slow) override { return fsIntOf(var->GetValue(), v, slow); }
    double EvalFloat(Variant& v, bool& slow) override { return fsFloatOf(var->GetValue(), v, slow); }
    TfsNum EvalNum(Variant& v) override { return fsNumOf(var->GetValue(), v); }
    const Variant* DirectValue() const override { return nullptr; }
};

// Builds a designator element later (late binding); implemented by the builder.
TfsExprPtr fsBuildLateDesignator(TfsProgram* prog, const SyntaxNode& element);

ScriptError fsNilObjectError();
ScriptError fsIndexError();

} // namespace ormivex
