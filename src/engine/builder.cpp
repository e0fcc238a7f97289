// The program builder: walks the syntax tree of a parsed script and builds the program — variables,
// constants, procedures with their local programs, statements, expressions and designators. Procedures are
// declared in a first pass so that they can be called before their text. The first build error stops the
// build and is reported with the position of the element being built.
#include <QSet>
#include <algorithm>
#include <tuple>

#include "engine/designators.h"
#include "engine/expressions.h"
#include "engine/ilparser.h"
#include "engine/stack_guard.h"
#include "engine/statements.h"
#include "engine/syntax_tree.h"

namespace ormivex {

// Turns the text of a number or string literal leaf into its value; addExprItems wraps the result
// in a constant node whose type follows the value's kind.
Variant fsLiteralValue(const QString& text);

namespace {

// Raised by fail() from any depth of the build. Build turns it into the script's ErrorMsg, and
// BuildLate raises it again as a ScriptError with the same message.
struct BuildError {
    QString message;
};

[[noreturn]] void fail(const QString& message)
{
    throw BuildError{message};
}

QString quoted(const QString& name)
{
    return QStringLiteral("'") + name + QStringLiteral("'");
}

// Returns s itself when it has no ASCII capital and no code unit of 128 or above. For example
// "div" comes back unchanged and "AND" becomes "and". Any non-ASCII unit forces the full
// conversion, since such a character may have a lower-case form.
QString lower(const QString& s)
{
    // Operator texts are lower case already: share them instead of converting.
    for (QChar c : s) {
        const char16_t u = c.unicode();
        if ((u >= u'A' && u <= u'Z') || u >= 128)
            return s.toLower();
    }
    return s;
}

using K = SyntaxKind;

} // namespace

class TfsBuilder {
public:
    // cur_ starts at the main program; buildProcedureBody moves it into a procedure's local
    // program while that body is built.
    TfsBuilder(TfsScript* main, const TfsXMLItem* treeTypes, const TfsXMLItem* grammarTypes, bool declareVars)
        : main_(main), cur_(main), treeTypes_(treeTypes), grammarTypes_(grammarTypes), declareVars_(declareVars)
    {}

    // Builds the program from root, freeing each top-level part's subtree once it is built (a long
    // text's tree would otherwise stay whole until its last statement is built).
    void Build(SyntaxNode* root)
    {
        // One try encloses the whole build, so the first failure at any depth ends it and only
        // that failure is reported.
        try {
            // The with list starts empty, so the first name of a designator is looked up only
            // against with statements opened in this build.
            withList_.clear();
            cur_ = main_;
            setUnit(QString());
            declareProcedures(root);
            // c is a reference to the root's own pointer. The unpacked tree replaces the packed
            // part in place, and after the part is built and freed the slot is set to null, so the
            // root no longer holds a freed child.
            for (SyntaxNode*& c : root->children) {
                // The Types child is the treeTypes table that mapType reads during the whole
                // build, so it is neither built nor freed here.
                if (c->kind == K::Types) // the grammar's types stay with the tree
                    continue;
                if (c->form == SyntaxNode::Form::Packed) {
                    SyntaxNode* whole = SyntaxUnpack(*c).release();
                    delete c;
                    c = whole;
                }
                buildStatement(c, main_->statements_.get());
                // errorItem_ may point into c; its position text is copied out before c is
                // deleted, so a later report never reads a freed node.
                keepErrorPos();
                delete c;
                c = nullptr;
            }
        } catch (const BuildError& e) {
            report(e.message);
        } catch (const ScriptError& e) {
            report(e.message());
        } catch (const std::exception&) {
            // Any other standard exception is turned into its script error form, and its message
            // is reported like a build error's.
            report(fsCurrentExceptionAsScriptError().message());
        }
        keepErrorPos();
    }

    // Late binding: a designator built at run time, in its program.
    // `scope` is the program whose statement the designator is in (a procedure's local program or a main one).
    TfsExprPtr BuildLate(TfsProgram* scope, const SyntaxNode& element)
    {
        // In late mode an unknown name fails instead of becoming an implicit variable, and member
        // access on a nil object raises the nil-object error.
        late_ = true;
        cur_ = scope;
        try {
            // Errors reach the run-time caller as ScriptError, the type the running script
            // handles.
            return buildDesignator(&element, Mode::Plain);
        } catch (const BuildError& e) {
            throw ScriptError(e.message);
        }
    }

    // The text the tree was parsed from, for the source text of macro arguments: its lines (each without
    // a line break of its own), or else the whole text.
    QStringList lines;
    // Set by Compile when the script has no line list, or when some line holds a line break of its
    // own; in those cases the lines would not match the parser's line numbers.
    QString source;

private:
    // The text's lines as the parser counts them (the empty one after the last line break too), made
    // when a macro argument first needs them.
    QStringList sourceLines;

    // Constructor builds the operand of a new expression: its first name must be a class, and the
    // class's Create member is appended. Release builds a delete statement: a Free or Release step
    // is appended at the end.
    enum class Mode { Plain, Constructor, Release };

    // hidden is the variable that holds the with object during the body. prog is the program the
    // with statement is in; lookups made from any other program skip the entry.
    struct WithEntry {
        TfsCustomVariable* hidden;
        TfsProgram* prog;
    };

    void report(const QString& message)
    {
        // An empty message is still reported, as "Error".
        main_->ErrorMsg = message.isEmpty() ? QStringLiteral("Error") : message;
        // setErrorPos clears errorItem_, so whichever of the two was set last gives the reported
        // position.
        main_->ErrorPos = errorItem_ ? posOf(errorItem_) : errorPos_;
        main_->ErrorUnit = unit_;
    }

    // The error position is the pos of the last element passed here that has one; its text is only
    // read when an error is reported.
    void setPos(const SyntaxNode* x)
    {
        // Nodes without a position leave the previous one in place, so an error points at the
        // nearest enclosing element that has a position.
        if (x->hasPos())
            errorItem_ = x;
    }

    // Takes the error position's text out of the tree, which may go before the builder.
    void keepErrorPos()
    {
        if (errorItem_)
            setErrorPos(posOf(errorItem_));
    }

    void setErrorPos(const QString& pos)
    {
        errorPos_ = pos;
        errorItem_ = nullptr;
    }

    static QString posOf(const SyntaxNode* x) { return x->posText(); }
    // The place a statement built from x notes (x null: none).
    TfsSourcePlace placeOf(const SyntaxNode* x) const
    {
        return x ? TfsSourcePlace{x->line, x->column, unitName_} : TfsSourcePlace{0, 0, unitName_};
    }
    void setUnit(const QString& name)
    {
        unit_ = name;
        unitName_ = fsUnitName(name);
    }
    static const QString& text(const SyntaxNode* x) { return x->text; }
    static const SyntaxNode* child(const SyntaxNode* x, int i) { return x->child(i); }

    // Statements and expressions nest the builder as deep as they nest in the text: past what the
    // thread's stack allows, the nesting is refused at the element being built.
    static void guardStack()
    {
        // Checked at each statement and expression, so text nested deeper than the stack allows
        // gives a build error at that element instead of overflowing the stack.
        if (fsStackExhausted())
            fail(QStringLiteral("Nesting too deep"));
    }

    // Notes the line of a statement built from `at` (none when it has no position).
    void recordLine(const SyntaxNode* at)
    {
        if (!at || !at->hasPos())
            return;
        const int n = at->line;
        QList<int>& lines = main_->ExecutableLines[unit_];
        if (lines.isEmpty() || lines.last() < n) { // the usual case: a later line
            lines.append(n);
            return;
        }
        auto it = std::lower_bound(lines.begin(), lines.end(), n);
        if (*it != n)
            lines.insert(it, n);
    }

    // ---- types -----------------------------------------------------------------------------------------

    QString mapType(const QString& name) const
    {
        // The tree's types are searched before the grammar's. The first entry whose name matches
        // without regard to case gives its "type" property; with no match the name is used
        // unchanged.
        for (const TfsXMLItem* types : {treeTypes_, grammarTypes_}) {
            if (!types)
                continue;
            for (const TfsXMLItem* t : types->Children())
                if (t->Name.compare(name, Qt::CaseInsensitive) == 0)
                    return t->Prop(QStringLiteral("type"));
        }
        return name;
    }

    // The engine type of a declared type name; "Unknown type" for an unregistered class.
    // `declaring`: a procedure being declared, whose parameters so far are looked up first.
    void resolveType(const QString& declared, TfsVarType& typ, QString& typeName,
                     const TfsProcVariable* declaring = nullptr)
    {
        // While a procedure is being declared, its earlier parameters and Result are searched
        // before the current program's chain, as its local program will search them.
        const QString name = mapType(declared);
        TfsCustomVariable* item = declaring ? declaredLocal(declaring, name) : nullptr;
        if (!item)
            item = cur_->FindInChain(name);
        if (item) {
            typ = item->Typ;
            // A class item gives its own name as the type name, an enum item its enum type name,
            // and any other item the mapped name.
            typeName =
                item->Kind() == TfsItemKind::Class ? item->Name() : (item->Typ == fvtEnum ? item->TypeName.text() : name);
            return;
        }
        typ = cur_->TypeOf(name);
        typeName = name;
        // A name that the chain does not hold but that TypeOf classes as a class is taken as an
        // unregistered class and refused.
        if (typ == fvtClass)
            fail(QStringLiteral("Unknown type: ") + quoted(declared));
    }

    // New variables, parameters and Result start from these values: false, an empty string, 0 or
    // 0.0, 0 as the nil object, and null for every other type.
    static Variant initialValue(TfsVarType typ)
    {
        switch (typ) {
        case fvtBool: return Variant(false);
        case fvtChar:
        case fvtString: return Variant(QString());
        case fvtInt:
        case fvtFloat: return typ == fvtInt ? Variant(0) : Variant(0.0);
        case fvtClass: return Variant(0);
        default: return Variant::null();
        }
    }

    void checkCompatible(TfsVarType t, const QString& tn, const TfsExprNode& value)
    {
        if (!fsAssignCompatible(cur_, t, tn, value.Typ, value.TypeName))
            fail(QStringLiteral("Incompatible types: '%1', '%2'")
                     .arg(fsTypeToString(t, tn), fsTypeToString(value.Typ, value.TypeName)));
    }

