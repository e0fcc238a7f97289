// The engine's program (TfsScript): the script text, its language, a table of named items (variables,
// constants, types, classes, procedures, host functions), the compiled statements and the result of the
// last compile. Programs form a chain through Parent(): a name a program lacks is looked up in its parent.
// The shared global program (fsGlobalUnit) holds the built-in library modules.
//
// Registering host functions:
//
//     script.AddMethod("function Text_Upper(s: String): String",
//                      [](TObject*, TfsClassVariable*, const QString& name, TfsCallArgs args) -> Variant {
//                          return args[0].toString().toUpper();
//                      });
//
// The handler gets the instance (null for a plain function), the class variable (null for a plain
// function), the declared name upper-cased (with ".GET"/".SET" appended for an indexed property) and the
// arguments in declaration order, missing optional ones already holding their defaults. Changing an
// element of `args` that belongs to a `var` parameter writes it back to the caller's variable after the
// call. The returned Variant is the call's value (ignored for a procedure). To fail, throw ScriptError
// (engine/script_error.h): the call ends as a run-time error of the script, catchable by a script
// `try ... except`.
//
// Library modules (TfsRTTIModule) register into the global program once per process; see
// fsRegisterModule and fsGlobalUnit at the end of this file.
//
// After Compile, running looks up no names: the builder binds every name to its item, host functions to
// their handlers, and turns statements and expressions into executable nodes (engine/exec.h).
#pragma once

#include <QHash>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>
#include <iterator>
#include <memory>
#include <new>
#include <span>
#include <type_traits>
#include <typeinfo>
#include <utility>
#include <vector>

#include "engine/object.h"
#include "engine/script_error.h"
#include "engine/variant.h"
#include "platform/text_helpers.h"

namespace ormivex {

enum TfsVarType {
    fvtInt,
    fvtBool,
    fvtFloat,
    fvtChar,
    fvtString,
    fvtClass,
    fvtArray,
    fvtVariant,
    fvtEnum,
    fvtConstructor
};

// "Integer", "Boolean", "Extended", "Char", "String", the class or enumeration name, "Array", "Variant".
QString fsTypeToString(TfsVarType typ, const QString& typeName);

class TfsScript;
class TfsProgram;
class TfsClassVariable;
class TfsMethodHelper;
class TfsProcVariable;
class TfsCustomEvent;
class TfsStatement;
class TfsILParser;
class TfsBuilder;
class TfsExprNode;
class TfsInterpreter;

using TfsCallArgs = std::span<Variant>;
using TfsCallMethod =
    std::function<Variant(TObject* instance, TfsClassVariable* classVar, const QString& methodName, TfsCallArgs args)>;
// The module form of a call handler: it receives the method helper; helper.Params(i)->Value are the
// arguments (by-reference ones written back after the call).
using TfsCallMethodEx = std::function<Variant(TObject* instance, TfsClassVariable* classVar, const QString& methodName,
                                              TfsMethodHelper& caller)>;
using TfsGetValueEvent = std::function<Variant(TObject* instance, TfsClassVariable* classVar, const QString& propName)>;
using TfsSetValueEvent =
    std::function<void(TObject* instance, TfsClassVariable* classVar, const QString& propName, const Variant& value)>;
using TfsGetUnitEvent = std::function<void(TfsScript* sender, const QString& unitName, QString& unitText)>;
using TfsRunLineEvent = std::function<void(TfsScript* sender, const QString& unitName, const QString& sourcePos)>;
using TfsGetVariableValueEvent =
    std::function<Variant(const QString& varName, TfsVarType varTyp, const Variant& oldValue)>;
// Installs a bridge as the handler of an object's event, or clears the event when `bridge` is null.
using TfsEventBinder = std::function<void(TObject* instance, TfsCustomEvent* bridge)>;

// A handler field that costs one pointer while unset, as it is on almost every item and program (a
// std::function takes 32 bytes). Set, tested and called as a std::function of type F; a copy copies
// the handler.
template <class F>
class TfsHandler {
public:
    TfsHandler() = default;
    TfsHandler(const TfsHandler& o) : f_(o.f_ ? std::make_unique<F>(*o.f_) : nullptr) {}
    TfsHandler(TfsHandler&&) noexcept = default;
    TfsHandler& operator=(const TfsHandler& o)
    {
        if (this != &o)
            f_ = o.f_ ? std::make_unique<F>(*o.f_) : nullptr;
        return *this;
    }
    TfsHandler& operator=(TfsHandler&&) noexcept = default;
    TfsHandler& operator=(std::nullptr_t)
    {
        f_.reset();
        return *this;
    }
    template <class G>
        requires(!std::is_same_v<std::decay_t<G>, TfsHandler> && std::is_constructible_v<F, G &&>)
    TfsHandler& operator=(G&& g)
    {
        F f(std::forward<G>(g));
        f_ = f ? std::make_unique<F>(std::move(f)) : nullptr;
        return *this;
    }
    explicit operator bool() const { return f_ != nullptr; }
    template <class... A>
    decltype(auto) operator()(A&&... a) const
    {
        return (*f_)(std::forward<A>(a)...);
    }

private:
    std::unique_ptr<F> f_;
};

// A vector held in one pointer: its size and capacity sit in the heap block ahead of the elements, so an
// empty one costs 8 bytes where a std::vector takes 24 (most statements and items hold no list). An empty
// one points at a shared empty header, so reading never tests for a block. Elements are moved when the
// block grows; it has no copy.
template <class T>
class TfsCompactVector {
public:
    TfsCompactVector() = default;
    TfsCompactVector(const TfsCompactVector&) = delete;
    TfsCompactVector& operator=(const TfsCompactVector&) = delete;
    TfsCompactVector(TfsCompactVector&& o) noexcept : h_(std::exchange(o.h_, emptyHeader())) {}
    TfsCompactVector& operator=(TfsCompactVector&& o) noexcept
    {
        if (this != &o) {
            clear();
            h_ = std::exchange(o.h_, emptyHeader());
        }
        return *this;
    }
    ~TfsCompactVector() { clear(); }

