// The program model: items, the item table with its lookup rules, the registration operations, the
// declaration strings of host functions, and the shared global program.
#include "engine/script.h"

#include <algorithm>
#include <atomic>
#include <deque>
#include <iterator>
#include <mutex>
#include <unordered_map>

#include <QMutex>
#include <QVarLengthArray>

#include "engine/exec.h"
#include "engine/lexer.h"
#include "engine/syntax_tree.h"
#include "platform/sysutils_format.h"
#include "platform/text_helpers.h"

namespace ormivex {

// Set by fsRequestStop and cleared by fsClearStopRequest and fsStopNow. A signal handler may only
// touch lock-free atomics, which is why the assertion below exists. Relaxed ordering is enough
// because the flag carries no other data with it.
std::atomic<bool> fsStopRequested{false};
static_assert(std::atomic<bool>::is_always_lock_free, "the stop request is set from signal handlers");

// This thread's interpreter, recorded by fsNewInterpreter. constinit means it needs no dynamic
// initialization, and the initial-exec TLS model makes each access a fixed offset from the thread
// pointer.
constinit thread_local TfsInterpreter* fsThisInterpreter [[gnu::tls_model("initial-exec")]] = nullptr;

// Gives this thread's one interpreter, making it on the first call. Every call also records it in
// fsThisInterpreter, so a second call gives the same object again rather than a fresh one.
TfsInterpreter& fsNewInterpreter()
{
    // Lives until the thread ends.
    static thread_local TfsInterpreter interpreter;
    fsThisInterpreter = &interpreter;
    return interpreter;
}

void fsRequestStop()
{
    // Only raises the flag; the interpreter notices it wherever it checks fsStopRequested.
    fsStopRequested.store(true, std::memory_order_relaxed);
}

void fsClearStopRequest()
{
    fsStopRequested.store(false, std::memory_order_relaxed);
}

// Clears the request before throwing, so a check made after the throw, for instance in the next
// run, does not stop again on the same request.
void fsStopNow()
{
    fsClearStopRequest();
    throw ScriptStopped();
}

// Records the source place of the exception being handled, but only once per exception: when it
// propagates through several statements that each call this, the first (innermost) call wins,
// because later calls find place.error already equal to it. A line of 0 means the caller has no
// place to give.
void fsNoteErrorPlace(int line, int column, const QString& unit)
{
    std::exception_ptr current = std::current_exception();
    TfsErrorPlace& place = fsInterpreter().ErrorPlace;
    if (line == 0 || place.error == current)
        return;
    place.error = std::move(current);
    place.Pos = SyntaxPosText(line, column);
    place.Unit = unit;
}

// Interns unit names: each distinct name is stored once, and the pointer stays valid for the life
// of the process.
const QString* fsUnitName(const QString& name)
{
    // Few names (the units a process includes), never freed: statements of any program may point at them.
    static const QString mainText;
    // The main program's empty name is answered without taking the lock.
    if (name.isEmpty())
        return &mainText;
    static std::mutex lock;
    // A deque never moves its elements on emplace_back, so pointers handed out earlier stay valid
    // as names are added.
    static std::deque<QString> names;
    std::lock_guard<std::mutex> guard(lock);
    // A linear search is used because the list holds only the few units a process includes.
    for (const QString& n : names)
        if (n == name)
            return &n;
    return &names.emplace_back(name);
}

namespace {

// The process's type names, never freed. Blocks of 256, 512, 1024... names: a name never moves, so a
// reader finds it by its number without the lock (only adding takes it).
struct TypeNameTable {
    // Block k holds 256 << k names and starts at id 256 * (2^k - 1). Twenty-five blocks therefore
    // hold 256 * (2^25 - 1) names, which is more than any 32-bit id can reach.
    static constexpr int kBlocks = 25; // every 32-bit number
    std::mutex lock;
    QHash<QString, quint32> ids;
    // The next id to hand out. Id 0 is never handed out: first[0] stays the default empty string.
    quint32 count = 1; // 0 is the empty name
    // Pointers to the blocks beyond block 0, each allocated lazily by idOf. They are stored with
    // release ordering and loaded with acquire ordering by text().
    std::atomic<QString*> blocks[kBlocks] = {};
    // Block 0 is embedded, so text() reaches ids below 256 without an atomic load.
    QString first[256]; // block 0, read without a load of its place
    TypeNameTable() { blocks[0].store(first, std::memory_order_relaxed); }