    // ---- blocks and statements -------------------------------------------------------------------------

    // Declares the procedures of a block, also those inside its nested compound statements (in text
    // order, walked with a stack of its own).
    void declareProcedures(const SyntaxNode* block)
    {
        // Each stack entry is a node and the index of its next child. Only compound statements are
        // entered, so procedures nested inside a procedure's body are declared when that body is
        // built through buildBlock.
        std::vector<std::pair<const SyntaxNode*, std::size_t>> open{{block, 0}};
        while (!open.empty()) {
            const SyntaxNode* x = open.back().first;
            const std::size_t i = open.back().second++;
            if (i >= x->children.size()) {
                open.pop_back();
                continue;
            }
            const SyntaxNode* c = x->children[i];
            // A packed part is tested first, because its children are not there to look at until
            // it is unpacked.
            if (c->form == SyntaxNode::Form::Packed)
                declarePacked(c);
            else if (c->kind == K::Procedure || c->kind == K::Function)
                declareProcedure(c);
            else if (c->kind == K::CompoundStmt)
                open.push_back({c, 0});
        }
    }

    // The declarations of a packed top-level part, read from it unpacked for the time being: of a
    // procedure only what its declaration reads.
    void declarePacked(const SyntaxNode* part)
    {
        const bool procedure = part->kind == K::Procedure || part->kind == K::Function;
        // Only procedures and compound statements hold declarations that need the first pass;
        // other packed parts are left for Build to unpack.
        if (!procedure && part->kind != K::CompoundStmt)
            return;
        // For a procedure, only the Name, Type and Parameters children are unpacked; a compound
        // statement is unpacked whole.
        const auto header = [](SyntaxKind k) { return k == K::Name || k == K::Type || k == K::Parameters; };
        const SyntaxNodePtr whole = SyntaxUnpack(*part, procedure ? +header : nullptr);
        // KeepPos is destroyed before whole, also when a declaration fails, so the error
        // position's text is copied out while its node still exists.
        struct KeepPos { // the error position outlives the nodes
            TfsBuilder& b;
            ~KeepPos() { b.keepErrorPos(); }
        } keep{*this};
        if (procedure)
            declareProcedure(whole.get());
        else
            declareProcedures(whole.get());
    }

    void buildBlock(const SyntaxNode* x, TfsStatement* list)
    {
        // Procedures are declared before any statement of the block is built, so a call may come
        // before the procedure's text.
        declareProcedures(x);
        for (const SyntaxNode* c : x->children)
            buildStatement(c, list);
    }

    template <typename T>
    T* newStmt(const SyntaxNode* x)
    {
        // The statement belongs to the program being built and notes the place of x.
        return new T(cur_, placeOf(x));
    }

    // Adds a statement built from `at` to the list.
    void append(TfsStatement* list, TfsStatement* s, const SyntaxNode* at)
    {
        // The list takes ownership of s, and the line of at is added to the executable lines.
        list->Items.emplace_back(s);
        recordLine(at);
    }

    // Builds x as statements into `list`.
    void buildStatement(const SyntaxNode* x, TfsStatement* list)
    {
        // The position is set before anything else, so an error inside points here unless a deeper
        // element with a position was reached.
        setPos(x);
        guardStack();
        switch (x->kind) {
        case K::AssignStmt: buildAssign(x, list); break;
        case K::CallStmt: buildCall(x, list); break;
        case K::IfStmt: buildIf(x, list); break;
        case K::CaseStmt: buildCase(x, list); break;
        case K::ForStmt: buildFor(x, list); break;
        case K::VbForStmt: buildVbFor(x, list); break;
        case K::CppForStmt: buildCppFor(x, list); break;
        case K::WhileStmt: buildWhile(x, list); break;
        case K::RepeatStmt: buildRepeat(x, list); break;
        case K::TryStmt: buildTry(x, list); break;
        case K::Break: append(list, newStmt<TfsBreakStmt>(x), x); break;
        case K::Continue: append(list, newStmt<TfsContinueStmt>(x), x); break;
        case K::Exit: append(list, newStmt<TfsExitStmt>(x), x); break;
        case K::Return: buildReturn(x, list); break;
        case K::With: buildWith(x, list); break;
        case K::Delete: buildDelete(x, list); break;
        case K::CompoundStmt: buildCompound(x, list); break;
        case K::Uses: buildUses(x, list); break;
        case K::Var: declareVar(x, list); break;
        case K::Const: declareConst(x); break;
        case K::Procedure:
        // The declaration was made in the first pass; only the body is built here.
        case K::Function: buildProcedureBody(x); break;
        case K::Program: buildBlock(x, list); break;
        default:
            // A raise statement has no kind of its own and is recognised by its element name.
            if (x->name.compare(QLatin1String("raisestmt"), Qt::CaseInsensitive) == 0)
                buildRaise(x, list);
            break;
        }
    }

    // A block's statements go into the list it stands in, those of nested blocks too: walked with a
    // stack of its own, so blocks nested thousands deep need no deep recursion.
    void buildCompound(const SyntaxNode* block, TfsStatement* list)
    {
        // Nested compound statements are flattened into the same list with an explicit stack. Each
        // one still sets the error position.
        std::vector<std::pair<const SyntaxNode*, std::size_t>> open{{block, 0}};
        while (!open.empty()) {
            const SyntaxNode* x = open.back().first;
            const std::size_t i = open.back().second++;
            if (i >= x->children.size()) {
                open.pop_back();
                continue;
            }
            const SyntaxNode* c = x->children[i];
            if (c->kind == K::CompoundStmt) {
                setPos(c);
                open.push_back({c, 0});
            } else {
                buildStatement(c, list);
            }
        }
    }

    // Builds the statements inside x (a wrapper node such as thenstmt) into a new list.
    std::unique_ptr<TfsStatement> buildList(const SyntaxNode* x)
    {
        // A null x gives an empty list at place 0.
        auto list = std::make_unique<TfsStatement>(cur_, placeOf(x));
        if (x)
            for (const SyntaxNode* c : x->children)
                buildStatement(c, list.get());
        return list;
    }

    void buildAssign(const SyntaxNode* x, TfsStatement* list)
    {
        // The target must be writable; a read-only constant or a call result is refused before the
        // value is built.
        TfsExprPtr target = buildDesignator(child(x, 0), Mode::Plain);
        if (!target->IsWritable())
            fail(QStringLiteral("Left side cannot be assigned to"));
        int i = 1;
        char op = 0;
        // A Modificator child marks a compound assignment such as "+="; its first character is the
        // operator, and an empty text means '+'.
        if (const SyntaxNode* m = child(x, 1); m && m->kind == K::Modificator) {
            const QString t = text(m);
            op = t.isEmpty() ? '+' : char(t[0].unicode());
            i = 2;
        }
        const SyntaxNode* ex = child(x, i);
        if (!ex)
            fail(QStringLiteral("Expression expected"));
        TfsExprPtr value = buildExpr(ex);
        checkCompatible(target->Typ, target->TypeName, *value);
        TfsCustomVariable* var = target->PlainVariable();
        // A direct target is a plain variable, string variable or parameter without a value hook;
        // only such a target may be written without going through its designator.
        const bool direct = var
                            && (var->Kind() == TfsItemKind::Variable || var->Kind() == TfsItemKind::StringVariable
                                || var->Kind() == TfsItemKind::Param)
                            && !var->OnGetVarValue;
        // A plain assignment to a direct string or Variant target whose value can be split into
        // append pieces becomes an append statement. A Variant target needs more than one piece
        // for this.
        if (!op && direct && (var->Typ == fvtString || var->Typ == fvtVariant)) {
            std::vector<TfsAppendPiece> pieces;
            if (fsAppendPieces(value.get(), var, pieces) && (var->Typ == fvtString || pieces.size() > 1)) {
                auto* s = newStmt<TfsAppendStmt>(x);
                s->target = std::move(target);
                s->value = std::move(value);
                s->pieces = std::move(pieces);
                s->targetVar = var;
                append(list, s, x);
                return;
            }
        }
        // For a direct target, fsSplitSelfOperation may supply an operator so that the assignment
        // is built as a compound one; when it returns false, op is 0 again and a plain assignment
        // is built.
        if (!op && direct && !fsSplitSelfOperation(value, var, op))
            op = 0;
        if (op) {
            append(list,
                   fsNewCompoundAssignment(cur_, placeOf(x), op, std::move(target), std::move(value),
                                           direct ? var : nullptr),
                   x);
            return;
        }
        append(list, fsNewAssignment(cur_, placeOf(x), std::move(target), std::move(value), direct ? var : nullptr),
               x);
    }

    void buildCall(const SyntaxNode* x, TfsStatement* list)
    {
        auto* s = newStmt<TfsCallStmt>(x);
        // owner frees the statement if the designator or a check fails before the statement
        // reaches the list.
        std::unique_ptr<TfsStatement> owner(s);
        const SyntaxNode* m = child(x, 1);
        const bool modified = m && m->kind == K::Modificator;
        // Only an unmodified call notes its designator, so warnImplicit can tell a lone name used
        // as a call statement.
        callDesignator_ = modified ? nullptr : child(x, 0);
        s->designator = buildDesignator(child(x, 0), Mode::Plain);
        callDesignator_ = nullptr;
        if (modified) {
            const QString t = text(m);
            s->modificator = t.isEmpty() ? '+' : char(t[0].unicode());
            if (!s->designator->IsWritable())
                fail(QStringLiteral("Left side cannot be assigned to"));
            // With a modificator, as in "x++", a plain variable of type Integer or Variant, or any
            // parameter, without a value hook, is kept in s->var for the direct path.
            TfsCustomVariable* v = s->designator->PlainVariable();
            if (v && !v->OnGetVarValue && (v->Kind() == TfsItemKind::Variable || v->Kind() == TfsItemKind::Param)
                && (v->Typ == fvtInt || v->Typ == fvtVariant || v->Kind() == TfsItemKind::Param))
                s->var = v;
        } else {
            s->designator->SetResultNotNeeded();
            // Notes whether the call resolves its chain at run time.
            s->lateDesignator = dynamic_cast<TfsLateDesignatorNode*>(s->designator.get()) != nullptr;
        }
        append(list, owner.release(), x);
    }