    size_t size() const { return h_->size; }
    bool empty() const { return size() == 0; }
    T* begin() { return data(); }
    T* end() { return data() + size(); }
    const T* begin() const { return data(); }
    const T* end() const { return data() + size(); }
    std::reverse_iterator<T*> rbegin() { return std::reverse_iterator<T*>(end()); }
    std::reverse_iterator<T*> rend() { return std::reverse_iterator<T*>(begin()); }
    std::reverse_iterator<const T*> rbegin() const { return std::reverse_iterator<const T*>(end()); }
    std::reverse_iterator<const T*> rend() const { return std::reverse_iterator<const T*>(begin()); }
    T& operator[](size_t i) { return data()[i]; }
    const T& operator[](size_t i) const { return data()[i]; }
    T& back() { return data()[size() - 1]; }

    template <class... A>
    T& emplace_back(A&&... a)
    {
        if (h_->size == h_->cap)
            grow();
        T* slot = data() + h_->size;
        ::new (static_cast<void*>(slot)) T(std::forward<A>(a)...);
        ++h_->size;
        return *slot;
    }
    void push_back(T&& v) { emplace_back(std::move(v)); }
    void push_back(const T& v) { emplace_back(v); }
    // Frees the elements and the block.
    void clear()
    {
        if (h_ == emptyHeader())
            return;
        std::destroy(begin(), end());
        ::operator delete(h_);
        h_ = emptyHeader();
    }

private:
    struct Header {
        uint32_t size, cap;
    };
    static_assert(alignof(T) <= sizeof(Header));
    // Never written: a push onto it finds it full and makes a block.
    static Header* emptyHeader()
    {
        static constinit Header empty{0, 0};
        return &empty;
    }
    Header* h_ = emptyHeader();
    T* data() const { return reinterpret_cast<T*>(h_ + 1); }
    void grow()
    {
        const uint32_t n = h_->size;
        const uint32_t cap = n < 2 ? 2 : n * 2;
        auto* h = static_cast<Header*>(::operator new(sizeof(Header) + cap * sizeof(T)));
        h->size = n;
        h->cap = cap;
        T* to = reinterpret_cast<T*>(h + 1);
        if (h_ != emptyHeader()) {
            std::uninitialized_move(begin(), end(), to);
            std::destroy(begin(), end());
            ::operator delete(h_);
        }
        h_ = h;
    }
};

// A unit's name kept once for the process: statements and items point at it instead of each holding a
// copy. The main text's is the empty name.
const QString* fsUnitName(const QString& name);

// Where a statement's or declaration's text starts: line and column (line 0: nowhere) in a unit (a name
// from fsUnitName; null: the main text).
struct TfsSourcePlace {
    int line = 0, column = 0;
    const QString* unit = nullptr;
};

// A type name as items and expression nodes keep it: a number for a text held once for the process
// (4 bytes instead of a string of their own; most share a few names such as "Integer"). Reads as the
// text; assigning a text looks it up or adds it. The empty name is 0.
class TfsTypeName {
public:
    TfsTypeName() = default;
    TfsTypeName(const QString& name) : id_(name.isEmpty() ? 0 : idOf(name)) {}
    TfsTypeName& operator=(const QString& name)
    {
        id_ = name.isEmpty() ? 0 : idOf(name);
        return *this;
    }
    operator const QString&() const { return text(); }
    const QString& text() const;
    bool isEmpty() const { return id_ == 0; }
    void clear() { id_ = 0; }
    friend bool operator==(const TfsTypeName& a, const QString& b) { return a.text() == b; }

private:
    static quint32 idOf(const QString& name);
    quint32 id_ = 0;
};

// What an item is, for the builder and the executable nodes (no dynamic_cast on the run path).
enum class TfsItemKind : unsigned char {
    Variable,
    StringVariable,
    Type,
    Param,
    Proc,
    Class,
    Method,
    Property,
    Event,
    Component,
    ArrayHelper,
    StringHelper,
    OLE,
    Other
};

class TfsRTTIModule;
class TfsParamItem;

// A named item of a program. Reading yields its stored value; writing stores it unless read-only.
class TfsCustomVariable {
public:
    TfsCustomVariable(const QString& name, TfsVarType typ, const QString& typeName);
    virtual ~TfsCustomVariable();
    TfsCustomVariable(const TfsCustomVariable&) = delete;
    TfsCustomVariable& operator=(const TfsCustomVariable&) = delete;