    // Maps an id to its block and offset. j = id / 256 + 1, and the block is the index of j's
    // highest set bit. Examples: id 300 gives j 2, block 1, offset 300 - 256 = 44. Id 768 gives j
    // 4, block 2, offset 768 - 768 = 0. Id 255 gives block 0, offset 255. Because j is at least 1,
    // __builtin_clz never sees 0.
    static void place(quint32 id, int& block, quint32& offset)
    {
        const quint32 j = id / 256 + 1;
        block = 31 - __builtin_clz(j);
        offset = id - 256 * ((1u << block) - 1);
    }
};

TypeNameTable& typeNames()
{
    // A function-local static, made on first use; C++ guarantees its initialization runs once,
    // even across threads.
    static TypeNameTable table;
    return table;
}

} // namespace

// Gives the id of a type name, adding the name to the table the first time it is seen. Equal texts
// always get the same id.
quint32 TfsTypeName::idOf(const QString& name)
{
    // Registration and building ask for a few names over and over: recent ones are found by this
    // thread without the lock and the table's hashing.
    struct Recent {
        QString name;
        quint32 id = 0;
    };
    // A per-thread cache, so looking through it needs no lock.
    static thread_local Recent recent[16];
    // The slot is chosen from the length and the first character. For example, "Integer" gives (7
    // * 7 + 'I' (73)) & 15 = 122 & 15 = 10.
    Recent& slot = recent[(size_t(name.size()) * 7 + name.front().unicode()) & 15];
    // A name read from an item shares the text of the table's copy: then no characters are compared.
    if (slot.id
        && ((slot.name.constData() == name.constData() && slot.name.size() == name.size()) || slot.name == name))
        return slot.id;
    TypeNameTable& t = typeNames();
    std::lock_guard<std::mutex> guard(t.lock);
    // Hit in the table: the slot keeps the table's own key, whose text is shared, so later lookups
    // of that name can match on the data pointer alone.
    if (auto it = t.ids.constFind(name); it != t.ids.cend()) {
        slot = {it.key(), *it};
        return *it;
    }
    // Miss: the name gets the next id and goes into its block. The block is allocated when its
    // first name arrives and holds 256 << block strings.
    const quint32 id = t.count;
    int block;
    quint32 offset;
    TypeNameTable::place(id, block, offset);
    QString* b = t.blocks[block].load(std::memory_order_relaxed);
    if (!b) {
        b = new QString[size_t(256) << block];
        // A release store, so that a reader which loads this block pointer in text() without the
        // lock sees the array fully constructed.
        t.blocks[block].store(b, std::memory_order_release);
    }
    b[offset] = name;
    t.ids.insert(name, id);
    ++t.count;
    // The slot shares the text stored in the block rather than the caller's string.
    slot = {b[offset], id};
    return id;
}

// Resolves an id to its name. Only ids handed out by idOf reach here, so the block they name is
// already allocated.
const QString& TfsTypeName::text() const
{
    if (id_ < 256) [[likely]]
        return typeNames().first[id_]; // 0: the empty name
    int block;
    quint32 offset;
    TypeNameTable::place(id_, block, offset);
    return typeNames().blocks[block].load(std::memory_order_acquire)[offset];
}

QString TfsStatement::PosText() const
{
    // A Line of 0 means the statement has no source place; the result is then the empty string.
    return Line ? SyntaxPosText(Line, Column) : QString();
}

namespace {

// Marks items added while a library module registers, so that Clear keeps them.
TfsRTTIModule g_moduleMarker(nullptr);

} // namespace

// Names a value kind the way a script declares it. A class or enum kind cannot name itself, so its
// type name is passed through. A kind outside the switch gives the empty string.
QString fsTypeToString(TfsVarType typ, const QString& typeName)
{
    switch (typ) {
    case fvtInt: return QStringLiteral("Integer");
    case fvtBool: return QStringLiteral("Boolean");
    case fvtFloat: return QStringLiteral("Extended");
    case fvtChar: return QStringLiteral("Char");
    case fvtString: return QStringLiteral("String");
    case fvtClass:
    case fvtEnum: return typeName;
    case fvtArray: return QStringLiteral("Array");
    case fvtVariant: return QStringLiteral("Variant");
    case fvtConstructor: return QStringLiteral("Constructor");
    }
    return QString();
}

// ---- items -------------------------------------------------------------------------------------------

namespace {

// The upper-case form of an item's name. A long text declares the same few one- to three-letter names
// in every procedure ("a", "x", "i"): the forms of such names met last are kept in a few slots per thread
// and shared, instead of one copy per item. Longer names (most library names) skip the slots at once.
QString sharedUpperName(const QString& name)
{
    // Names that are empty or longer than three characters go straight to UpperCaseName without
    // using the slots.
    const qsizetype n = name.size();
    if (n == 0 || n > 3)
        return UpperCaseName(name);
    struct Slot {
        QString name, upper;
    };
    static thread_local Slot recent[64];
    const char16_t* d = reinterpret_cast<const char16_t*>(name.constData());
    // A small hash over the one to three characters picks the slot. For example, "i" is 105,
    // giving slot 105 & 63 = 41. "ab" gives 97 * 31 + 98 = 3105, and 3105 & 63 = 33.
    unsigned h = d[0];
    for (qsizetype i = 1; i < n; ++i)
        h = h * 31 + d[i];
    Slot& slot = recent[h & 63];
    // A different name in the slot is simply replaced; the returned string shares the slot's
    // upper-case text.
    if (slot.name != name) {
        slot.upper = UpperCaseName(name);
        slot.name = name;
    }
    return slot.upper;
}

} // namespace

// Value starts as the null variant; the upper-case name is computed once here.
TfsCustomVariable::TfsCustomVariable(const QString& name, TfsVarType typ, const QString& typeName)
    : Typ(typ), TypeName(typeName), Value(Variant::null()), name_(name), upperName_(sharedUpperName(name))
{}

TfsCustomVariable::~TfsCustomVariable() = default;

void TfsCustomVariable::AddParam(std::unique_ptr<TfsParamItem> param)
{
    // Takes ownership; the order of these calls is the order of the parameters.
    params_.push_back(std::move(param));
}

// Counts the parameters that are not optional, wherever they stand in the list. It does not count
// only a leading run.
int TfsCustomVariable::RequiredCount() const
{
    int n = 0;
    for (const auto& p : params_)
        if (!p->IsOptional)
            ++n;
    return n;
}

Variant TfsCustomVariable::GetValue()
{
    return Value;
}

void TfsCustomVariable::SetValue(const Variant& value)
{
    // Writes to a read-only item are dropped without any error.
    if (!IsReadOnly)
        Value = value;
}

TfsVariable::TfsVariable(const QString& name, TfsVarType typ, const QString& typeName)
    : TfsCustomVariable(name, typ, typeName)
{
    kind_ = TfsItemKind::Variable;
}

Variant TfsVariable::GetValue()
{
    // The host hook may supply the value. A null result falls back to the stored Value, so the
    // hook cannot make a variable read as null.
    if (OnGetVarValue) {
        Variant r = OnGetVarValue(Name(), Typ, Value);
        if (!r.isNull())
            return r;
    }
    return Value;
}

// Converts the value to the declared kind and ignores IsReadOnly, which lets AddConst fill a
// constant before marking it read-only. An Integer keeps an Integer-kind variant as it is and
// converts anything else with toInt. Boolean and Float always convert. String and Char store the
// text of a non-string value. Other kinds store the value unchanged.
void TfsVariable::Store(const Variant& value)
{
    switch (Typ) {
    case fvtInt:
        if (value.kind() == VarKind::Integer)
            Value = value;
        else
            Value.setInt(value.toInt());
        break;
    case fvtBool: Value.setBool(value.toBool()); break;
    case fvtFloat: Value.setDouble(value.toDouble()); break;
    case fvtString:
    case fvtChar:
        if (value.isString())
            Value = value;
        else
            Value = Variant(value.toString());
        break;
    default: Value = value; break;
    }
}

void TfsVariable::SetValue(const Variant& value)
{
    if (!IsReadOnly)
        Store(value);
}

TfsStringVariable::TfsStringVariable(const QString& name, TfsVarType typ, const QString& typeName)
    : TfsVariable(name, typ, typeName)
{
    kind_ = TfsItemKind::StringVariable;
}

// Stores text whatever Typ says: a non-string value is kept as its string form.
void TfsStringVariable::SetValue(const Variant& value)
{
    if (IsReadOnly)
        return;
    if (value.isString())
        Value = value;
    else
        Value = Variant(value.toString());
}

TfsTypeVariable::TfsTypeVariable(const QString& name, TfsVarType typ, const QString& typeName)
    : TfsCustomVariable(name, typ, typeName)
{
    // kind_ is what Kind() reports, and lookups such as FindClass decide on it before casting the
    // item.
    kind_ = TfsItemKind::Type;
}

TfsParamItem::TfsParamItem(const QString& name, TfsVarType typ, const QString& typeName, bool isOptional,
                           bool isVarParam)
    : TfsCustomVariable(name, typ, typeName), IsOptional(isOptional), IsVarParam(isVarParam), DefValue(Variant::null())
{
    // A parameter counts as optional only through IsOptional. TfsMethodHelper sets it when the
    // declared default is not null.
    kind_ = TfsItemKind::Param;
}

TfsCustomHelper::TfsCustomHelper(const QString& name, TfsVarType typ, const QString& typeName)
    : TfsCustomVariable(name, typ, typeName)
{}

void TfsCustomHelper::checkInstanceSlow(TObject* instance)
{
    // Rejects a null instance, or one that InstanceCheck refuses, with a script-level EInvalidCast
    // error. An accepted instance has its dynamic type recorded in accepted_.
    if (!instance || !InstanceCheck(instance))
        throw ScriptError(QStringLiteral("Invalid class typecast"), QStringLiteral("EInvalidCast"));
    accepted_ = &typeid(*instance);
}

// ---- declaration strings -------------------------------------------------------------------------------

namespace {

// Reads a literal as it appears in a declaration. Quoted text of two or more characters gives the
// text inside the quotes, so "'abc'" gives abc. An integer gives an int when it fits 32 bits, so
// "3000000000" (above 2147483647) becomes 64-bit. Anything else is tried as a double, so "1.5"
// gives 1.5. Failing all of these, EConvertError is thrown.
Variant literalValue(const QString& text)
{
    if (text.size() >= 2 && text.startsWith(u'\'') && text.endsWith(u'\''))
        return Variant(text.mid(1, text.size() - 2));
    qint64 i;
    if (parseIntText(text, i)) {
        if (i >= INT32_MIN && i <= INT32_MAX)
            return Variant(int(i));
        return Variant(i);
    }
    bool ok = false;
    const double d = text.toDouble(&ok);
    if (ok)
        return Variant(d);
    throw ScriptError(QStringLiteral("'%1' is not a valid floating point value").arg(text),
                      QStringLiteral("EConvertError"));
}

} // namespace

// A punctuation character after white space (the scanner's ReadChar does not skip it).
static QString readChar(TfsParser& p)
{
    // ReadChar would find nothing in front of leading blanks, so they are skipped first.
    p.SkipSpaces();
    return p.ReadChar();
}

Variant fsLiteralValue(const QString& text)
{
    return literalValue(text);
}

namespace {

// A declaration string read once: what the text says, before the names in it are looked up in a program.
struct DeclaredParam {
    QString name;
    QString typeName;
    bool byRef = false;
    // Literal: defaultText is parsed by literalValue. Name: defaultText names a constant that is
    // looked up when the method item is built. None: the parameter has no default.
    enum class Default { None, Literal, Name } defaultKind = Default::None;
    QString defaultText; // the literal's text, or the name of the constant that gives the default
};

struct DeclaredMethod {
    QString name;
    bool isMacro = false;
    bool isFunction = false;
    // When this is false, TypeName stays empty and the method helper keeps its Variant result.
    bool hasResultType = false; // a function whose text has a ":" before its result type
    QString typeName;
    std::vector<DeclaredParam> params;
};

void readParams(TfsParser& p, DeclaredMethod& d);

// `p` is a scanner with the default settings (one serves every declaration: making one costs more than
// reading a declaration).
DeclaredMethod readDeclaration(const QString& syntax, TfsParser& p)
{
    // Reads only what the text says, without looking anything up. For example, "function Max(a, b:
    // Integer): Integer" gives the name Max, two Integer parameters and the result type Integer.
    DeclaredMethod d;
    p.SetText(syntax);
    QString kindWord = p.ReadIdent();
    // A kind word starting with "macro" marks a macro; the rest of the word is then what is
    // compared with "function".
    if (kindWord.startsWith(QLatin1String("macro"), Qt::CaseInsensitive)) {
        d.isMacro = true;
        kindWord = kindWord.mid(5);
    }
    d.isFunction = kindWord.compare(QLatin1String("function"), Qt::CaseInsensitive) == 0;
    d.name = p.ReadIdent();
    readParams(p, d);
    if (d.isFunction) {
        // The result type is the identifier after the last colon in the whole string. The scanner
        // is given that tail as a new text.
        const int colon = syntax.lastIndexOf(u':');
        if (colon >= 0) {
            p.SetText(syntax.mid(colon + 1));
            d.typeName = p.ReadIdent();
            d.hasResultType = true;
        }
    }
    return d;
}

void readParams(TfsParser& p, DeclaredMethod& d)
{
    // Without "(", the position is restored and no parameters are read.
    const int save = p.Position();
    if (readChar(p) != QLatin1String("(")) {
        p.SetPosition(save);
        return;
    }
    // One pass per group separated by ";", such as "var a, b: Integer = 5". The loop ends at a
    // group that is not followed by ";", or when no identifier starts a group, as in "()".
    for (;;) {
        const int groupStart = p.Position();
        QString word = p.ReadIdent();
        if (word.isEmpty()) {
            p.SetPosition(groupStart);
            break;
        }
        bool byRef = false;
        if (word.compare(QLatin1String("var"), Qt::CaseInsensitive) == 0) {
            byRef = true;
            word = p.ReadIdent();
        } else if (word.compare(QLatin1String("const"), Qt::CaseInsensitive) == 0) {
            word = p.ReadIdent();
        }
        // Names sharing one type are separated by commas. A group with no ": Type" part is typed
        // Variant.
        QStringList names{word};
        QString c = readChar(p);
        while (c == QLatin1String(",")) {
            names << p.ReadIdent();
            c = readChar(p);
        }
        QString typeName = QStringLiteral("Variant");
        if (c == QLatin1String(":")) {
            // For "array of T" the type name stays the first word; "of" and T are consumed.
            typeName = p.ReadIdent();
            // "array of T" is an array.
            const int afterType = p.Position();
            if (p.ReadIdent().compare(QLatin1String("of"), Qt::CaseInsensitive) == 0)
                p.ReadIdent();
            else
                p.SetPosition(afterType);
            c = readChar(p);
        }
        DeclaredParam last;
        // A default is tried first as a quoted string, which ReadString returns still quoted. Next
        // it is tried as a number with an optional "-", so "= -1" gives "-1". Otherwise it is
        // taken as a constant's name, such as "= MaxInt".
        if (c == QLatin1String("=")) {
            const int at = p.Position();
            QString text = p.ReadString();
            if (!text.isEmpty()) {
                last.defaultKind = DeclaredParam::Default::Literal;
                last.defaultText = text;
            } else {
                p.SetPosition(at);
                bool neg = false;
                const int beforeSign = p.Position();
                if (readChar(p) == QLatin1String("-"))
                    neg = true;
                else
                    p.SetPosition(beforeSign);
                const QString num = p.ReadNumber();
                if (!num.isEmpty()) {
                    last.defaultKind = DeclaredParam::Default::Literal;
                    last.defaultText = (neg ? QStringLiteral("-") : QString()) + num;
                } else {
                    p.SetPosition(at);
                    last.defaultKind = DeclaredParam::Default::Name;
                    last.defaultText = p.ReadIdent();
                }
            }
            c = readChar(p);
        }
        for (int i = 0; i < names.size(); ++i) {
            // Only the last name of a group carries the default. In "a, b: Integer = 5", a has no
            // default and b has 5.
            DeclaredParam param = i == names.size() - 1 ? last : DeclaredParam();
            param.name = names[i];
            param.typeName = typeName;
            param.byRef = byRef;
            d.params.push_back(std::move(param));
        }
        // The closing ")" reads as neither "," nor ";", which ends the loop.
        if (c != QLatin1String(";"))
            break;
    }
}

// Host libraries declare the same few hundred strings into every program a process builds: each is read
// once. The entries never change after they are made.
const DeclaredMethod& declaration(const QString& syntax)
{
    // The mutex guards both the map and the single shared scanner. Entries are never changed or
    // freed, so the returned reference stays valid after the lock is released.
    static QMutex mutex;
    static std::unordered_map<QString, std::unique_ptr<const DeclaredMethod>> read;
    static TfsParser scanner;
    QMutexLocker lock(&mutex);
    auto& slot = read[syntax];
    if (!slot)
        slot = std::make_unique<const DeclaredMethod>(readDeclaration(syntax, scanner));
    return *slot;
}

} // namespace

TfsMethodHelper::TfsMethodHelper(const QString& syntax, TfsScript* script)
    : TfsCustomHelper(QString(), fvtVariant, QString())
{
    kind_ = TfsItemKind::Method;
    Program = script;
    // The text is read once per process, then resolved here against this script's program chain.
    const DeclaredMethod& d = declaration(syntax);
    IsMacro = d.isMacro;
    SetName(d.name);
    // A function without a result type keeps the Variant kind and empty type name it was
    // constructed with. A procedure is set to the same explicitly.
    if (d.isFunction) {
        if (d.hasResultType) {
            TypeName = d.typeName;
            Typ = script ? script->TypeOf(TypeName) : fvtVariant;
        }
    } else {
        Typ = fvtVariant;
        TypeName.clear();
    }
    for (const DeclaredParam& param : d.params) {
        Variant def = Variant::null();
        if (param.defaultKind == DeclaredParam::Default::Literal) {
            def = literalValue(param.defaultText);
        } else if (param.defaultKind == DeclaredParam::Default::Name) {
            TfsCustomVariable* item = script ? script->FindInChain(param.defaultText) : nullptr;
            def = item ? item->Value : Variant::null();
        }
        const TfsVarType typ = script ? script->TypeOf(param.typeName) : fvtVariant;
        // Optional exactly when a non-null default was found.
        auto item = std::make_unique<TfsParamItem>(param.name, typ, param.typeName, !def.isNull(), param.byRef);
        item->DefValue = def;
        AddParam(std::move(item));
    }
}

// Calls the host handler. OnCall is used when set, otherwise OnCallEx, and without either the
// result is 0.
Variant TfsMethodHelper::Call(TObject* instance, std::span<Variant> args, bool set)
{
    // The handler gets the name by reference: no copy per call.
    const QString* namePtr = &UpperName();
    // An indexed property tells reads from writes by name. For a property Items the names are
    // "ITEMS.GET" and "ITEMS.SET", built on the first call and kept.
    if (IndexProperty) {
        if (getName_.isEmpty()) {
            getName_ = UpperName() + QStringLiteral(".GET");
            setName_ = UpperName() + QStringLiteral(".SET");
        }
        namePtr = set ? &setName_ : &getName_;
    }
    const QString& name = *namePtr;
    // A constructor has no instance yet, so it is not checked.
    if (!IsConstructor)
        CheckInstance(instance);
    if (OnCall)
        return OnCall(instance, ParentRef, name, args);
    if (OnCallEx) {
        // Arguments are copied into the parameter items up to the shorter of the two counts. With
        // three parameters and two arguments, only the first two are copied, and the third keeps
        // whatever Value it last held.
        const int n = std::min<int>(Count(), int(args.size()));
        for (int i = 0; i < n; ++i)
            Params(i)->Value = args[size_t(i)];
        Variant r = OnCallEx(instance, ParentRef, name, *this);
        // Var parameters are copied back into the caller's argument slots; that is how the
        // handler's changes reach the script.
        for (int i = 0; i < n; ++i)
            if (Params(i)->IsVarParam)
                args[size_t(i)] = Params(i)->Value;
        return r;
    }
    return Variant(0);
}

TfsPropertyHelper::TfsPropertyHelper(const QString& name, TfsVarType typ, const QString& typeName)
    : TfsCustomHelper(name, typ, typeName)
{
    kind_ = TfsItemKind::Property;
}

// Reads through the published getter, otherwise through OnGetValue under the upper-case name,
// otherwise gives null.
Variant TfsPropertyHelper::Read(TObject* instance)
{
    CheckInstance(instance);
    Variant v = PublishedGet ? PublishedGet(instance)
                : OnGetValue ? OnGetValue(instance, ParentRef, UpperName())
                             : Variant::null();
    // A Boolean property always reads as a bool. A number becomes true when it is nonzero, so 2
    // gives true and 0 gives false.
    if (Typ == fvtBool && !v.isBool())
        return Variant(v.isNumber() ? v.toDouble() != 0 : v.toBool());
    return v;
}

void TfsPropertyHelper::Write(TObject* instance, const Variant& value)
{
    CheckInstance(instance);
    // A published setter takes precedence over OnSetValue. For a Boolean property it receives 1 or
    // 0: a bool value maps directly, and any other value gives 1 only when varEquals finds it
    // equal to true.
    if (PublishedSet) {
        if (Typ == fvtBool)
            PublishedSet(instance, Variant(value.isBool() ? (value.rawBool() ? 1 : 0)
                                                          : (varEquals(value, Variant(true)) ? 1 : 0)));
        else
            PublishedSet(instance, value);
        return;
    }
    // With neither setter, the write has no effect.
    if (OnSetValue)
        OnSetValue(instance, ParentRef, UpperName(), value);
}

TfsEventHelper::TfsEventHelper(const QString& name, TfsEventBinder binder)
    : TfsCustomHelper(name, fvtVariant, QString()), Binder(std::move(binder))
{
    kind_ = TfsItemKind::Event;
}

// The item is named after the component and typed by its class name. It is read-only, so scripts
// cannot rebind the name.
TfsComponentHelper::TfsComponentHelper(TComponent* component, const QString& className)
    : TfsCustomHelper(component->name(), fvtClass, className), Component(component)
{
    kind_ = TfsItemKind::Component;
    IsReadOnly = true;
    Value = Variant(static_cast<TObject*>(component)); // reads through the liveness record
}

// ---- classes -------------------------------------------------------------------------------------------

TfsClassVariable::TfsClassVariable(const QString& className, const QString& ancestor, TfsScript* program)
    : TfsCustomVariable(className, fvtClass, className), ancestor_(ancestor), program_(program)
{
    kind_ = TfsItemKind::Class;
    IsReadOnly = true;
    // Every class item carries one optional, unnamed Variant parameter, so its RequiredCount is 0.
    AddParam(std::make_unique<TfsParamItem>(QString(), fvtVariant, QString(), true, false));
}

TfsClassVariable::~TfsClassVariable() = default;

// The ancestor is looked up by name through the program chain on each call, not cached. A class
// naming itself as its ancestor gets none.
TfsClassVariable* TfsClassVariable::Ancestor() const
{
    if (ancestor_.isEmpty() || !program_)
        return nullptr;
    TfsClassVariable* a = program_->FindClass(ancestor_);
    return a == this ? nullptr : a;
}

// Matches the class itself and every ancestor, ignoring case. The walk stops after 100 steps, so a
// cycle such as A → B → A ends with false.
bool TfsClassVariable::InheritsFrom(const QString& className) const
{
    int guard = 0;
    for (const TfsClassVariable* c = this; c && guard < 100; c = c->Ancestor(), ++guard)
        if (c->Name().compare(className, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

// Searches the class's own members in the order they were added, then each ancestor in turn. A
// member therefore hides any same-named member of an ancestor, and within one class the first one
// added wins.
TfsCustomHelper* TfsClassVariable::FindMember(const QString& name) const
{
    const QString upper = UpperCaseName(name);
    int guard = 0;
    for (const TfsClassVariable* c = this; c && guard < 100; c = c->Ancestor(), ++guard)
        for (const auto& m : c->members_)
            if (m->UpperName() == upper)
                return m.get();
    return nullptr;
}

TfsMethodHelper* TfsClassVariable::AddMethod(const QString& syntax, TfsCallMethod handler)
{
    // The declaration's types are resolved against the class's program. The class owns the member,
    // and the raw pointer returned stays valid as long as the class does.
    auto m = std::make_unique<TfsMethodHelper>(syntax, program_);
    m->OnCall = std::move(handler);
    m->ParentRef = this;
    TfsMethodHelper* r = m.get();
    members_.push_back(std::move(m));
    return r;
}

TfsMethodHelper* TfsClassVariable::AddMethodEx(const QString& syntax, TfsCallMethodEx handler)
{
    // An empty OnCall is passed so that Call falls through to OnCallEx.
    TfsMethodHelper* m = AddMethod(syntax, TfsCallMethod());
    m->OnCallEx = std::move(handler);
    return m;
}

// Rewrites a constructor declaration into a function declaration. For example, "constructor
// Create(AOwner: TComponent);" loses its first word and the ";", and becomes "function
// Create(AOwner: TComponent): Constructor". The result is then retyped below as an instance of
// this class.
TfsMethodHelper* TfsClassVariable::AddConstructor(const QString& syntax, TfsCallMethod handler)
{
    // "constructor Create(...)" reads as "function Create(...): Constructor".
    QString s = syntax.trimmed();
    int i = 0;
    while (i < s.size() && (s[i].isLetterOrNumber() || s[i] == u'_'))
        ++i;
    QString rest = s.mid(i).trimmed();
    if (rest.endsWith(u';'))
        rest.chop(1);
    TfsMethodHelper* m =
        AddMethod(QStringLiteral("function ") + rest + QStringLiteral(": Constructor"), std::move(handler));
    m->IsConstructor = true;
    m->Typ = fvtClass;
    m->TypeName = Name();
    return m;
}

TfsPropertyHelper* TfsClassVariable::AddProperty(const QString& name, const QString& typeName, TfsGetValueEvent getter,
                                                 TfsSetValueEvent setter)
{
    const TfsVarType typ = program_ ? program_->TypeOf(typeName) : fvtVariant;
    auto p = std::make_unique<TfsPropertyHelper>(name, typ, typeName);
    p->OnGetValue = std::move(getter);
    p->OnSetValue = std::move(setter);
    // The property is read-only exactly when it has no setter.
    p->IsReadOnly = !p->OnSetValue;
    p->ParentRef = this;
    TfsPropertyHelper* r = p.get();
    members_.push_back(std::move(p));
    return r;
}

// Builds a function declaration from a comma-separated list of types. For example, "Integer,
// String" with the type TObject gives "function Items(p0: Integer; p1: String): TObject". Empty
// entries in the list are skipped.
TfsMethodHelper* TfsClassVariable::AddIndexProperty(const QString& name, const QString& paramTypes,
                                                    const QString& typeName, TfsCallMethod handler, bool readOnly)
{
    QStringList params;
    const QStringList types = paramTypes.split(u',', Qt::SkipEmptyParts);
    for (int i = 0; i < types.size(); ++i)
        params << QStringLiteral("p%1: %2").arg(i).arg(types[i].trimmed());
    TfsMethodHelper* m = AddMethod(QStringLiteral("function ") + name + u'(' + params.join(QStringLiteral("; "))
                                       + QStringLiteral("): ") + typeName,
                                   std::move(handler));
    m->IndexProperty = true;
    m->IsReadOnly = readOnly;
    return m;
}

TfsMethodHelper* TfsClassVariable::AddDefaultProperty(const QString& name, const QString& paramTypes,
                                                      const QString& typeName, TfsCallMethod handler, bool readOnly)
{
    TfsMethodHelper* m = AddIndexProperty(name, paramTypes, typeName, std::move(handler), readOnly);
    // Classes made later by AddClass copy DefProperty from their ancestor at the moment they are
    // made.
    DefProperty = m;
    return m;
}

TfsEventHelper* TfsClassVariable::AddEvent(const QString& name, TfsEventBinder binder)
{
    auto e = std::make_unique<TfsEventHelper>(name, std::move(binder));
    e->ParentRef = this;
    TfsEventHelper* r = e.get();
    members_.push_back(std::move(e));
    return r;
}

void TfsClassVariable::AddPublished(const std::vector<TfsPublishedProperty>& properties)
{
    for (const TfsPublishedProperty& pp : properties) {
        auto p = std::make_unique<TfsPropertyHelper>(pp.name, pp.type, pp.typeName);
        p->PublishedGet = pp.get;
        p->PublishedSet = pp.set;
        // Each published property is read-only exactly when it has no set function.
        p->IsReadOnly = !pp.set;
        p->ParentRef = this;
        members_.push_back(std::move(p));
    }
}

TfsComponentHelper* TfsClassVariable::AddComponentMember(TComponent* component)
{
    // The member's type name is the component's runtime class name.
    auto c = std::make_unique<TfsComponentHelper>(component, component->className());
    c->ParentRef = this;
    TfsComponentHelper* r = c.get();
    members_.push_back(std::move(c));
    return r;
}

// ---- the program ---------------------------------------------------------------------------------------

TfsProgram::TfsProgram() : statements_(std::make_unique<TfsStatement>(this, TfsSourcePlace())) {}

TfsProgram::TfsProgram(TfsScript* script) : TfsProgram()
{
    // Only a TfsScript passes itself here, so script_ is null for any other program.
    script_ = script;
}

TfsProgram::~TfsProgram()
{
    freeAll();
}

// Frees in a fixed order: the statement tree, then the event bridges, then the items, and last the
// rest of owned_, including the modules. The items outlive the statements and bridges, and the
// modules outlive the items.
void TfsProgram::freeAll()
{
    statements_.reset();
    if (owned_)
        owned_->bridges.clear();
    items_.clear();
    owned_.reset();
}

// TfsProgram is constructed first and only stores the pointer to this script.
TfsScript::TfsScript(TComponent* owner) : TfsProgram(this), TComponent(owner) {}

// Frees the program's parts before the components it owns, as it did when they were one object.
TfsScript::~TfsScript()
{
    // A derived destructor's body runs before its bases' destructors, so the program's parts are
    // freed here before ~TComponent frees the owned components. The later ~TfsProgram call to
    // freeAll finds everything already empty.
    freeAll();
}

QStringList fsDefaultIncludePath()
{
    static const QStringList path{QString()};
    return path;
}

TfsProgram::Owned& TfsProgram::owned() const
{
    // owned_ is created on first use; it is mutable, so const lookups can create it.
    if (!owned_)
        owned_ = std::make_unique<Owned>();
    return *owned_;
}

void TfsProgram::runSetup() const
{
    // The setup is moved out and set to null before it runs, because lookups made by the setup
    // itself check owned_->setup and would otherwise start it again.
    const auto setup = std::move(owned_->setup);
    owned_->setup = nullptr;
    setup(*script_);
}

// Gives all items sorted by upper-case name, newest first among equal names. Only the items added
// since the last call are sorted and merged in. For example, with sorted [A(old), C] and new items
// B then A(new), pending becomes [A(new), B]. The merge then gives [A(new), A(old), B, C].
const std::vector<TfsCustomVariable*>& TfsProgram::sortedItems() const
{
    if (owned_ && owned_->setup) [[unlikely]]
        runSetup();
    Owned& o = owned();
    if (o.sortedCount == order_.size())
        return o.sorted;
    const auto byName = [](TfsCustomVariable* a, TfsCustomVariable* b) { return a->UpperName() < b->UpperName(); };
    // Newest first: the new items in reverse order of adding, sorted stably, and merged ahead of older
    // items of an equal name (a merge takes equal elements from its first range first).
    std::vector<TfsCustomVariable*> pending(order_.rbegin(), order_.rend() - std::ptrdiff_t(o.sortedCount));
    std::stable_sort(pending.begin(), pending.end(), byName);
    std::vector<TfsCustomVariable*> merged;
    merged.reserve(o.sorted.size() + pending.size());
    std::merge(pending.begin(), pending.end(), o.sorted.begin(), o.sorted.end(), std::back_inserter(merged), byName);
    o.sorted = std::move(merged);
    o.sortedCount = order_.size();
    return o.sorted;
}

// Called with the item already last in order_.
void TfsProgram::index(TfsCustomVariable* item)
{
    // Tables of at most kFewNames items stay unhashed, and lookUp scans them. When the table grows
    // past that size, all items are hashed in the order they were added, so a later item of the
    // same name replaces an earlier one, matching the newest-first scan.
    if (byName_.isEmpty()) {
        if (order_.size() <= kFewNames)
            return;
        for (TfsCustomVariable* older : order_) // the item among them, last
            byName_.insert(older->UpperName(), older);
        return;
    }
    byName_.insert(item->UpperName(), item);
}

// Rebuilds from items_ alone, so aliases added by AddAlias are not restored. The sorted view is
// also emptied, to be rebuilt by the next call to sortedItems.
void TfsProgram::rebuildIndex()
{
    order_.clear();
    byName_.clear();
    if (owned_) {
        owned_->sorted.clear();
        owned_->sortedCount = 0;
    }
    for (const auto& item : items_) {
        order_.push_back(item.get());
        index(item.get());
    }
}

void TfsProgram::Add(TfsCustomVariable* item)
{
    // AddingModule is set only while a library module is registering. Items marked this way are
    // the ones Clear keeps.
    item->AddedBy = AddingModule;
    // The program takes ownership of the item.
    items_.emplace_back(item);
    order_.push_back(item);
    index(item);
}

void TfsProgram::AddAlias(TfsCustomVariable* item)
{
    // The item is made findable but is not owned by this program, and rebuildIndex drops it.
    order_.push_back(item);
    index(item);
}

namespace {

// Calls `lookUp` with the upper-case key of `name` (UpperCaseName's). An ASCII name is upper-cased into a
// buffer on the stack that the key only refers to: looking a name up allocates nothing.
template <typename LookUp>
TfsCustomVariable* withUpperKey(const QString& name, LookUp lookUp)
{
    // Up to 64 characters fit on the stack before the buffer allocates. The key made by
    // fromRawData refers to the buffer without copying, so it is valid only during the call to
    // lookUp.
    QVarLengthArray<QChar, 64> buffer(name.size());
    for (qsizetype i = 0; i < name.size(); ++i) {
        const char16_t c = name[i].unicode();
        // A non-ASCII character falls back to UpperCaseName. For example, "Integer" becomes
        // "INTEGER" in the buffer instead.
        if (c >= 0x80)
            return lookUp(UpperCaseName(name));
        buffer[i] = QChar(c >= u'a' && c <= u'z' ? char16_t(c - 32) : c);
    }
    return lookUp(QString::fromRawData(buffer.data(), buffer.size()));
}

} // namespace

// Looks the name up by scanning newest first, or through the hash. When the name is missing, a
// supplier may create the item on demand.
TfsCustomVariable* TfsProgram::lookUp(const QString& upperName) const
{
    if (owned_ && owned_->setup) [[unlikely]]
        runSetup();
    if (byName_.isEmpty()) {
        for (auto it = order_.rbegin(); it != order_.rend(); ++it)
            if ((*it)->UpperName() == upperName)
                return *it;
    } else if (TfsCustomVariable* v = byName_.value(upperName, nullptr)) {
        return v;
    }
    // The supplying flag stops re-entry: lookups the supplier itself makes for missing names are
    // not passed back to the supplier.
    if (!owned_ || !owned_->supplier || owned_->supplying)
        return nullptr;
    // A supplied item is one that was always there from the caller's view: adding it is not a change.
    TfsScript* self = script_; // only a main program is given a supplier
    owned_->supplying = true;
    // The flag is reset even when the supplier throws.
    struct Reset {
        bool& flag;
        ~Reset() { flag = false; }
    } reset{owned_->supplying};
    return owned_->supplier(*self, upperName);
}

// Looks only in this program, not in its parents.
TfsCustomVariable* TfsProgram::Find(const QString& name) const
{
    return withUpperKey(name, [this](const QString& key) { return lookUp(key); });
}

// Looks in this program and then in each parent, so a name in a child hides the same name in a
// parent. Each program's supplier is asked at its own level before the search moves up.
TfsCustomVariable* TfsProgram::FindInChain(const QString& name) const
{
    return withUpperKey(name, [this](const QString& key) -> TfsCustomVariable* {
        for (const TfsProgram* p = this; p; p = p->parent_)
            if (TfsCustomVariable* v = p->lookUp(key))
                return v;
        return nullptr;
    });
}

TfsClassVariable* TfsProgram::FindClass(const QString& name) const
{
    TfsCustomVariable* v = FindInChain(name);
    // The nearest item of that name decides. If it is not a class, the result is null even when a
    // parent holds a class of that name.
    return v && v->Kind() == TfsItemKind::Class ? static_cast<TfsClassVariable*>(v) : nullptr;
}

Variant TfsProgram::variable(const QString& name) const
{
    TfsCustomVariable* v = FindInChain(name);
    return v ? v->GetValue() : Variant::null();
}

// Writes to an existing item through SetValue, so a read-only one ignores the write. A missing
// name becomes a new Variant variable in this program.
void TfsProgram::setVariable(const QString& name, const Variant& value)
{
    if (TfsCustomVariable* v = FindInChain(name))
        v->SetValue(value);
    else
        addVariable(name, QStringLiteral("Variant"), value);
}

// The kind of a named item found in the chain is used first; an enum type item, for example, gives
// fvtEnum. Otherwise the standard table below is used. Any other name, such as an unknown
// "TStringList", is taken to be a class.
TfsVarType TfsProgram::TypeOf(const QString& typeName) const
{
    if (TfsCustomVariable* v = FindInChain(typeName))
        return v->Typ;
    // The standard names, for programs whose chain lacks the built-in module (engine tests).
    static const QHash<QString, TfsVarType> standard{{QStringLiteral("INTEGER"), fvtInt},
                                                     {QStringLiteral("BOOLEAN"), fvtBool},
                                                     {QStringLiteral("EXTENDED"), fvtFloat},
                                                     {QStringLiteral("DOUBLE"), fvtFloat},
                                                     {QStringLiteral("CHAR"), fvtChar},
                                                     {QStringLiteral("STRING"), fvtString},
                                                     {QStringLiteral("VARIANT"), fvtVariant},
                                                     {QStringLiteral("ARRAY"), fvtArray},
                                                     {QStringLiteral("CONSTRUCTOR"), fvtConstructor}};
    return standard.value(UpperCaseName(typeName), fvtClass);
}

void TfsScript::AddType(const QString& typeName, TfsVarType typ)
{
    // A name that already exists anywhere in the chain is left alone.
    if (FindInChain(typeName))
        return;
    Add(new TfsTypeVariable(typeName, typ, typeName));
}

TfsClassVariable* TfsScript::AddClass(const QString& className, const QString& ancestorName,
                                      const std::vector<TfsPublishedProperty>& published)
{
    // Returns null, and adds nothing, when the name is already taken in the chain.
    if (FindInChain(className))
        return nullptr;
    auto* c = new TfsClassVariable(className, ancestorName, this);
    Add(c);
    // The default property is inherited only from what the ancestor has at this moment.
    if (TfsClassVariable* a = c->Ancestor())
        c->DefProperty = a->DefProperty;
    c->AddPublished(published);
    return c;
}

void TfsScript::AddConst(const QString& name, const QString& typeName, const Variant& value)
{
    if (FindInChain(name))
        return;
    const TfsVarType typ = TypeOf(typeName);
    auto* v = new TfsVariable(name, typ, typeName);
    // Store converts the value to the declared type first; only then is the constant marked
    // read-only.
    v->Store(value);
    v->IsReadOnly = true;
    Add(v);
}

void TfsProgram::addVariable(const QString& name, const QString& typeName, const Variant& value)
{
    if (FindInChain(name))
        return;
    const TfsVarType typ = TypeOf(typeName);
    auto* v = new TfsVariable(name, typ, typeName);
    v->Store(value);
    // The hook is copied when the variable is added; later changes to the script's hook do not
    // reach existing variables.
    if (script_)
        v->OnGetVarValue = script_->OnGetVarValue;
    Add(v);
}

void TfsScript::AddVariable(const QString& name, const QString& typeName, const Variant& value)
{
    addVariable(name, typeName, value);
}

void TfsScript::AddObject(const QString& name, TObject* object)
{
    // A null object is typed as TObject.
    AddVariable(name, object ? object->className() : QStringLiteral("TObject"), Variant(object));
}

// Adds the type item, then one read-only item per comma-separated name. Names are trimmed, and
// existing names are not checked. An enum counts 0, 1, 2 and so on, while a set doubles: for "Red,
// Green, Blue" it gives 1, 2, 4. The 32nd set member reaches 2^31, past INT32_MAX, and is stored
// as 64-bit.
static void addEnumItems(TfsScript* s, const QString& typeName, const QString& names, bool set)
{
    s->Add(new TfsVariable(typeName, fvtEnum, typeName));
    const QStringList list = names.split(u',');
    qint64 value = set ? 1 : 0;
    for (const QString& n : list) {
        auto* v = new TfsVariable(n.trimmed(), fvtEnum, typeName);
        v->Value = value <= INT32_MAX ? Variant(int(value)) : Variant(value);
        v->IsReadOnly = true;
        s->Add(v);
        value = set ? value * 2 : value + 1;
    }
}

void TfsScript::AddEnum(const QString& typeName, const QString& names)
{
    addEnumItems(this, typeName, names, false);
}

void TfsScript::AddEnumSet(const QString& typeName, const QString& names)
{
    addEnumItems(this, typeName, names, true);
}

TfsMethodHelper* TfsScript::AddMethod(const QString& syntax, TfsCallMethod handler, const QString& category,
                                      const QString& description)
{
    auto* m = new TfsMethodHelper(syntax, this);
    m->OnCall = std::move(handler);
    m->Category = category;
    // Without a description, the method's name is used.
    m->Description = description.isEmpty() ? m->Name() : description;
    Add(m);
    return m;
}

TfsMethodHelper* TfsScript::AddMethodEx(const QString& syntax, TfsCallMethodEx handler, const QString& category,
                                        const QString& description)
{
    auto* m = new TfsMethodHelper(syntax, this);
    m->OnCallEx = std::move(handler);
    m->Category = category;
    m->Description = description.isEmpty() ? m->Name() : description;
    Add(m);
    return m;
}

void TfsScript::AddComponent(TComponent* component)
{
    if (!component)
        return;
    // The component's class is looked up in the chain. An unknown class is registered only when
    // the component names an ancestor for it; otherwise nothing is added.
    TfsClassVariable* cls = FindClass(component->className());
    if (!cls) {
        const QString ancestor = component->registrationAncestor();
        if (ancestor.isEmpty())
            return;
        cls = AddClass(component->className(), ancestor);
        if (!cls)
            return;
    }
    // Only owned components that have names become members of the class. The script variable is
    // named after the component itself.
    for (TComponent* c : component->components())
        if (!c->name().isEmpty())
            cls->AddComponentMember(c);
    AddObject(component->name(), component);
}

void TfsProgram::RunLine(const QString& unitName, const QString& sourcePos)
{
    // The nearest script in the chain that has a handler reports the line. It passes this
    // program's script, or its own when this program has none.
    for (TfsProgram* p = this; p; p = p->parent_)
        if (p->script_ && p->script_->OnRunLine) {
            p->script_->OnRunLine(script_ ? script_ : p->script_, unitName, sourcePos);
            return;
        }
}

void TfsProgram::KeepEventBridge(std::unique_ptr<TfsCustomEvent> bridge)
{
    // The bridge is kept until Clear or freeAll.
    owned().bridges.push_back(std::move(bridge));
}

void TfsProgram::AddModule(std::unique_ptr<TfsRTTIModule> module)
{
    owned().modules.push_back(std::move(module));
}

void TfsScript::Clear()
{
    // Gives the program an empty statement root and drops its event bridges. Items added while a
    // module registered are kept, along with the modules themselves; all other items are freed.
    statements_ = std::make_unique<TfsStatement>(this, TfsSourcePlace());
    if (owned_)
        owned_->bridges.clear();
    TfsCompactVector<std::unique_ptr<TfsCustomVariable>> keep;
    for (auto& item : items_)
        if (item->AddedBy)
            keep.push_back(std::move(item));
    items_ = std::move(keep);
    rebuildIndex();
    ExecutableLines.clear();
    ErrorMsg.clear();
    ErrorPos.clear();
    ErrorUnit.clear();
    RunErrorPos.clear();
    RunErrorUnit.clear();
    Warnings.clear();
    Flags = 0;
}

// Must be called while an exception is being handled, since it rethrows that exception to sort it
// by type. Exceptions not derived from std::exception pass out of it.
ScriptError fsCurrentExceptionAsScriptError()
{
    try {
        throw;
    } catch (const ScriptError& e) {
        return e;
    } catch (const ConvertError& e) {
        return ScriptError(e.message(), QStringLiteral("EConvertError"));
    } catch (const std::bad_alloc&) {
        return ScriptError(QStringLiteral("Out of memory"), QStringLiteral("EOutOfMemory"));
    } catch (const std::exception& e) {
        return ScriptError(QString::fromUtf8(e.what()), QStringLiteral("Exception"));
    }
}

void TfsScript::Execute()
{
    // Line notification is turned on when any script in the chain has an OnRunLine handler.
    bool notify = false;
    for (TfsProgram* p = this; p; p = p->parent_)
        if (p->script_ && p->script_->OnRunLine)
            notify = true;
    TfsInterpreter& in = fsInterpreter();
    const bool oldNotify = in.LineNotify;
    in.LineNotify = notify;
    Flags = 0;
    IsRunning = true;
    IsMainProgram = true;
    // Restores the running state, the flags, the interpreter's notify setting and the stop request
    // on every exit, whether normal or by an exception.
    struct Restore {
        TfsScript* s;
        TfsInterpreter& in;
        bool old;
        ~Restore()
        {
            s->IsRunning = false;
            s->Flags = 0;
            in.LineNotify = old;
            fsClearStopRequest();
        }
    } restore{this, in, oldNotify};
    RunErrorPos.clear();
    RunErrorUnit.clear();
    // The place of the error that ends the run, taken while that error is the current exception.
    auto takePlace = [this, &in] {
        // The noted place is used only when it belongs to the exception now ending the run. The
        // interpreter's record is always cleared.
        if (in.ErrorPlace.error == std::current_exception()) {
            RunErrorPos = in.ErrorPlace.Pos;
            RunErrorUnit = in.ErrorPlace.Unit;
        }
        in.ErrorPlace = TfsErrorPlace();
    };
    try {
        statements_->Run();
    } catch (const ScriptError&) {
        takePlace();
        throw;
    } catch (const std::exception&) {
        takePlace();
        throw fsCurrentExceptionAsScriptError();
    }
}

bool TfsScript::Run()
{
    // A failed compile returns false without running anything.
    if (!Compile())
        return false;
    Execute();
    return true;
}

// ---- the global program --------------------------------------------------------------------------------

namespace {

struct ModuleEntry {
    QString name;
    TfsModuleFactory factory;
};

// Made on first use, so the list exists whenever fsRegisterModule is first called.
std::vector<ModuleEntry>& moduleList()
{
    static std::vector<ModuleEntry> list;
    return list;
}

TfsScript*& globalUnit()
{
    static TfsScript* unit = nullptr;
    return unit;
}

void instantiate(TfsScript* unit, const TfsModuleFactory& factory)
{
    // Items the module adds while the factory runs are marked, so Clear keeps them. The marker is
    // removed afterwards, whether or not the factory throws.
    unit->AddingModule = &g_moduleMarker;
    try {
        unit->AddModule(factory(unit));
    } catch (...) {
        unit->AddingModule = nullptr;
        throw;
    }
    unit->AddingModule = nullptr;
}

} // namespace

// Whether the global program's modules have been made (see fsGlobalUnit).
static bool g_modulesMade = false;

void fsRegisterModule(const QString& name, TfsModuleFactory factory)
{
    // A name already registered is ignored, and the first factory given for it is kept.
    for (const ModuleEntry& e : moduleList())
        if (e.name == name)
            return;
    moduleList().push_back({name, factory});
    // If the global program's modules are already made, the new module is made at once. Otherwise
    // the deferred setup will pick it up from the list.
    if (TfsScript* unit = globalUnit(); unit && g_modulesMade)
        instantiate(unit, factory);
}

TfsScript* fsGlobalUnit()
{
    TfsScript*& unit = globalUnit();
    // The global program is made on first call. Its modules are made only at its first lookup or
    // sorted listing, through the deferred setup.
    if (!unit) {
        unit = new TfsScript; // lives until the process ends
        unit->SetDeferredSetup([](TfsScript& program) {
            // By index: a module may register further modules while it is made.
            for (std::size_t i = 0; i < moduleList().size(); ++i) {
                // The factory is copied because registrations made during the loop can reallocate
                // the list. Modules registered during the loop are reached by the growing index,
                // and because g_modulesMade is still false, fsRegisterModule does not make them a
                // second time.
                const TfsModuleFactory factory = moduleList()[i].factory;
                instantiate(&program, factory);
            }
            g_modulesMade = true;
        });
    }
    return unit;
}

} // namespace ormivex