    // An else-if chain is built in a loop: an `else` that holds just an `if` goes on with that `if`
    // inside its list, so a chain of thousands of branches needs no deep recursion.
    void buildIf(const SyntaxNode* x, TfsStatement* list)
    {
        // The first if goes into the caller's list and each later if into the else list of the one
        // before. For "if a then p else if b then q else r", s1 gets an empty else list L1, s2 is
        // appended into L1 and set as s1's chained statement, and s2's else list is built from r.
        TfsIfStmt* previous = nullptr;
        for (;;) {
            auto* s = newStmt<TfsIfStmt>(x);
            std::unique_ptr<TfsStatement> owner(s);
            s->condition = buildExpr(child(x, 0));
            const SyntaxNode* chained = nullptr;
            for (const SyntaxNode* c : x->children) {
                if (c->kind == K::ThenStmt) {
                    for (const SyntaxNode* cc : c->children)
                        buildStatement(cc, s);
                } else if (c->kind == K::ElseStmt) {
                    // An else holding exactly one if is not built now: its list is left empty for
                    // the next pass of the loop to fill.
                    if (c->count() == 1 && c->children[0]->kind == K::IfStmt) {
                        s->elseList = std::make_unique<TfsStatement>(cur_, placeOf(c));
                        chained = c->children[0];
                    } else {
                        s->elseList = buildList(c);
                    }
                }
            }
            append(list, owner.release(), x);
            if (previous)
                previous->chained = s;
            if (!chained)
                return;
            previous = s;
            list = s->elseList.get();
            x = chained;
            setPos(x);
        }
    }

    std::vector<TfsSetItem> buildSet(const SyntaxNode* x)
    {
        // A Range marker makes the next expression the upper end of the item before. [1, 3..5]
        // gives {1, none} and {3, 5}.
        std::vector<TfsSetItem> items;
        bool range = false;
        for (const SyntaxNode* c : x->children) {
            const SyntaxKind n = c->kind;
            if (n == K::Range) {
                range = true;
            } else if (n == K::Expr) {
                TfsExprPtr e = buildExpr(c);
                // An item that already has an upper end is never overwritten; the expression then
                // starts a new item.
                if (range && !items.empty() && !items.back().hi) {
                    items.back().hi = std::move(e);
                } else {
                    items.push_back({std::move(e), nullptr});
                }
                range = false;
            }
        }
        return items;
    }

    void buildCase(const SyntaxNode* x, TfsStatement* list)
    {
        auto* s = newStmt<TfsCaseStmt>(x);
        std::unique_ptr<TfsStatement> owner(s);
        // Child 0 is the selector. A selector child needs exactly two children, its set and its
        // statement, or it is skipped.
        s->selector = buildExpr(child(x, 0));
        for (int i = 1; i < x->count(); ++i) {
            const SyntaxNode* c = child(x, i);
            if (c->kind == K::CaseSelector) {
                setPos(c);
                if (c->count() != 2)
                    continue;
                auto sel = std::make_unique<TfsCaseSelector>(cur_, placeOf(c));
                sel->set = buildSet(child(c, 0));
                buildStatement(child(c, 1), sel.get());
                s->selectors.push_back(std::move(sel));
            } else if (i == x->count() - 1) {
                s->elseList = std::make_unique<TfsStatement>(cur_, placeOf(c));
                buildStatement(c, s->elseList.get());
            }
        }
        append(list, owner.release(), x);
    }

    // The loop variable: a variable (not a parameter) of type Integer, Extended or Variant.
    TfsCustomVariable* loopVariable(const SyntaxNode* ident)
    {
        // An undeclared name becomes an implicit Variant variable unless declarations are
        // required; being a Variant, it passes the numeric check below.
        setPos(ident);
        const QString name = text(ident);
        TfsCustomVariable* v = cur_->FindInChain(name);
        if (!v) {
            if (declareVars_)
                fail(QStringLiteral("Undeclared identifier: ") + quoted(name));
            v = implicitVariable(name);
        }
        warnImplicit(v, ident, false);
        // Constants are refused as read-only. Parameters, procedures and non-numeric variables are
        // refused by kind or type.
        if ((v->Kind() != TfsItemKind::Variable && v->Kind() != TfsItemKind::StringVariable) || v->IsReadOnly
            || (v->Typ != fvtInt && v->Typ != fvtFloat && v->Typ != fvtVariant))
            fail(QStringLiteral("For loop variable must be numeric variable"));
        return v;
    }

    void buildFor(const SyntaxNode* x, TfsStatement* list)
    {
        auto* s = newStmt<TfsForStmt>(x);
        std::unique_ptr<TfsStatement> owner(s);
        s->var = loopVariable(child(x, 0));
        s->start = buildExpr(child(x, 1));
        checkCompatible(s->var->Typ, s->var->TypeName, *s->start);
        int i = 2;
        // The children are the variable, the start, an optional Downto marker, the end and the
        // body; the marker shifts the end and the body one place on.
        if (const SyntaxNode* d = child(x, 2); d && d->kind == K::Downto) {
            s->down = true;
            i = 3;
        }
        s->end = buildExpr(child(x, i));
        checkCompatible(s->var->Typ, s->var->TypeName, *s->end);
        if (const SyntaxNode* body = child(x, i + 1))
            buildStatement(body, s);
        append(list, owner.release(), x);
    }

    void buildVbFor(const SyntaxNode* x, TfsStatement* list)
    {
        auto* s = newStmt<TfsVbForStmt>(x);
        std::unique_ptr<TfsStatement> owner(s);
        s->var = loopVariable(child(x, 0));
        s->start = buildExpr(child(x, 1));
        checkCompatible(s->var->Typ, s->var->TypeName, *s->start);
        s->end = buildExpr(child(x, 2));
        checkCompatible(s->var->Typ, s->var->TypeName, *s->end);
        int i = 3;
        // An Expr at child 3 is the step; the children from the first one after it form the loop
        // body.
        if (const SyntaxNode* st = child(x, 3); st && st->kind == K::Expr) {
            s->step = buildExpr(st);
            checkCompatible(s->var->Typ, s->var->TypeName, *s->step);
            i = 4;
        }
        for (; i < x->count(); ++i)
            buildStatement(child(x, i), s);
        append(list, owner.release(), x);
    }

    void buildCppFor(const SyntaxNode* x, TfsStatement* list)
    {
        auto* s = newStmt<TfsCppForStmt>(x);
        std::unique_ptr<TfsStatement> owner(s);
        // The init and step parts get lists of their own, so each runs as one statement list apart
        // from the loop body.
        s->init = std::make_unique<TfsStatement>(cur_, placeOf(x));
        if (const SyntaxNode* c = child(x, 0))
            buildStatement(c, s->init.get());
        s->condition = buildExpr(child(x, 1));
        s->stepList = std::make_unique<TfsStatement>(cur_, placeOf(x));
        if (const SyntaxNode* c = child(x, 2))
            buildStatement(c, s->stepList.get());
        for (int i = 3; i < x->count(); ++i)
            buildStatement(child(x, i), s);
        TfsCustomVariable* var = nullptr;
        bool boundFixed = false;
        // A loop such as "for (i = 0; i < n; i++)" may run as a counter. The condition must
        // compare a variable with a bound, and the step list must hold one statement on that same
        // variable.
        if (fsCountingCondition(s->condition.get(), var, s->bound, s->inclusive, boundFixed)
            && s->stepList->Items.size() == 1
            && (var->Typ == fvtInt || var->Typ == fvtVariant || var->Kind() == TfsItemKind::Param)) {
            // Static, so the pointer stored in stepBy stays valid for as long as the statement
            // exists.
            static const Variant one(1);
            TfsStatement* step = s->stepList->Items[0].get();
            bool stepFixed = true;
            if (auto* inc = dynamic_cast<TfsCallStmt*>(step); inc && inc->var == var && inc->modificator == '+')
                s->stepBy = &one;
            else if (auto* add = dynamic_cast<TfsCompoundAssignStmt*>(step);
                     add && add->targetVar == var && add->op == '+' && add->value->DirectValue()) {
                s->stepBy = add->value->DirectValue();
                // A step taken from a variable may change while the loop runs, so only a literal
                // step counts as fixed.
                stepFixed = !add->value->PlainVariable();
            }
            // counter is set only when a step was recognised; fixedBounds also needs a bound that
            // fsCountingCondition reported as fixed.
            s->fixedBounds = boundFixed && stepFixed;
            if (s->stepBy)
                s->counter = var;
        }
        append(list, owner.release(), x);
    }

    void buildWhile(const SyntaxNode* x, TfsStatement* list)
    {
        auto* s = newStmt<TfsWhileStmt>(x);
        std::unique_ptr<TfsStatement> owner(s);
        s->condition = buildExpr(child(x, 0));
        for (int i = 1; i < x->count(); ++i)
            buildStatement(child(x, i), s);
        append(list, owner.release(), x);
    }

    void buildRepeat(const SyntaxNode* x, TfsStatement* list)
    {
        auto* s = newStmt<TfsRepeatStmt>(x);
        std::unique_ptr<TfsStatement> owner(s);
        // The condition is the last child, or the one before a trailing Inverse marker. With
        // children [s1, s2, cond, Inverse], last drops from 3 to 2, so s1 and s2 form the body and
        // child 2 is the condition.
        int last = x->count() - 1;
        if (last >= 0 && child(x, last)->kind == K::Inverse) {
            s->inverse = true;
            --last;
        }
        for (int i = 0; i < last; ++i)
            buildStatement(child(x, i), s);
        s->condition = buildExpr(child(x, last));
        append(list, owner.release(), x);
    }

    void buildTry(const SyntaxNode* x, TfsStatement* list)
    {
        auto* s = newStmt<TfsTryStmt>(x);
        std::unique_ptr<TfsStatement> owner(s);
        // The handler list is made even when the try has no except or finally part.
        s->handler = std::make_unique<TfsStatement>(cur_, placeOf(x));
        for (const SyntaxNode* c : x->children) {
            const SyntaxKind n = c->kind;
            if (n == K::ExceptStmt || n == K::FinallyStmt) {
                s->isExcept = n == K::ExceptStmt;
                // An except part that holds at least one "on" handler is built as an except-on
                // statement inside the handler list; otherwise its statements run for every
                // exception.
                if (s->isExcept && isExceptOn(c))
                    buildExceptOn(c, s->handler.get());
                else
                    for (const SyntaxNode* cc : c->children)
                        buildStatement(cc, s->handler.get());
            } else {
                buildStatement(c, s);
            }
        }
        append(list, owner.release(), x);
    }