    const QString& Name() const { return name_; }
    const QString& UpperName() const { return upperName_; }
    TfsItemKind Kind() const { return kind_; }

    TfsVarType Typ;
    bool IsReadOnly = false;
    bool IsMacro = false;

protected:
    TfsItemKind kind_ = TfsItemKind::Other; // beside the small fields above: no padding of its own

public:
    TfsTypeName TypeName;
    Variant Value; // the stored value; a new item's value is null
    TfsCustomVariable* RefItem = nullptr; // Result of a function; array helper of an array variable
    TfsRTTIModule* AddedBy = nullptr;     // the library module that registered it
    TfsSourcePlace Declared;              // where it was declared
    TfsHandler<TfsGetVariableValueEvent> OnGetVarValue;

    // The parameters (callable items).
    int Count() const { return int(params_.size()); }
    TfsParamItem* Params(int i) const { return params_[size_t(i)].get(); }
    void AddParam(std::unique_ptr<TfsParamItem> param);
    // Number of parameters without a default.
    int RequiredCount() const;

    virtual Variant GetValue();
    virtual void SetValue(const Variant& value);

    QString TypeText() const { return fsTypeToString(Typ, TypeName); }

protected:
    void SetName(const QString& name)
    {
        name_ = name;
        upperName_ = UpperCaseName(name);
    }

private:
    QString name_, upperName_;
    TfsCompactVector<std::unique_ptr<TfsParamItem>> params_;
};

// A typed variable or constant: writing converts to its type (Integer, Boolean, Extended, String).
class TfsVariable : public TfsCustomVariable {
public:
    TfsVariable(const QString& name, TfsVarType typ, const QString& typeName);
    Variant GetValue() override;
    void SetValue(const Variant& value) override;
    // Stores `value` converted to the variable's type, ignoring read-only and hooks (initial values).
    void Store(const Variant& value);
};

// A Char or String variable of a script: stores a string.
class TfsStringVariable : public TfsVariable {
public:
    TfsStringVariable(const QString& name, TfsVarType typ, const QString& typeName);
    void SetValue(const Variant& value) override;
};

class TfsTypeVariable : public TfsCustomVariable {
public:
    TfsTypeVariable(const QString& name, TfsVarType typ, const QString& typeName);
};

class TfsParamItem : public TfsCustomVariable {
public:
    TfsParamItem(const QString& name, TfsVarType typ, const QString& typeName, bool isOptional, bool isVarParam);
    bool IsOptional;
    bool IsVarParam;
    Variant DefValue; // null when the parameter has no default
};

// A script procedure or function, with its own local program whose parent is the declaring program.
class TfsProcVariable : public TfsCustomVariable {
public:
    TfsProcVariable(const QString& name, TfsVarType typ, const QString& typeName, TfsProgram* parent, bool isFunc);
    ~TfsProcVariable() override;

    bool IsFunc() const { return isFunc_; }
    bool Executing = false;
    // The local program: made at the first request, holding Result (SetResult) and the parameters. A long
    // text declares every procedure before it builds any body, so the declarations stay small meanwhile.
    TfsProgram* Program() const { return program_ ? program_.get() : makeProgram(); }
    // A function's Result variable (RefItem), which its local program owns.
    void SetResult(std::unique_ptr<TfsCustomVariable> result);

    // Calls the procedure with argument values (events, hosts); by-reference parameters are copied back
    // into `args` (the other elements are consumed). Returns Result for a function, null for a procedure.
    Variant Call(std::span<Variant> args);

    // The executable part (engine internals).
    Variant Invoke(); // runs the body with the parameters already set; saves locals when recursive
    // A call from compiled code: one argument expression per parameter (defaults already filled in by the
    // builder, at most 8), no by-reference parameter. The values are evaluated in order into the call's
    // cells, then moved into the parameters; bit i of `numArgs` takes argument i through the numeric
    // entry point (a number comes back without a variant of its own); bit kPlainVarArgShift + i marks
    // argument i as a plain variable node, whose value is copied without evaluating the node.
    Variant CallArgs(std::vector<std::unique_ptr<TfsExprNode>>& args, unsigned numArgs = 0);
    // Variables, parameters and Result: saved around a recursive activation and given back after it.
    // The builder's input to PrepareFrame, emptied once it has laid out the frame.
    TfsCompactVector<TfsCustomVariable*> Locals;
    // The locals a recursive activation starts from with the caller's current values (each with its place
    // in Locals): every local except the parameters and Result, which the call sets itself.
    TfsCompactVector<std::pair<TfsCustomVariable*, size_t>> Inherited;
    // Lays out the call frame from the parameters, Locals and Inherited (the builder calls it
    // once they are known; the first call does it otherwise).
    void PrepareFrame();

private:
    friend class TfsProcCallNode; // its usual call takes the call path inline
    template <class Take>
    auto callArgs(std::vector<std::unique_ptr<TfsExprNode>>& args, unsigned numArgs, Take take);
    Variant callArgsLarge(std::vector<std::unique_ptr<TfsExprNode>>& args, unsigned numArgs);
    template <class Take>
    auto activate(TfsInterpreter& in, Variant* cells, size_t nSet, std::span<Variant> byRef, Take take);
    // The values a call sets and a recursive activation moves aside: the parameters in order, then the
    // other locals; and the positions of those a recursive activation starts from.
    std::vector<Variant*> frame_;
    std::vector<unsigned> frameInherited_;
    unsigned frameSize_ = 0;            // frame_.size()
    bool frameReady_ = false;
    bool isFunc_;
    TfsProgram* frameProgram_ = nullptr; // Program()
    TfsCustomVariable* frameResult_ = nullptr; // Result of a function, else null
    TfsProgram* makeProgram() const;
    TfsProgram* parent_;
    mutable std::unique_ptr<TfsProgram> program_;
    mutable std::unique_ptr<TfsCustomVariable> result_; // Result until the local program is made
};

// Base of class members and special accessors: the program and, at evaluation time, the instance.
class TfsCustomHelper : public TfsCustomVariable {
public:
    TfsCustomHelper(const QString& name, TfsVarType typ, const QString& typeName);
    TfsClassVariable* ParentRef = nullptr; // the class it belongs to (null for plain functions)
    TfsScript* Program = nullptr;