    // `raise X` / `raise`.
    void buildRaise(const SyntaxNode* x, TfsStatement* list)
    {
        auto* s = newStmt<TfsRaiseStmt>(x);
        std::unique_ptr<TfsStatement> owner(s);
        if (const SyntaxNode* e = child(x, 0))
            s->value = buildExpr(e);
        append(list, owner.release(), x);
    }

    static bool isNamed(const SyntaxNode* x, const char* name)
    {
        return x->name.compare(QLatin1String(name), Qt::CaseInsensitive) == 0;
    }

    static bool isExceptOn(const SyntaxNode* x)
    {
        for (const SyntaxNode* c : x->children)
            if (isNamed(c, "excepton"))
                return true;
        return false;
    }

    // An except part of `on E: EClass do ...` handlers and an optional `else` list.
    void buildExceptOn(const SyntaxNode* x, TfsStatement* list)
    {
        auto* s = newStmt<TfsExceptOnStmt>(x);
        std::unique_ptr<TfsStatement> owner(s);
        for (const SyntaxNode* c : x->children) {
            setPos(c);
            if (isNamed(c, "exceptelse")) {
                s->elseList = std::make_unique<TfsStatement>(cur_, placeOf(c));
                for (const SyntaxNode* cc : c->children)
                    buildStatement(cc, s->elseList.get());
                continue;
            }
            if (!isNamed(c, "excepton"))
                continue;
            // `on E: EClass do` or `on EClass do`.
            QString varName, className;
            // first is the index of the handler's first body statement; it comes after the
            // variable and the class, or after the class alone.
            size_t first = 0;
            if (c->count() > 1 && child(c, 1)->kind == K::Type) {
                varName = text(child(c, 0));
                className = text(child(c, 1));
                first = 2;
            } else if (c->count() > 0) {
                className = text(child(c, 0));
                first = 1;
            }
            // The class must be registered, whether or not a variable is given.
            if (!cur_->FindClass(className))
                fail(QStringLiteral("Unknown type: ") + quoted(className));
            TfsExceptOnStmt::Handler h;
            h.className = className;
            h.body = std::make_unique<TfsStatement>(cur_, placeOf(c));
            TfsCustomVariable* shadowed = nullptr;
            if (!varName.isEmpty()) {
                shadowed = cur_->FindInChain(varName);
                // The handler's variable is added to the program being built, with the handler's
                // class as its type.
                h.var = new TfsVariable(varName, fvtClass, className);
                cur_->Add(h.var);
            }
            // The body is built while the handler's variable is declared, so its name refers to
            // that variable inside the body.
            for (size_t k = first; k < c->children.size(); ++k)
                buildStatement(c->children[k], h.body.get());
            // The name means what it meant before once the handler is over.
            if (shadowed)
                cur_->AddAlias(shadowed);
            s->handlers.push_back(std::move(h));
        }
        append(list, owner.release(), x);
    }

    void buildReturn(const SyntaxNode* x, TfsStatement* list)
    {
        // "return expr" stores the value into Result and leaves the procedure. It needs a Result
        // in the chain, and the value must be compatible with Result's type.
        if (const SyntaxNode* e = child(x, 0)) {
            TfsCustomVariable* result = cur_->FindInChain(QStringLiteral("Result"));
            if (!result)
                fail(QStringLiteral("Undeclared identifier: 'Result'"));
            TfsExprPtr value = buildExpr(e);
            checkCompatible(result->Typ, result->TypeName, *value);
            auto* s = newStmt<TfsReturnStmt>(x);
            s->target = std::make_unique<TfsVarNode>(result);
            s->value = std::move(value);
            s->targetVar = result;
            append(list, s, x);
            return;
        }
        // A return without a value is an exit.
        append(list, newStmt<TfsExitStmt>(x), x);
    }

    void buildWith(const SyntaxNode* x, TfsStatement* list)
    {
        const size_t before = withList_.size();
        // Every child except the last is a with object; the last child is the body.
        for (int i = 0; i + 1 < x->count(); ++i) {
            const SyntaxNode* d = child(x, i);
            setPos(d);
            TfsExprPtr dsgn = buildDesignator(d, Mode::Plain);
            // Only class or Variant values can open a with.
            if (dsgn->Typ != fvtClass && dsgn->Typ != fvtVariant)
                fail(QStringLiteral("Class type required"));
            QString name;
            // The hidden variable gets the lowest "_WithList_k" name not already in the program
            // and not used by an open with. Hidden variables stay in the program, so a later with
            // in the same program takes the next k.
            for (int k = 0;; ++k) {
                name = QStringLiteral("_WithList_%1").arg(k);
                bool used = cur_->Find(name) != nullptr;
                for (const WithEntry& w : withList_)
                    if (w.hidden->Name().compare(name, Qt::CaseInsensitive) == 0)
                        used = true;
                if (!used)
                    break;
            }
            auto* hidden = new TfsVariable(name, dsgn->Typ, dsgn->TypeName);
            cur_->Add(hidden);
            auto* s = newStmt<TfsWithStmt>(x);
            s->designator = std::move(dsgn);
            s->hidden = hidden;
            list->Items.emplace_back(s);
            recordLine(x);
            withList_.push_back({hidden, cur_});
        }
        // The body is built while every hidden variable of this statement is in the with list;
        // innermost objects are searched first.
        if (x->count() > 0)
            buildStatement(child(x, x->count() - 1), list);
        // Closing the with restores the list to what it was, so names after the body resolve as
        // before.
        withList_.resize(before);
    }

    void buildDelete(const SyntaxNode* x, TfsStatement* list)
    {
        auto* s = newStmt<TfsCallStmt>(x);
        std::unique_ptr<TfsStatement> owner(s);
        s->designator = buildDesignator(child(x, 0), Mode::Release);
        s->designator->SetResultNotNeeded();
        append(list, owner.release(), x);
    }

    void buildUses(const SyntaxNode* x, TfsStatement* list)
    {
        const QString saved = unit_;
        // While the unit is built, errors, warnings and executable lines are recorded under its
        // name. If the build fails, the restore below is skipped and the report names the unit.
        setUnit(x->text);
        QString il;
        if (main_->OnGetILUnit)
            main_->OnGetILUnit(main_, unit_, il);
        // When the host supplies the unit as XML, that tree is built through buildBlock, so its
        // procedures are declared first; otherwise the unit's children in this tree are built.
        if (!il.isEmpty()) {
            // A tree the host keeps as XML: read into nodes, which the document outlives.
            TfsXMLDocument doc;
            doc.LoadFromBytes(il.toUtf8());
            const SyntaxNodePtr tree = SyntaxNodeFromXml(*doc.Root());
            buildBlock(tree.get(), list);
        } else {
            for (const SyntaxNode* c : x->children)
                buildStatement(c, list);
        }
        setUnit(saved);
    }

    // ---- declarations ----------------------------------------------------------------------------------

    TfsCustomVariable* implicitVariable(const QString& name)
    {
        // An implicit variable is a Variant added to the main program, so every procedure's chain
        // sees it. It enters implicit_ with nothing warned yet.
        auto* v = new TfsVariable(name, fvtVariant, QStringLiteral("Variant"));
        v->OnGetVarValue = main_->OnGetVarValue;
        main_->Add(v);
        implicit_.insert(v, 0);
        return v;
    }

    // Warns that a name the script never declared was taken as a new variable: once where it first
    // appears, and once more where it is first used as a call, which does nothing. `at` is the name's leaf,
    // whose position is just after the name.
    void warnImplicit(TfsCustomVariable* v, const SyntaxNode* at, bool call)
    {
        const auto it = implicit_.find(v);
        // Each name is warned about at most twice. Used plainly first, it gets one warning; a
        // later call through it gets the second. Used first as a call, it goes straight to level 2
        // and later plain uses add nothing.
        if (it == implicit_.end() || it.value() >= (call ? 2 : 1))
            return;
        it.value() = call ? 2 : 1;
        // The leaf's column is just after the name, so the name's length is subtracted: "abc"
        // ending at column 10 starts at column 7. A result of 0 or below falls back to the leaf's
        // own position.
        const int column = at->hasPos() ? at->column - int(v->Name().size()) : 0;
        const QString pos = column > 0 ? SyntaxPosText(at->line, column) : posOf(at);
        QString msg = quoted(v->Name()) + QStringLiteral(" is not declared: taken as a new variable");
        if (call)
            msg += QStringLiteral("; a call through it does nothing");
        main_->Warnings.push_back({pos, unit_, msg});
    }

    Variant constValue(const SyntaxNode* exprElement)
    {
        // The expression is built and evaluated at once; it serves array bounds, constants and
        // parameter defaults, so it must be computable during the build.
        TfsExprPtr e = buildExpr(exprElement);
        return e->Eval();
    }