    // Set by a module whose handlers take the instance as one C++ class (and cast it statically): tells
    // whether an object is of that class. Call, Read and Write refuse nil and other objects with "Invalid
    // class typecast" before the handler runs; the class of the last object accepted is remembered, so a
    // loop over objects of one class tests only that.
    bool (*InstanceCheck)(const TObject*) = nullptr;
    void CheckInstance(TObject* instance)
    {
        if (InstanceCheck && !(instance && &typeid(*instance) == accepted_)) [[unlikely]]
            checkInstanceSlow(instance);
    }

private:
    void checkInstanceSlow(TObject* instance);
    const std::type_info* accepted_ = nullptr;
};

class TfsMethodHelper : public TfsCustomHelper {
public:
    TfsMethodHelper(const QString& syntax, TfsScript* script); // parses the declaration string
    TfsCallMethod OnCall;
    TfsCallMethodEx OnCallEx;
    QString Category, Description;
    bool IndexProperty = false; // an indexed property: read is NAME.GET, write NAME.SET
    bool IsConstructor = false;

    // Calls the handler with `args` (one per parameter); the value of the call.
    Variant Call(TObject* instance, std::span<Variant> args, bool set = false);

private:
    QString getName_, setName_; // NAME.GET / NAME.SET of an indexed property, made at its first call
};

class TfsPropertyHelper : public TfsCustomHelper {
public:
    TfsPropertyHelper(const QString& name, TfsVarType typ, const QString& typeName);
    TfsGetValueEvent OnGetValue;
    TfsSetValueEvent OnSetValue;
    // Published properties (from a class's property table).
    std::function<Variant(TObject*)> PublishedGet;
    std::function<void(TObject*, const Variant&)> PublishedSet;

    Variant Read(TObject* instance);
    void Write(TObject* instance, const Variant& value);
};

class TfsEventHelper : public TfsCustomHelper {
public:
    TfsEventHelper(const QString& name, TfsEventBinder binder);
    TfsEventBinder Binder;
};

class TfsComponentHelper : public TfsCustomHelper {
public:
    TfsComponentHelper(TComponent* component, const QString& className);
    TComponent* Component;
};

// Bridge between an object's event and a script procedure (the test classes and the GUI class library
// derive from it or use it as it is). The program that assigned the handler owns the bridge; when the
// bridge is freed (the program is cleared) it clears the event again if the object still lives, so an
// object that outlives the program never calls into freed code.
class TfsCustomEvent {
public:
    TfsCustomEvent(TObject* instance, TfsProcVariable* handler)
        : Instance(instance), Handler(handler), instanceRef_(instance)
    {}
    virtual ~TfsCustomEvent()
    {
        if (Unbind)
            if (TObject* o = instanceRef_.get())
                Unbind(o, nullptr);
    }
    // Runs the script procedure with these arguments; by-reference parameters are copied back.
    void CallHandler(std::span<Variant> args) { Handler->Call(args); }
    TObject* Instance;
    TfsProcVariable* Handler;
    TfsEventBinder Unbind; // set by the engine: clears the event when the bridge goes

private:
    ObjectRef instanceRef_; // tells whether the object still lives
};

// One published property of an exposed C++ class: turned into a member when the class is registered.
struct TfsPublishedProperty {
    QString name;
    TfsVarType type;
    QString typeName; // class or enumeration name for fvtClass / fvtEnum
    std::function<Variant(TObject*)> get;
    std::function<void(TObject*, const Variant&)> set; // empty: read-only
};

// A class known to scripts, with its members in order.
class TfsClassVariable : public TfsCustomVariable {
public:
    TfsClassVariable(const QString& className, const QString& ancestor, TfsScript* program);
    ~TfsClassVariable() override;

    const QString& AncestorName() const { return ancestor_; }
    TfsScript* Program() const { return program_; }
    TfsCustomHelper* DefProperty = nullptr;

    TfsMethodHelper* AddConstructor(const QString& syntax, TfsCallMethod handler);
    TfsMethodHelper* AddMethod(const QString& syntax, TfsCallMethod handler);
    TfsMethodHelper* AddMethodEx(const QString& syntax, TfsCallMethodEx handler);
    TfsPropertyHelper* AddProperty(const QString& name, const QString& typeName, TfsGetValueEvent getter,
                                   TfsSetValueEvent setter = {});
    TfsMethodHelper* AddIndexProperty(const QString& name, const QString& paramTypes, const QString& typeName,
                                      TfsCallMethod handler, bool readOnly = false);
    TfsMethodHelper* AddDefaultProperty(const QString& name, const QString& paramTypes, const QString& typeName,
                                        TfsCallMethod handler, bool readOnly = false);
    TfsEventHelper* AddEvent(const QString& name, TfsEventBinder binder);
    void AddPublished(const std::vector<TfsPublishedProperty>& properties);
    TfsComponentHelper* AddComponentMember(TComponent* component);

    // The first member of that name, else the ancestor's (looked up in the program chain), else null.
    TfsCustomHelper* FindMember(const QString& name) const;
    int MemberCount() const { return int(members_.size()); }
    TfsCustomHelper* Members(int i) const { return members_[size_t(i)].get(); }
    TfsClassVariable* Ancestor() const;
    // Whether this class is `className` or derives from it.
    bool InheritsFrom(const QString& className) const;

private:
    QString ancestor_;
    TfsScript* program_;
    std::vector<std::unique_ptr<TfsCustomHelper>> members_;
};

// Base of library modules: the constructor registers the module's items into the program.
class TfsRTTIModule {
public:
    explicit TfsRTTIModule(TfsScript* script) : Script(script) {}
    virtual ~TfsRTTIModule() = default;
    TfsScript* Script;
};

// The include path a program starts with: one empty entry (shared by every program, not made per program).
QStringList fsDefaultIncludePath();

// A program's items, its place in the chain, its statements and run state: all that a procedure's local
// program holds. The main program (TfsScript) adds the text, the compile's results, events and
// registration.
class TfsProgram {
public:
    TfsProgram();
    virtual ~TfsProgram();
    TfsProgram(const TfsProgram&) = delete;
    TfsProgram& operator=(const TfsProgram&) = delete;

    TfsProgram* Parent() const { return parent_; }
    void SetParent(TfsProgram* parent) { parent_ = parent; }
    // This program as a main program, or null for a procedure's local program.
    TfsScript* AsScript() const { return script_; }

    // --- items -----------------------------------------------------------------------------------
    int Count() const { return int(sortedItems().size()); }
    TfsCustomVariable* Items(int i) const { return sortedItems()[size_t(i)]; }
    TfsCustomVariable* Find(const QString& name) const;
    TfsCustomVariable* FindInChain(const QString& name) const;
    TfsClassVariable* FindClass(const QString& name) const;
    // Variables[name]: the value of FindInChain(name), or null.
    Variant variable(const QString& name) const;
    // Writes the item found in the chain, or adds a Variant variable to this program.
    void setVariable(const QString& name, const Variant& value);
    // Adds an item (the program owns it); it is found before older items of the same name.
    void Add(TfsCustomVariable* item);
    // Makes an item owned elsewhere findable here (the parameters of a procedure in its local program).
    void AddAlias(TfsCustomVariable* item);
    // See TfsScript::SetNameSupplier.
    using NameSupplier = std::function<TfsCustomVariable*(TfsScript& program, const QString& upperName)>;
    // Looks a type name up in the chain: the type of the item of that name, else fvtClass.
    TfsVarType TypeOf(const QString& typeName) const;