    void declareVar(const SyntaxNode* x, TfsStatement* list)
    {
        const SyntaxNode* typeLeaf = x->find(K::Type);
        // Pascal style ("var a, b: T") has no type, or a type that is not the first child. In C
        // style ("T a = 1, b[3]") the type comes first.
        const bool pascalStyle = !typeLeaf || child(x, 0) != typeLeaf;
        QString declared = typeLeaf ? text(typeLeaf) : QStringLiteral("Variant");
        TfsVarType typ;
        QString typeName;
        if (typeLeaf)
            setPos(typeLeaf);
        resolveType(declared, typ, typeName);
        for (int i = 0; i < x->count(); ++i) {
            const SyntaxNode* ident = child(x, i);
            if (ident->kind != K::Ident)
                continue;
            setPos(ident);
            const QString name = text(ident);
            // Only the current program is searched, so a local may shadow an outer name but not
            // repeat one of its own program.
            if (cur_->Find(name))
                fail(QStringLiteral("Identifier redeclared: ") + quoted(name));
            // The array and init elements that apply to this name.
            const SyntaxNode* array = nullptr;
            const SyntaxNode* init = nullptr;
            // In Pascal style, one array and one init element apply to every name. In C style,
            // each name takes the elements that stand between it and the next name.
            if (pascalStyle) {
                array = x->find(K::Array);
                init = x->find(K::Init);
            } else {
                for (int k = i + 1; k < x->count(); ++k) {
                    const SyntaxNode* c = child(x, k);
                    const SyntaxKind n = c->kind;
                    if (n == K::Ident)
                        break;
                    if (n == K::Array)
                        array = c;
                    if (n == K::Init)
                        init = c;
                }
            }
            // Owned here until added: making the array or reading a bound may fail.
            std::unique_ptr<TfsVariable> owned;
            if (array) {
                owned = std::make_unique<TfsVariable>(name, fvtArray, QStringLiteral("Array"));
                std::vector<std::pair<int, int>> bounds;
                for (const SyntaxNode* d : array->children) {
                    if (d->kind != K::Dim)
                        continue;
                    std::vector<const SyntaxNode*> exprs;
                    for (const SyntaxNode* e : d->children)
                        if (e->kind == K::Expr)
                            exprs.push_back(e);
                    // Two expressions give the low and high bounds. One expression n gives 0 to
                    // n-1, with negatives clamped: [5] gives 0..4 and [-2] gives 0..-1. With no
                    // dimension the array is 0..0.
                    if (exprs.size() >= 2)
                        bounds.push_back({constValue(exprs[0]).toInt(), constValue(exprs[1]).toInt()});
                    else if (exprs.size() == 1)
                        bounds.push_back({0, int(std::max<qint64>(constValue(exprs[0]).toInt(), 0) - 1)});
                }
                if (bounds.empty())
                    bounds.push_back({0, 0});
                owned->Value = Variant::createArray(bounds);
            } else {
                owned.reset((typ == fvtChar || typ == fvtString) ? new TfsStringVariable(name, typ, typeName)
                                                                 : new TfsVariable(name, typ, typeName));
                owned->Value = initialValue(typ);
            }
            TfsVariable* v = owned.get();
            v->OnGetVarValue = main_->OnGetVarValue;
            v->Declared = placeOf(ident);
            // The variable is added before its init is built, and the init becomes an assignment
            // statement that runs in text order.
            cur_->Add(owned.release());
            if (init) {
                const SyntaxNode* e = init->find(K::Expr);
                // An init element without an expression leaves the variable at its initial value.
                if (!e)
                    continue;
                TfsExprPtr value = buildExpr(e);
                checkCompatible(v->Typ, v->TypeName, *value);
                auto* s = new TfsAssignmentStmt(cur_, placeOf(init));
                s->target = std::make_unique<TfsVarNode>(v);
                s->value = std::move(value);
                s->targetVar = v;
                append(list, s, init);
            }
        }
    }

    void declareConst(const SyntaxNode* x)
    {
        const SyntaxNode* ident = child(x, 0);
        setPos(ident);
        const QString name = text(ident);
        if (cur_->Find(name))
            fail(QStringLiteral("Identifier redeclared: ") + quoted(name));
        // The constant's type and value come from its expression, evaluated during the build; it
        // is marked read-only.
        TfsExprPtr e = buildExpr(child(x, 1));
        auto v = std::make_unique<TfsVariable>(name, e->Typ, e->TypeName);
        v->Value = e->Eval();
        v->IsReadOnly = true;
        cur_->Add(v.release());
    }

    void declareProcedure(const SyntaxNode* x)
    {
        setPos(x);
        // A procedure without a name is skipped silently.
        const SyntaxNode* nameLeaf = x->find(K::Name);
        if (!nameLeaf)
            return;
        const QString name = text(nameLeaf);
        setPos(nameLeaf);
        if (cur_->Find(name))
            fail(QStringLiteral("Identifier redeclared: ") + quoted(name));
        bool isFunc = x->kind == K::Function;
        TfsVarType typ = fvtVariant;
        QString typeName = QStringLiteral("Variant");
        if (const SyntaxNode* t = x->find(K::Type)) {
            // A C-style "void" return type makes a procedure. A procedure's type is set to Variant
            // whatever was declared.
            if (text(t) == QLatin1String("void"))
                isFunc = false;
            else
                resolveType(text(t), typ, typeName);
        }
        if (!isFunc) {
            typ = fvtVariant;
            typeName = QStringLiteral("Variant");
        }
        auto* proc = new TfsProcVariable(name, typ, typeName, cur_, isFunc);
        proc->Declared = placeOf(x);
        cur_->Add(proc);
        // A function's Result starts at the initial value of its type.
        if (isFunc) {
            std::unique_ptr<TfsVariable> result =
                (typ == fvtChar || typ == fvtString)
                    ? std::make_unique<TfsStringVariable>(QStringLiteral("Result"), typ, typeName)
                    : std::make_unique<TfsVariable>(QStringLiteral("Result"), typ, typeName);
            result->Value = initialValue(typ);
            proc->SetResult(std::move(result));
        }
        // The local program is made when the body is built; names are looked up here as they would be in
        // it: Result and the parameters so far, then the declaring program's chain.
        if (const SyntaxNode* params = x->find(K::Parameters)) {
            // A VarParams marker makes the next parameter group by-reference. A VarParam marker
            // inside a group makes only the next name by-reference. Both flags are reset after
            // use.
            bool byRefGroup = false;
            for (const SyntaxNode* g : params->children) {
                const SyntaxKind gn = g->kind;
                if (gn == K::VarParams) {
                    byRefGroup = true;
                    continue;
                }
                if (gn != K::Var)
                    continue;
                const SyntaxNode* typeLeaf = g->find(K::Type);
                TfsVarType pt = fvtVariant;
                QString ptn = QStringLiteral("Variant");
                if (typeLeaf) {
                    setPos(typeLeaf);
                    resolveType(text(typeLeaf), pt, ptn, proc);
                }
                bool byRefNext = false;
                for (int i = 0; i < g->count(); ++i) {
                    const SyntaxNode* c = child(g, i);
                    const SyntaxKind cn = c->kind;
                    if (cn == K::VarParam) {
                        byRefNext = true;
                        continue;
                    }
                    if (cn != K::Ident)
                        continue;
                    setPos(c);
                    const QString pname = text(c);
                    // Parameter names are checked only against Result and the parameters so far,
                    // so a parameter may shadow an outer name.
                    if (declaredLocal(proc, pname))
                        fail(QStringLiteral("Identifier redeclared: ") + quoted(pname));
                    Variant def = Variant::null();
                    // The default: an init element after this name (and before the next name).
                    for (int k = i + 1; k < g->count(); ++k) {
                        const SyntaxNode* d = child(g, k);
                        if (d->kind == K::Ident)
                            break;
                        if (d->kind == K::Init) {
                            if (const SyntaxNode* e = d->find(K::Expr)) {
                                TfsExprPtr value = buildExpr(e);
                                checkCompatible(pt, ptn, *value);
                                def = value->Eval();
                            }
                        }
                    }
                    // A parameter is optional when its default is not null; its current value
                    // starts at its type's initial value.
                    auto param = std::make_unique<TfsParamItem>(pname, pt, ptn, !def.isNull(), byRefGroup || byRefNext);
                    param->DefValue = def;
                    param->Value = initialValue(pt);
                    proc->AddParam(std::move(param));
                    byRefNext = false;
                }
                byRefGroup = false;
            }
        }
    }

    // The item of that name the local program of proc will hold (a parameter declared so far, Result).
    static TfsCustomVariable* declaredLocal(const TfsProcVariable* proc, const QString& name)
    {
        // Parameters are searched from the last to the first, then RefItem; names are compared in
        // their upper-cased form.
        const QString upper = UpperCaseName(name);
        for (int i = proc->Count() - 1; i >= 0; --i)
            if (proc->Params(i)->UpperName() == upper)
                return proc->Params(i);
        if (proc->RefItem && proc->RefItem->UpperName() == upper)
            return proc->RefItem;
        return nullptr;
    }

    void buildProcedureBody(const SyntaxNode* x)
    {
        const SyntaxNode* nameLeaf = x->find(K::Name);
        if (!nameLeaf)
            return;
        // Only a procedure item found in the current program takes the body; any other match
        // leaves the body unbuilt.
        TfsCustomVariable* item = cur_->Find(text(nameLeaf));
        if (!item || item->Kind() != TfsItemKind::Proc)
            return;
        auto* proc = static_cast<TfsProcVariable*>(item);
        TfsProgram* saved = cur_;
        // Statements and declarations of the body go into the procedure's own program, which then
        // becomes the scope for lookups.
        cur_ = proc->Program();
        buildBlock(x, proc->Program()->statements_.get());
        cur_ = saved;
        proc->Locals.clear();
        proc->Inherited.clear();
        // In the order of declaring (the sorted order would be made for this alone).
        for (TfsCustomVariable* v : proc->Program()->order_) {
            // Locals lists the variables, string variables and parameters. Inherited lists the
            // non-parameter locals other than RefItem, each with its index in Locals. PrepareFrame
            // reads both.
            if (v->Kind() == TfsItemKind::Variable || v->Kind() == TfsItemKind::StringVariable
                || v->Kind() == TfsItemKind::Param) {
                if (v->Kind() != TfsItemKind::Param && v != proc->RefItem)
                    proc->Inherited.push_back({v, proc->Locals.size()});
                proc->Locals.push_back(v);
            }
        }
        proc->PrepareFrame();
        // The frame holds what a call needs from them.
        proc->Locals.clear();
        proc->Inherited.clear();
    }

    // ---- expressions -----------------------------------------------------------------------------------

    // The text of an expression of the main text (a macro's argument): from its start to its pos1.
    QString sourceText(const SyntaxNode* x)
    {
        // Only expressions of the main text with an end position have a source text; inside a unit
        // the result is empty.
        if (!unit_.isEmpty() || !x->hasPos1)
            return QString();
        if (sourceLines.isEmpty()) {
            if (!source.isEmpty()) {
                // Splitting keeps the empty piece after the final break. The line list gets one
                // more empty line so that its numbering matches.
                sourceLines = source.split(QLatin1Char('\n'));
            } else if (!lines.isEmpty()) {
                sourceLines = lines;
                sourceLines.append(QString());
            }
        }
        const int l1 = x->line, c1 = x->column, l2 = x->line1, c2 = x->column1;
        if (l1 < 1 || l2 < l1 || l2 > sourceLines.size())
            return QString();
        if (l1 == l2)
            return sourceLines[l1 - 1].mid(c1 - 1, c2 - c1);
        QString s = sourceLines[l1 - 1].mid(c1 - 1);
        for (int l = l1 + 1; l < l2; ++l)
            s += QLatin1Char('\n') + sourceLines[l - 1];
        // Across lines, the text is the rest of the first line, every line in between, and the
        // last line up to its end column, joined by breaks.
        return s + QLatin1Char('\n') + sourceLines[l2 - 1].left(c2 - 1);
    }