    // --- run state (engine internals) ------------------------------------------------------------
    enum Flag { ExitRequested = 1, BreakRequested = 2, ContinueRequested = 4 };
    int Flags = 0;
    bool IsRunning = false;
    bool IsMainProgram = false;
    TfsRTTIModule* AddingModule = nullptr; // set while a module registers
    // Calls OnRunLine of the nearest main program of the chain that has one; the sender is this program,
    // or for a procedure's local program that main program.
    void RunLine(const QString& unitName, const QString& sourcePos);
    // Keeps an event bridge until Clear.
    void KeepEventBridge(std::unique_ptr<TfsCustomEvent> bridge);
    // The main statement list.
    TfsStatement* Statements() const { return statements_.get(); }
    void AddModule(std::unique_ptr<TfsRTTIModule> module);

protected:
    explicit TfsProgram(TfsScript* script);
    // Frees the statements, event bridges, items and modules, in that order.
    void freeAll();
    void addVariable(const QString& name, const QString& typeName, const Variant& value);

private:
    friend class TfsBuilder;
    friend class TfsScript;
    TfsProgram* parent_ = nullptr;
    TfsScript* script_ = nullptr;
    TfsCompactVector<std::unique_ptr<TfsCustomVariable>> items_;
    // Every item and alias in the order of adding. While the program holds few names (a procedure's
    // local program) lookups search it from its end; past that a hash table holds the newest item of
    // each upper-case name.
    TfsCompactVector<TfsCustomVariable*> order_;
    static constexpr size_t kFewNames = 8;
    QHash<QString, TfsCustomVariable*> byName_;
    void index(TfsCustomVariable* item);
    // The items by upper-case name, newest first among equal names (Owned::sorted). The entries of
    // order_ from Owned::sortedCount on are merged in when the order is next read, so adding n items
    // costs O(n log n).
    const std::vector<TfsCustomVariable*>& sortedItems() const;
    void runSetup() const;
    TfsCustomVariable* lookUp(const QString& upperName) const;
    std::unique_ptr<TfsStatement> statements_;
    // What a procedure's local program never has, made at the first need: library modules, event
    // bridges, the sorted order of Count/Items, a name supplier and deferred setup.
    struct Owned {
        std::vector<std::unique_ptr<TfsRTTIModule>> modules;
        std::vector<std::unique_ptr<TfsCustomEvent>> bridges;
        std::vector<TfsCustomVariable*> sorted;
        size_t sortedCount = 0;
        TfsHandler<NameSupplier> supplier;
        bool supplying = false;
        TfsHandler<std::function<void(TfsScript&)>> setup;
    };
    mutable std::unique_ptr<Owned> owned_;
    Owned& owned() const;
    void rebuildIndex();
};

class TfsScript : public TfsProgram, public TComponent {
public:
    explicit TfsScript(TComponent* owner = nullptr);
    ~TfsScript() override;

    QString className() const override { return QStringLiteral("TfsScript"); }

    // --- text, language, chain -------------------------------------------------------------------
    QStringList Lines;
    // The text as one string, each line ended by a line feed (a host's form for long scripts: one block
    // instead of one per line); compiled when Lines is empty.
    QString Text;
    QString SyntaxType = QStringLiteral("PascalScript");
    QStringList IncludePath = fsDefaultIncludePath(); // one empty entry: the name as given
    QString ScriptFolder;               // the folder of the script's file: its units are looked for there first

    // --- events ----------------------------------------------------------------------------------
    TfsHandler<TfsGetUnitEvent> OnGetUnit;
    TfsHandler<TfsGetUnitEvent> OnGetILUnit;
    TfsHandler<TfsRunLineEvent> OnRunLine;
    TfsHandler<TfsGetVariableValueEvent> OnGetVarValue;