    // The deepest evaluation an expression may nest (operators on one path, each call or index level
    // counting kOperandLevels more), and the height of what the current operand holds.
    static constexpr int kMaxExprHeight = 4000;
    static constexpr int kOperandLevels = 3;
    // The height that the operand being built needs, in evaluation levels; buildExpr raises it,
    // and addExprItems reads and resets it around each operand.
    int nestedHeight_ = 0;

    static TfsExprPtr constant(const Variant& v)
    {
        auto c = std::make_unique<TfsConstNode>(v);
        // A Date counts as a float, and every kind other than Boolean, Double, Date and String
        // counts as an integer.
        switch (v.kind()) {
        case VarKind::Boolean: c->Typ = fvtBool; break;
        case VarKind::Double:
        case VarKind::Date: c->Typ = fvtFloat; break;
        case VarKind::String: c->Typ = fvtString; break;
        default: c->Typ = fvtInt; break;
        }
        return c;
    }

    // The operands and operators of an expression in text order; nested `expr` elements (parentheses)
    // are walked with a stack of their own.
    void addExprItems(const SyntaxNode* root, TfsExpressionBuilder& eb)
    {
        // Each entry is a node and its next child index. Nested Expr elements are entered in
        // place, so their items join the same builder in text order.
        std::vector<std::pair<const SyntaxNode*, int>> open{{root, 0}};
        while (!open.empty()) {
            const SyntaxNode* x = open.back().first;
            const int i = open.back().second++;
            const int n = x->count();
            if (i >= n) {
                open.pop_back();
                continue;
            }
            const SyntaxNode* c = x->children[std::size_t(i)];
            const SyntaxKind cn = c->kind;
            if (cn == K::Op) {
                const QString t = lower(text(c));
                // An operator that is its node's last child is added only when it is ")".
                if (i == n - 1 && t != QLatin1String(")"))
                    continue;
                eb.AddOperator(t, c->line, c->column);
            } else if (cn == K::Number || cn == K::String) {
                eb.AddOperand(constant(fsLiteralValue(text(c))), c->line, c->column);
            } else if (cn == K::Dsgn || cn == K::Set || cn == K::New) {
                // The operand's own expressions (arguments, indexes, set items) nest its evaluation.
                const int outer = nestedHeight_;
                // The outer height is saved and cleared, so the operand measures only its own
                // arguments. If its deepest inner expression gives 5, the operand adds 8; an
                // operand without inner expressions adds 0.
                nestedHeight_ = 0;
                TfsExprPtr operand = cn == K::Dsgn  ? buildDesignator(c, Mode::Plain)
                                     : cn == K::Set ? fsMakeSetNode(buildSet(c))
                                                    : buildDesignator(child(c, 0), Mode::Constructor);
                const int height = nestedHeight_ ? nestedHeight_ + kOperandLevels : 0;
                nestedHeight_ = outer;
                eb.AddOperand(std::move(operand), c->line, c->column, height);
            } else if (cn == K::Expr) {
                open.push_back({c, 0});
            }
        }
    }

    TfsExprPtr buildExpr(const SyntaxNode* x)
    {
        if (!x)
            fail(QStringLiteral("Expression expected"));
        setPos(x);
        guardStack();
        TfsExpressionBuilder eb(cur_);
        addExprItems(x, eb);
        QString typeErrorPos;
        TfsExprPtr e = eb.Finish(typeErrorPos);
        // Finish returns nothing on a type mismatch and gives that place, which becomes the error
        // position.
        if (!e) {
            setErrorPos(typeErrorPos);
            fail(QStringLiteral("Incompatible types"));
        }
        // Evaluation recurses once per level: a bound keeps every expression's run within the stack reserve
        // that each script call checks for.
        if (eb.Height() > kMaxExprHeight) {
            // The position goes back to x, so the error names the whole expression and not a
            // deeper element.
            setPos(x);
            fail(QStringLiteral("Expression too complex"));
        }
        // The enclosing operand, if any, sees this expression's height plus one level for the
        // expression itself.
        nestedHeight_ = std::max(nestedHeight_, eb.Height() + 1);
        setPos(x);
        return e;
    }

    // ---- designators -----------------------------------------------------------------------------------

    struct Item {
        // One link of a designator chain while it is built; finish turns the list into a single
        // node.
        TfsDsgnStep step;
        TfsCustomVariable* target = nullptr; // whose parameters the arguments fill
        bool needIndex = false;              // an indexed property not yet given its index
        TfsVarType typ = fvtVariant;
        QString typeName;
        bool readOnly = false;
        std::vector<const SyntaxNode*> argNodes; // the elements of step.args
    };

    static void setType(Item& it, TfsCustomVariable* item)
    {
        it.typ = item->Typ;
        it.typeName = item->TypeName;
        it.readOnly = item->IsReadOnly;
    }

    // The current value of an item while building (Variant items decide the chain by their value).
    static Variant buildTimeValue(const Item& it)
    {
        // Only a variable or constant step has a value during the build; for every other step the
        // value is null.
        if (it.step.kind == TfsDsgnStep::Var || it.step.kind == TfsDsgnStep::ConstValue)
            return it.step.item->Value;
        return Variant::null();
    }

    TfsExprPtr lateBound(const SyntaxNode* x, const QString& hiddenName)
    {
        // The designator is copied, so the run-time node keeps it after the tree is freed. With a
        // hidden name, a leaf naming the with variable is put first, so the chain starts from the
        // with object.
        SyntaxNodePtr copy = x->clone();
        if (!hiddenName.isEmpty()) {
            auto* leaf = new SyntaxNode(K::Node, SyntaxNode::Form::Leaf, QStringLiteral("node"));
            leaf->text = hiddenName;
            leaf->line = x->line;
            leaf->column = x->column;
            copy->children.insert(copy->children.begin(), leaf);
        }
        auto node = std::make_unique<TfsLateDesignatorNode>(cur_, std::move(copy));
        node->Typ = fvtVariant;
        return node;
    }

    Item memberItem(TfsCustomHelper* m)
    {
        Item it;
        it.step.item = m;
        setType(it, m);
        switch (m->Kind()) {
        case TfsItemKind::Method: {
            auto* mh = static_cast<TfsMethodHelper*>(m);
            // An indexed property needs "[" next, and the index expressions that follow become its
            // arguments.
            if (mh->IndexProperty) {
                it.step.kind = TfsDsgnStep::IndexProp;
                it.needIndex = true;
            } else {
                it.step.kind = TfsDsgnStep::Method;
            }
            it.target = m;
            break;
        }
        case TfsItemKind::Property: it.step.kind = TfsDsgnStep::Property; break;
        case TfsItemKind::Event:
            it.step.kind = TfsDsgnStep::Event;
            // Events stay writable whatever their item says, so a handler can be assigned to them.
            it.readOnly = false;
            break;
        case TfsItemKind::Component: it.step.kind = TfsDsgnStep::Component; break;
        default: it.step.kind = TfsDsgnStep::Var; break;
        }
        return it;
    }

    Item firstItem(TfsCustomVariable* v)
    {
        Item it;
        it.step.item = v;
        setType(it, v);
        switch (v->Kind()) {
        case TfsItemKind::Proc:
            it.step.kind = TfsDsgnStep::Proc;
            it.target = v;
            break;
        case TfsItemKind::Method: {
            auto* mh = static_cast<TfsMethodHelper*>(v);
            it.step.kind = mh->IndexProperty ? TfsDsgnStep::IndexProp : TfsDsgnStep::Method;
            it.target = v;
            break;
        }
        case TfsItemKind::Class:
            // A class name starts a class reference of class type, so its members and constructors
            // can follow.
            it.step.kind = TfsDsgnStep::ClassRef;
            it.target = v;
            it.typ = fvtClass;
            it.typeName = v->Name();
            break;
        default: it.step.kind = TfsDsgnStep::Var; break;
        }
        return it;
    }

    TfsExprPtr buildDesignator(const SyntaxNode* x, Mode mode)
    {
        if (!x)
            fail(QStringLiteral("Expression expected"));
        setPos(x);
        std::vector<Item> items;
        const int n = x->count();
        int i = 0;
        // "@name" gives the name's text as a string constant and nothing else; any other shape is
        // refused.
        if (n > 0 && child(x, 0)->kind == K::Addr) {
            if (n != 2 || child(x, 1)->kind != K::Node)
                fail(QStringLiteral("Variable required"));
            setPos(child(x, 1));
            auto c = std::make_unique<TfsConstNode>(Variant(text(child(x, 1))));
            c->Typ = fvtString;
            return c;
        }
        bool oleMode = false;
        for (; i < n; ++i) {
            const SyntaxNode* c = child(x, i);
            const SyntaxKind cn = c->kind;
            setPos(c);
            // Expressions are the arguments of the last item so far; any that come before the
            // first name are skipped.
            if (cn == K::Expr) {
                if (items.empty())
                    continue;
                items.back().step.args.push_back(buildExpr(c));
                items.back().argNodes.push_back(c);
                continue;
            }
            if (cn != K::Node)
                continue;
            const QString name = text(c);
            if (items.empty()) {
                // The first name: `with` variables, innermost first, then the program chain.
                bool done = false;
                // With objects are searched innermost first, only those of the current program. A
                // class object whose class has the member gives two items, the hidden variable and
                // the member.
                for (auto w = withList_.rbegin(); w != withList_.rend() && !done; ++w) {
                    if (w->prog != cur_)
                        continue;
                    if (w->hidden->Typ == fvtClass) {
                        TfsClassVariable* cls = cur_->FindClass(w->hidden->TypeName);
                        TfsCustomHelper* m = cls ? cls->FindMember(name) : nullptr;
                        if (m) {
                            items.push_back(firstItem(w->hidden));
                            Item it = memberItem(m);
                            it.step.pos = posOf(c);
                            items.push_back(std::move(it));
                            done = true;
                        }
                    } else if (w->hidden->Typ == fvtVariant) {
                        // With a Variant with object, a name the chain knows ends the with search
                        // there and is used from the chain; an unknown name makes the whole
                        // designator late-bound on the hidden variable.
                        if (cur_->FindInChain(name))
                            break;
                        return lateBound(x, w->hidden->Name());
                    }
                }
                if (done)
                    continue;
                TfsCustomVariable* v = cur_->FindInChain(name);
                if (!v) {
                    // Declarations being required, or late mode, turn an unknown name into an
                    // error instead of a new variable.
                    if (declareVars_ || late_)
                        fail(QStringLiteral("Undeclared identifier: ") + quoted(name));
                    v = implicitVariable(name);
                }
                if (!implicit_.isEmpty()) {
                    // Arguments after the name, or the name alone as a call statement.
                    const SyntaxNode* next = i + 1 < n ? child(x, i + 1) : nullptr;
                    // A name counts as a call when arguments follow it, or when it stands alone as
                    // the designator of a call statement.
                    warnImplicit(v, c, (next && next->kind == K::Expr) || (n == 1 && x == callDesignator_));
                }
                Item it = firstItem(v);
                it.step.pos = posOf(c);
                if (mode == Mode::Constructor) {
                    // After "new", the name must be a class; its Create member is appended, typed
                    // as that class.
                    if (v->Kind() != TfsItemKind::Class)
                        fail(QStringLiteral("Class type required"));
                    items.push_back(std::move(it));
                    TfsCustomHelper* create = static_cast<TfsClassVariable*>(v)->FindMember(QStringLiteral("Create"));
                    if (!create)
                        fail(QStringLiteral("Undeclared identifier: 'Create'"));
                    Item ci = memberItem(create);
                    ci.typ = fvtClass;
                    ci.typeName = v->Name();
                    items.push_back(std::move(ci));
                    continue;
                }
                items.push_back(std::move(it));
                continue;
            }
            Item& prev = items.back();
            // Once a dispatch value is reached, every later name becomes a late-bound member step
            // and "[" is passed over.
            if (oleMode) {
                if (name == QLatin1String("["))
                    continue;
                Item it;
                it.step.kind = TfsDsgnStep::OLE;
                it.step.name = name;
                it.step.pos = posOf(c);
                items.push_back(std::move(it));
                continue;
            }
            if (prev.needIndex) {
                // An item waiting for its index accepts only "["; the index expressions then join
                // that item's arguments.
                if (name != QLatin1String("["))
                    fail(QStringLiteral("Index required"));
                prev.needIndex = false;
                continue;
            }
            TfsVarType t = prev.typ;
            QString tn = prev.typeName;
            // A Variant that is neither a variable nor a constant, such as an array element or a
            // call result, has no value yet, so the rest of the chain is resolved by name at run
            // time.
            if (t == fvtVariant && prev.step.kind != TfsDsgnStep::Var && prev.step.kind != TfsDsgnStep::ConstValue) {
                // The value before (an array element, a call's result) exists only at run time: the rest
                // of the chain is resolved from it there.
                Item it;
                it.step.kind = TfsDsgnStep::Dynamic;
                it.step.name = name;
                it.step.pos = posOf(c);
                items.push_back(std::move(it));
                continue;
            }
            if (t == fvtVariant) {
                const Variant v = buildTimeValue(prev);
                // A Variant variable chooses the chain by its value during the build. Null or
                // empty makes the whole designator late-bound; in late mode it is an error
                // instead.
                if (v.isNull() || v.isEmpty()) {
                    if (late_)
                        fail(QStringLiteral("Undeclared identifier: ") + quoted(name));
                    return lateBound(x, QString());
                }
                if (v.isDispatch()) {
                    oleMode = true;
                    if (name == QLatin1String("["))
                        continue;
                    Item it;
                    it.step.kind = TfsDsgnStep::OLE;
                    it.step.name = name;
                    it.step.pos = posOf(c);
                    items.push_back(std::move(it));
                    continue;
                }
                if (v.isString()) {
                    t = fvtString;
                } else if (v.isArray()) {
                    if (name != QLatin1String("["))
                        fail(QStringLiteral("Index required"));
                    Item it;
                    it.step.kind = TfsDsgnStep::ArrayIdx;
                    it.step.pos = posOf(c);
                    items.push_back(std::move(it));
                    continue;
                } else {
                    // An object value takes the class of the object it holds at build time.
                    TObject* o = v.isObject() ? v.toObject() : v.objectOrNull(); // a freed object raises
                    if (!o && v.isInteger() && v.toInt64() == 0
                        && name.compare(QLatin1String("Free"), Qt::CaseInsensitive) == 0) {
                        // Free on a nil value, an integer 0, builds a read-only Release step.
                        Item it; // Free on nil does nothing
                        it.step.kind = TfsDsgnStep::Release;
                        it.step.pos = posOf(c);
                        it.readOnly = true;
                        items.push_back(std::move(it));
                        continue;
                    }
                    if (!o && late_ && v.isInteger() && v.toInt64() == 0)
                        throw fsNilObjectError();
                    if (!o)
                        fail(QStringLiteral("Class type required"));
                    t = fvtClass;
                    tn = o->className();
                }
            }
            Item it;
            it.step.pos = posOf(c);
            if (t == fvtString || t == fvtChar) {
                // Strings accept only indexing, which yields a Char.
                if (name != QLatin1String("["))
                    fail(QStringLiteral("Strings doesn't have properties or methods"));
                it.step.kind = TfsDsgnStep::StringIdx;
                it.typ = fvtChar;
                items.push_back(std::move(it));
                continue;
            }
            if (t == fvtClass) {
                TfsClassVariable* cls = cur_->FindClass(tn);
                if (!cls)
                    fail(QStringLiteral("Unknown type: ") + quoted(tn));
                if (name == QLatin1String("[")) {
                    // "[" directly after a class value uses the class's default property, with its
                    // index given by the expressions that follow.
                    if (!cls->DefProperty)
                        fail(QStringLiteral("Class %1 does not have a default property").arg(cls->Name()));
                    Item dp = memberItem(cls->DefProperty);
                    dp.needIndex = false;
                    dp.step.pos = it.step.pos;
                    items.push_back(std::move(dp));
                    continue;
                }
                TfsCustomHelper* m = cls->FindMember(name);
                if (!m) {
                    // A member the class lacks may be a component owned by the object held at
                    // build time. It becomes a nameless read-only constant holding that component,
                    // added to the program.
                    TObject* o = buildTimeValue(prev).objectOrNull();
                    auto* comp = dynamic_cast<TComponent*>(o);
                    TComponent* owned = comp ? comp->findComponent(name) : nullptr;
                    if (owned) {
                        auto* k = new TfsVariable(QString(), fvtClass, owned->className());
                        k->Value = Variant(static_cast<TObject*>(owned));
                        k->IsReadOnly = true;
                        cur_->Add(k);
                        it.step.kind = TfsDsgnStep::ConstValue;
                        it.step.item = k;
                        setType(it, k);
                        items.push_back(std::move(it));
                        continue;
                    }
                    // Free is accepted on any class even when undeclared, as a Release step.
                    if (name.compare(QLatin1String("Free"), Qt::CaseInsensitive) == 0) {
                        it.step.kind = TfsDsgnStep::Release;
                        it.readOnly = true;
                        items.push_back(std::move(it));
                        continue;
                    }
                    // A component's owned components exist only at run time (`Form1.Button1` with Form1
                    // a TForm variable): the member is looked up by name when the chain runs.
                    if (name != QLatin1String("[") && cls->InheritsFrom(QStringLiteral("TComponent"))) {
                        // A name that is neither a member nor "[" on a TComponent class is looked
                        // up at run time as an owned component.
                        it.step.kind = TfsDsgnStep::Dynamic;
                        it.step.name = name;
                        items.push_back(std::move(it));
                        continue;
                    }
                    fail(QStringLiteral("Undeclared identifier: ") + quoted(name));
                }
                Item mi = memberItem(m);
                mi.step.pos = it.step.pos;
                // A constructor reached through a class gives an object of that class, also when an
                // ancestor declares it.
                if (m->Kind() == TfsItemKind::Method && static_cast<TfsMethodHelper*>(m)->IsConstructor
                    && prev.step.kind == TfsDsgnStep::ClassRef) {
                    // TButton.Create, with Create declared on an ancestor, gives a TButton and not
                    // the ancestor's type.
                    mi.typ = fvtClass;
                    mi.typeName = prev.typeName;
                }
                items.push_back(std::move(mi));
                continue;
            }
            if (t == fvtArray) {
                if (name != QLatin1String("["))
                    fail(QStringLiteral("Array type required"));
                it.step.kind = TfsDsgnStep::ArrayIdx;
                items.push_back(std::move(it));
                continue;
            }
            fail(QStringLiteral("Array type required"));
        }
        if (items.empty())
            fail(QStringLiteral("Identifier expected"));
        if (mode == Mode::Release) {
            // delete needs a class or Variant value. The class's own Free member is used when it
            // has one; otherwise a plain Release step is added.
            if (items.back().typ != fvtClass && items.back().typ != fvtVariant)
                fail(QStringLiteral("Class type required"));
            Item it;
            it.step.kind = TfsDsgnStep::Release;
            it.readOnly = true;
            TfsClassVariable* cls = cur_->FindClass(items.back().typeName);
            if (TfsCustomHelper* m = cls ? cls->FindMember(QStringLiteral("Free")) : nullptr)
                it = memberItem(m);
            items.push_back(std::move(it));
        }
        // Argument checks, and defaults for missing optional arguments.
        for (Item& it : items) {
            // Only calls check arguments. With three parameters, one of them required, a single
            // argument passes, and the two missing ones get constants of their defaults typed as
            // the parameters.
            if (!it.target)
                continue;
            TfsCustomVariable* target = it.target;
            auto& args = it.step.args;
            // Argument errors are reported at the called name's position.
            if (!it.step.pos.isEmpty())
                setErrorPos(it.step.pos);
            if (int(args.size()) > target->Count())
                fail(QStringLiteral("Too many actual parameters"));
            if (int(args.size()) < target->RequiredCount())
                fail(QStringLiteral("Not enough actual parameters"));
            for (int k = 0; k < target->Count(); ++k) {
                TfsParamItem* p = target->Params(k);
                if (k >= int(args.size())) {
                    if (!p->IsOptional)
                        fail(QStringLiteral("Not enough actual parameters"));
                    args.push_back(constant(p->DefValue));
                    args.back()->Typ = p->Typ;
                    continue;
                }
                checkCompatible(p->Typ, p->TypeName, *args[size_t(k)]);
            }
        }
        // A macro receives its arguments' source text; a member found at run time may be one.
        for (Item& it : items) {
            // Macro calls, and members found only at run time, get each argument wrapped with its
            // source text, when there is any.
            if ((!it.target || !it.target->IsMacro) && it.step.kind != TfsDsgnStep::Dynamic)
                continue;
            for (size_t k = 0; k < it.argNodes.size() && k < it.step.args.size(); ++k) {
                QString text = sourceText(it.argNodes[k]);
                if (!text.isEmpty())
                    it.step.args[k] = std::make_unique<TfsSourceTextNode>(std::move(it.step.args[k]), std::move(text));
            }
        }
        return finish(std::move(items));
    }