    // --- compile and run -------------------------------------------------------------------------
    // Parses and builds Lines (or Text); false with ErrorMsg/ErrorPos/ErrorUnit set on a syntax or build error.
    // An unknown language, a broken grammar or a missing include file throw ScriptError.
    bool Compile();
    // Runs the main statements; run-time errors leave as ScriptError, with RunErrorPos ("line:column") and
    // RunErrorUnit (the unit name, "" for the main text) set to the statement that was executing.
    void Execute();
    // Compile and, when that succeeded, Execute.
    bool Run();
    // Frees every item except library modules and their items, the statements and the executable lines.
    void Clear();

    QString ErrorMsg, ErrorPos, ErrorUnit;
    QString RunErrorPos, RunErrorUnit;
    // Warnings of the last compile, in text order (the main text's, then each unit's): names taken as new
    // variables (languages without declarations), text left after the end of the program.
    QList<TfsWarning> Warnings;
    // Lines that hold a statement, per unit name (the main text is ""), sorted.
    QMap<QString, QList<int>> ExecutableLines;

    // --- items -----------------------------------------------------------------------------------
    // Items this program makes when their name is first looked up (a host's library, the visual classes):
    // called with the upper-case name when this program holds no item of that name, it adds the item
    // (through the registration operations) and returns it, or returns null for a name it does not know.
    // Every lookup (Find, FindInChain and what uses them) asks it, so a supplied name behaves as if it
    // had been registered in advance; only Count/Items list no item that was never looked up. Lookups
    // made while a supplier adds an item do not ask it again.
    void SetNameSupplier(NameSupplier supplier) { owned().supplier = std::move(supplier); }
    // Registration put off until the items are first read (a lookup, Count/Items): `setup` runs once then,
    // before the read, so that the program looks as if it had run at once.
    void SetDeferredSetup(std::function<void(TfsScript& program)> setup) { owned().setup = std::move(setup); }

    // --- registration ----------------------------------------------------------------------------
    void AddType(const QString& typeName, TfsVarType typ);
    // Null when the name exists in the chain. Published properties become members.
    TfsClassVariable* AddClass(const QString& className, const QString& ancestorName,
                               const std::vector<TfsPublishedProperty>& published = {});
    void AddConst(const QString& name, const QString& typeName, const Variant& value);
    void AddVariable(const QString& name, const QString& typeName, const Variant& value);
    void AddObject(const QString& name, TObject* object);
    void AddEnum(const QString& typeName, const QString& names);
    void AddEnumSet(const QString& typeName, const QString& names);
    TfsMethodHelper* AddMethod(const QString& syntax, TfsCallMethod handler, const QString& category = {},
                               const QString& description = {});
    TfsMethodHelper* AddMethodEx(const QString& syntax, TfsCallMethodEx handler, const QString& category = {},
                                 const QString& description = {});
    void AddComponent(TComponent* component);
    void AddForm(TComponent* form) { AddComponent(form); }

private:
    friend class TfsBuilder;
};

// --- the global program --------------------------------------------------------------------------------

using TfsModuleFactory = std::function<std::unique_ptr<TfsRTTIModule>(TfsScript* program)>;

// Adds a library module to the process-wide list, in order (TfsSysFunctions first, then the class
// library modules). A name already registered is ignored, so several start-up paths may register the
// same modules. A module registered after the global program exists is added to it at once.
void fsRegisterModule(const QString& name, TfsModuleFactory factory);

// The shared global program: created on first use; the registered modules are instantiated into it, in
// order, when its items are first read (a script that names nothing of them makes none). It lives until
// the process ends.
TfsScript* fsGlobalUnit();

// Maximum depth of nested script procedure calls; deeper recursion, or recursion that leaves too little
// native stack (stack_guard.h), raises the script error "Stack overflow".
constexpr int fsMaxCallDepth = 2000;

// Stopping a run from outside: asks the script that runs (or, when none runs yet, the next Execute) to
// stop at its next statement or loop turn; the run then ends with the run-time error "Script stopped"
// (ScriptStopped), which a script's `except` does not catch and whose way out runs the `finally` parts.
// Each request stops once; a request still pending when Execute ends is dropped. Safe from any thread
// and from a signal handler.
void fsRequestStop();
// Drops a pending stop request (a host calls it before a run that a stale request must not stop).
void fsClearStopRequest();

} // namespace ormivex