    TfsExprPtr finish(std::vector<Item> items)
    {
        const Item& last = items.back();
        TfsExprPtr node;
        const bool plainVar = [&] {
            const TfsCustomVariable* v = items[0].step.item;
            return items[0].step.kind == TfsDsgnStep::Var && v
                   && (v->Kind() == TfsItemKind::Variable || v->Kind() == TfsItemKind::StringVariable
                       || v->Kind() == TfsItemKind::Param || v->Kind() == TfsItemKind::Type
                       || v->Kind() == TfsItemKind::Other);
        }();
        // A lone plain variable becomes a direct variable node, or a hook node when its value
        // comes from OnGetVarValue.
        if (items.size() == 1 && plainVar) {
            TfsCustomVariable* v = items[0].step.item;
            if (v->OnGetVarValue)
                node = std::make_unique<TfsHookVarNode>(v);
            else
                node = std::make_unique<TfsVarNode>(v);
        } else if (items.size() == 1 && last.step.kind == TfsDsgnStep::Proc) {
            // A lone procedure or method call gets a call node with its arguments.
            auto c = std::make_unique<TfsProcCallNode>();
            c->proc = static_cast<TfsProcVariable*>(last.step.item);
            c->args = std::move(items[0].step.args);
            node = std::move(c);
        } else if (items.size() == 1 && last.step.kind == TfsDsgnStep::Method) {
            auto c = std::make_unique<TfsMethodCallNode>();
            c->method = static_cast<TfsMethodHelper*>(last.step.item);
            c->args = std::move(items[0].step.args);
            node = std::move(c);
        } else if (items.size() == 2 && plainVar && items[0].step.item->Kind() == TfsItemKind::StringVariable
                   && !items[0].step.item->OnGetVarValue && items[1].step.kind == TfsDsgnStep::StringIdx
                   && items[1].step.args.size() == 1) {
            // "s[i]" on a string variable without a hook becomes a direct character node.
            auto c = std::make_unique<TfsStringCharNode>();
            c->var = items[0].step.item;
            c->index = std::move(items[1].step.args[0]);
            node = std::move(c);
        } else if (items.size() == 2 && plainVar && items[0].step.item->Typ == fvtArray
                   && items[0].step.item->Kind() == TfsItemKind::Variable && !items[0].step.item->OnGetVarValue
                   && items[1].step.kind == TfsDsgnStep::ArrayIdx) {
            // An element of an array variable gets its own node; a single index uses the one-index
            // node, which is prepared at once.
            std::unique_ptr<TfsArrayElemNode> c;
            if (items[1].step.args.size() == 1)
                c = std::make_unique<TfsArrayElem1Node>();
            else
                c = std::make_unique<TfsArrayElemNode>();
            c->prog = cur_;
            c->var = items[0].step.item;
            c->indexes = std::move(items[1].step.args);
            if (auto* one = dynamic_cast<TfsArrayElem1Node*>(c.get()))
                one->prepare();
            node = std::move(c);
        } else if (items.size() == 2 && plainVar
                   && (items[0].step.item->Kind() == TfsItemKind::Variable
                       || items[0].step.item->Kind() == TfsItemKind::Param)
                   && !items[0].step.item->OnGetVarValue
                   && (items[1].step.kind == TfsDsgnStep::Method || items[1].step.kind == TfsDsgnStep::Property)) {
            // A member call or property of a plain variable or parameter gets a direct node;
            // varParams is set when any of the member's parameters is passed by reference.
            auto c = std::make_unique<TfsObjectMemberNode>();
            c->var = items[0].step.item;
            c->member = static_cast<TfsCustomHelper*>(items[1].step.item);
            c->isProperty = items[1].step.kind == TfsDsgnStep::Property;
            c->args = std::move(items[1].step.args);
            for (int k = 0; k < c->member->Count(); ++k)
                c->varParams = c->varParams || c->member->Params(k)->IsVarParam;
            node = std::move(c);
        } else {
            // Every other chain runs its steps in order in a general designator node.
            auto d = std::make_unique<TfsDesignatorNode>(cur_);
            for (Item& it : items)
                d->steps.push_back(std::move(it.step));
            node = std::move(d);
        }
        // The node's type is the last item's, which the argument checks have already matched.
        node->Typ = last.typ;
        node->TypeName = last.typeName;
        return node;
    }

    TfsScript* main_;
    TfsProgram* cur_;
    const TfsXMLItem* treeTypes_;
    const TfsXMLItem* grammarTypes_;
    bool declareVars_;
    bool late_ = false;
    QString unit_;
    // Starts as the main text's unit name; setUnit replaces it whenever the unit changes.
    const QString* unitName_ = fsUnitName(QString());
    QString errorPos_;
    const SyntaxNode* errorItem_ = nullptr; // when set, its pos is the error position
    // Names taken as new variables, with what was warned: 1 the name, 2 also a call through it.
    QHash<TfsCustomVariable*, int> implicit_;
    // Set only while the designator of an unmodified call statement is being built.
    const SyntaxNode* callDesignator_ = nullptr; // the designator of the call statement being built
    std::vector<WithEntry> withList_;
};

TfsExprPtr fsBuildLateDesignator(TfsProgram* prog, const SyntaxNode& element)
{
    TfsProgram* p = prog;
    // Walks up to the script that owns prog. The builder has no type tables and requires
    // declarations, so an unknown name fails instead of creating a variable.
    while (p->Parent() && !p->AsScript())
        p = p->Parent();
    TfsBuilder b(p->AsScript(), nullptr, nullptr, true);
    return b.BuildLate(prog, element);
}

bool TfsScript::Compile()
{
    // Errors, warnings, statements and executable lines are reset before the parse, so nothing is
    // left over from an earlier compile.
    ErrorMsg.clear();
    ErrorPos.clear();
    ErrorUnit.clear();
    Warnings.clear();
    // The items stay (compiling again without Clear redeclares them); the statements are the new text's.
    statements_ = std::make_unique<TfsStatement>(this, TfsSourcePlace());
    ExecutableLines.clear();
    // The parser, its copy of the text and the joined text go before the program is built: the syntax
    // tree and the built program stand at the peak, not these.
    auto parser = std::make_unique<TfsILParser>();
    // Packed parts let Build unpack and free the top-level parts one at a time.
    parser->PackParts = true;
    parser->IncludePath = IncludePath;
    parser->ScriptFolder = ScriptFolder;
    if (OnGetUnit)
        parser->OnGetUnit = [this](const QString& name, QString& text) { OnGetUnit(this, name, text); };
    parser->SelectLanguage(SyntaxType);
    // Every line ends with a line break, the last one too: the end of the text ends the last statement
    // of the line-oriented languages.
    QString text;
    bool breakInLine = false;
    if (Lines.isEmpty()) {
        text = Text; // shared, not copied
        // A text that does not end in a break gets one, so its last statement is ended.
        if (!text.isEmpty() && !text.endsWith(QLatin1Char('\n')))
            text += QLatin1Char('\n');
    } else {
        qsizetype size = 0;
        for (const QString& line : std::as_const(Lines)) { // read only: the host's copy stays shared
            size += line.size() + 1;
            // A line holding a break of its own would shift the parser's line numbers away from
            // the list, so the joined text becomes the source for macro arguments.
            breakInLine = breakInLine || line.contains(QLatin1Char('\n'));
        }
        text.reserve(size);
        for (const QString& line : std::as_const(Lines)) {
            text += line;
            text += QLatin1Char('\n');
        }
    }
    const bool ok = parser->ParseSource(text);
    // The parser's error and warnings are copied even when it fails, so a parse error is reported
    // as it stands.
    ErrorMsg = parser->ErrorMsg;
    ErrorPos = parser->ErrorPos;
    ErrorUnit = parser->ErrorUnit;
    Warnings = parser->Warnings;
    if (ok && ErrorMsg.isEmpty()) {
        SyntaxNodePtr root = parser->TakeTree();
        const TfsXMLItem* treeTypes = nullptr;
        // The tree's Types child, when present, gives the type names declared in the script.
        for (const SyntaxNode* c : root->children)
            if (c->kind == K::Types)
                treeTypes = c->xml;
        // The grammar's types belong to the grammar, which outlives the parser.
        TfsBuilder b(this, treeTypes, parser->GrammarTypes(), parser->DeclareVars());
        // The parser is freed before the build, and the builder's copy of the text takes over the
        // joined text, so neither stays at the peak.
        parser.reset();
        if (breakInLine || Lines.isEmpty())
            b.source = text;
        else
            b.lines = Lines;
        text = QString();
        b.Build(root.get());
    }
    // In text order: the main text's first, then each unit's.
    std::stable_sort(Warnings.begin(), Warnings.end(), [](const TfsWarning& a, const TfsWarning& b) {
        const auto key = [](const TfsWarning& w) {
            const qsizetype colon = w.Pos.indexOf(u':');
            // Positions are "line:column". The main text sorts first because its unit is empty;
            // then units sort by name, line and column, so "12:5" gives (12, 5). The stable sort
            // keeps warnings at the same place in their order.
            return std::make_tuple(!w.Unit.isEmpty(), w.Unit, w.Pos.left(colon).toInt(), w.Pos.mid(colon + 1).toInt());
        };
        return key(a) < key(b);
    });
    if (!ErrorMsg.isEmpty())
        return false;
    // On success any position left by the parser is cleared.
    ErrorPos.clear();
    return true;
}

} // namespace ormivex
