// Evaluating designators: reading walks the chain from the first item, each item reading from the value
// of the one before (the instance); writing evaluates the chain up to the last item and writes there,
// passing changed strings and array elements back to the item before.
#include "engine/designators.h"

namespace ormivex {

ScriptError fsNilObjectError()
{
    return ScriptError(QStringLiteral("Access violation: the object is nil"), QStringLiteral("EAccessViolation"));
}

ScriptError fsIndexError()
{
    return ScriptError(QStringLiteral("Range check error"), QStringLiteral("ERangeError"));
}

namespace {

constexpr size_t kInlineArgs = 8;

// Argument values for one call, evaluated straight into their slots: on the stack for the usual few, on
// the heap beyond. `extra` empty slots follow the arguments (the value of a property write).
struct ArgBuffer {
    ArgBuffer(std::vector<TfsExprPtr>& args, bool macro, size_t extra = 0) : n(args.size() + extra)
    {
        if (n > kInlineArgs) {
            heap.reserve(n);
            for (auto& a : args)
                heap.push_back(macro ? Variant(a->SourceText()) : a->Eval());
            heap.resize(n);
            ptr = heap.data();
            return;
        }
        ptr = reinterpret_cast<Variant*>(raw);
        size_t i = 0;
        try {
            for (; i < args.size(); ++i)
                new (ptr + i) Variant(macro ? Variant(args[i]->SourceText()) : args[i]->Eval());
        } catch (...) {
            while (i > 0)
                ptr[--i].~Variant();
            throw;
        }
        for (; i < n; ++i)
            new (ptr + i) Variant();
    }
    ~ArgBuffer()
    {
        if (n <= kInlineArgs)
            for (size_t i = 0; i < n; ++i)
                ptr[i].~Variant();
    }
    ArgBuffer(const ArgBuffer&) = delete;
    ArgBuffer& operator=(const ArgBuffer&) = delete;
    std::span<Variant> span() { return {ptr, n}; }
    Variant& operator[](size_t i) { return ptr[i]; }
    size_t n;
    Variant* ptr;
    alignas(Variant) unsigned char raw[kInlineArgs * sizeof(Variant)];
    std::vector<Variant> heap;
};

bool hasVarParams(TfsCustomVariable* target)
{
    for (int i = 0; i < target->Count(); ++i)
        if (target->Params(i)->IsVarParam)
            return true;
    return false;
}

void writeBack(TfsCustomVariable* target, std::vector<TfsExprPtr>& args, ArgBuffer& buf)
{
    const size_t n = std::min(args.size(), size_t(target->Count()));
    for (size_t i = 0; i < n; ++i)
        if (target->Params(int(i))->IsVarParam && args[i]->IsWritable())
            args[i]->Write(buf[i]);
}

// writeBack for a call node: whether the target has any by-reference parameter is found at the first call
// and kept in `known` (-1 until then).
void writeBackIfAny(TfsCustomVariable* target, std::vector<TfsExprPtr>& args, ArgBuffer& buf, int& known)
{
    if (known < 0)
        known = hasVarParams(target) ? 1 : 0;
    if (known)
        writeBack(target, args, buf);
}

TObject* requireObject(const Variant& v)
{
    TObject* o = v.toObject();
    if (!o)
        throw fsNilObjectError();
    return o;
}

int indexOf(const Variant& v)
{
    return v.toInt();
}

Variant charAt(const QString& s, int i)
{
    if (i < 1 || i > s.size())
        throw fsIndexError();
    return Variant(QString(s[i - 1]));
}

// The indexes of an array element, evaluated in order. More than three name no element; the first three
// are still evaluated.
struct ElementIndex {
    explicit ElementIndex(std::vector<TfsExprPtr>& args) : n(std::min<size_t>(args.size(), 3)), valid(args.size() <= 3)
    {
        for (size_t i = 0; i < n; ++i)
            idx[i] = indexOf(args[i]->Eval());
    }
    std::span<const int> span() const { return {idx, n}; }
    int idx[3];
    size_t n;
    bool valid;
};

// Argument values for a member found at run time: counted and completed with defaults as the builder
// does for the members it knows.
std::vector<Variant> dynamicArgs(TfsCustomVariable* target, std::vector<TfsExprPtr>& args)
{
    if (int(args.size()) > target->Count())
        throw ScriptError(QStringLiteral("Too many actual parameters"));
    if (int(args.size()) < target->RequiredCount())
        throw ScriptError(QStringLiteral("Not enough actual parameters"));
    std::vector<Variant> values;
    values.reserve(size_t(target->Count()));
    for (auto& a : args)
        values.push_back(target->IsMacro ? Variant(a->SourceText()) : a->Eval());
    for (int i = int(args.size()); i < target->Count(); ++i)
        values.push_back(target->Params(i)->DefValue);
    return values;
}

void dynamicWriteBack(TfsCustomVariable* target, std::vector<TfsExprPtr>& args, std::vector<Variant>& values)
{
    for (size_t i = 0; i < args.size(); ++i)
        if (target->Params(int(i))->IsVarParam && args[i]->IsWritable())
            args[i]->Write(values[i]);
}

ScriptError undeclared(const QString& name)
{
    return ScriptError(QStringLiteral("Undeclared identifier: '%1'").arg(name));
}

// The object a run-time member is read from: a string has no members, nil has none either.
TObject* dynamicInstance(const Variant& cur)
{
    if (cur.isString())
        throw ScriptError(QStringLiteral("Strings doesn't have properties or methods"));
    return requireObject(cur);
}

TfsClassVariable* classOfObject(TfsProgram* prog, TObject* o)
{
    const QString name = o->className();
    TfsClassVariable* cls = prog->FindClass(name);
    if (!cls)
        throw ScriptError(QStringLiteral("Unknown type: '%1'").arg(name));
    return cls;
}

// An array element read with more indexes than the array has dimensions: the rest index into the element
// (C++Script and BasicScript write `a[0][2]` for a[0, 2], which for a one-dimensional array of strings is
// a character of an element). Without such an element, the platform's bounds error.
Variant deeperElement(TfsProgram* prog, const Variant& arr, const ElementIndex& at)
{
    const size_t dims = size_t(arr.arrayDimCount());
    if (dims == 0 || dims >= at.n)
        return arr.element(at.span());
    const Variant v = arr.element(std::span<const int>(at.idx, dims));
    const std::span<const int> rest(at.idx + dims, at.n - dims);
    if (v.isString() && rest.size() == 1)
        return charAt(v.rawString(), rest[0]);
    if (v.isArray())
        return v.element(rest);
    if (v.isObject()) {
        TObject* o = requireObject(v);
        TfsClassVariable* cls = classOfObject(prog, o);
        if (cls->DefProperty) {
            std::vector<Variant> args(rest.begin(), rest.end());
            return static_cast<TfsMethodHelper*>(cls->DefProperty)->Call(o, args, false);
        }
    }
    return arr.element(at.span());
}

// An event assignment: "0" clears the event, anything else names the script procedure to bind.
void bindEvent(TfsProgram* prog, TfsEventHelper* e, TObject* instance, const Variant& value)
{
    const QString name = value.toString();
    if (name == QLatin1String("0")) {
        if (e->Binder)
            e->Binder(instance, nullptr);
        return;
    }
    TfsCustomVariable* handler = prog->FindInChain(name);
    if (!handler || handler->Kind() != TfsItemKind::Proc)
        throw ScriptError(QStringLiteral("Event handler must be a procedure"));
    auto bridge = std::make_unique<TfsCustomEvent>(instance, static_cast<TfsProcVariable*>(handler));
    if (e->Binder) {
        e->Binder(instance, bridge.get());
        bridge->Unbind = e->Binder;
    }
    prog->KeepEventBridge(std::move(bridge));
}

} // namespace

// The usual call (TfsProcCallNode::Eval) goes straight on to the frame; the rest stays out of its way.
[[gnu::noinline]] Variant TfsProcCallNode::generalCall()
{
    if (varParams_ < 0) {
        varParams_ = hasVarParams(proc) || int(args.size()) != proc->Count() || args.size() > kInlineArgs ? 1 : 0;
        // Computed numbers and variants come back as plain numbers through the numeric entry point, as an
        // assignment of them stores them (variables and calls hand over their value as it is).
        for (size_t i = 0; i < args.size() && i < kInlineArgs; ++i) {
            const TfsExprNode* a = args[i].get();
            if ((a->Typ == fvtInt || a->Typ == fvtFloat || a->Typ == fvtVariant) && !a->DirectValue()
                && !dynamic_cast<const TfsProcCallNode*>(a))
                numArgs_ |= 1u << i;
            else if (typeid(*a) == typeid(TfsVarNode))
                numArgs_ |= 1u << (kPlainVarArgShift + i);
        }
    }
    if (!varParams_)
        return proc->CallArgs(args, numArgs_);
    ArgBuffer buf(args, false);
    Variant r = proc->Call(buf.span());
    writeBack(proc, args, buf);
    return r;
}

Variant TfsMethodCallNode::Eval()
{
    ArgBuffer buf(args, method->IsMacro);
    Variant r = method->Call(nullptr, buf.span());
    writeBackIfAny(method, args, buf, varParams_);
    return r;
}

Variant TfsObjectMemberNode::Eval()
{
    if (isProperty) {
        TObject* instance = var->Value.toObject();
        if (!instance)
            throw fsNilObjectError();
        return static_cast<TfsPropertyHelper*>(member)->Read(instance);
    }
    auto* m = static_cast<TfsMethodHelper*>(member);
    const Variant* held = &var->Value;
    Variant keep; // the object the call was made on, while the arguments run (they may assign the variable)
    if (!args.empty()) {
        keep = var->Value;
        held = &keep;
    }
    if (!held->toObject()) {
        // The platform's Free does nothing on nil.
        if (m->UpperName() == QLatin1String("FREE") && m->Count() == 0)
            return Variant::null();
        throw fsNilObjectError();
    }
    ArgBuffer buf(args, m->IsMacro);
    TObject* instance = held->toObject(); // an argument that freed the object makes this an error
    Variant r = m->Call(instance, buf.span());
    if (varParams)
        writeBack(m, args, buf);
    return r;
}

// The typed entry points take the value as Eval gives it (a property's Integer `sl.Count`) without one
// more call.
qint64 TfsObjectMemberNode::EvalInt(Variant& v, bool& slow)
{
    Variant r = Eval();
    if (r.kind() == VarKind::Integer)
        return r.rawInt();
    v = std::move(r);
    slow = true;
    return 0;
}

TfsNum TfsObjectMemberNode::EvalNum(Variant& v)
{
    Variant r = Eval();
    const TfsNum n = fsNumIn(r);
    if (n.kind == VarKind::Empty)
        v = std::move(r);
    return n;
}

void TfsObjectMemberNode::Write(const Variant& value)
{
    TObject* instance = var->Value.toObject();
    if (!instance)
        throw fsNilObjectError();
    static_cast<TfsPropertyHelper*>(member)->Write(instance, value);
}

Variant TfsStringCharNode::Eval()
{
    const int i = indexOf(index->Eval());
    const Variant& v = var->Value;
    if (v.isString())
        return charAt(v.rawString(), i);
    return charAt(var->GetValue().toString(), i);
}

void TfsStringCharNode::Write(const Variant& value)
{
    const int i = indexOf(index->Eval());
    const QString c = value.toString();
    QString s = var->Value.toString();
    if (i < 1 || i > s.size())
        throw fsIndexError();
    var->Value = Variant(); // drop the shared reference so the text is changed in place
    if (!c.isEmpty())
        s[i - 1] = c[0];
    var->Value = Variant(std::move(s));
}

Variant TfsArrayElemNode::Eval()
{
    const ElementIndex at(indexes);
    if (!at.valid)
        return Variant::null();
    const Variant& arr = var->Value;
    if (size_t(arr.arrayDimCount()) < at.n)
        return deeperElement(prog, arr, at);
    return arr.element(at.span());
}

TfsNum TfsArrayElemNode::EvalNum(Variant& v)
{
    const ElementIndex at(indexes);
    if (at.valid) {
        const Variant& arr = var->Value;
        if (size_t(arr.arrayDimCount()) >= at.n)
            return fsNumOf(arr.element(at.span()), v);
    }
    v = TfsArrayElemNode::Eval();
    return fsNumIn(v);
}

namespace {

inline int indexValue(const Variant& v)
{
    return v.kind() == VarKind::Integer ? v.rawInt() : indexOf(v);
}

} // namespace

// The index of a one-dimensional element: read in place, else through the integer entry point.
inline int TfsArrayElem1Node::index()
{
    if (indexRef)
        return indexValue(*indexRef);
    if (const Variant* ref = indexes[0]->DirectValue())
        return indexValue(*ref);
    Variant v;
    bool slow = false;
    const qint64 x = indexes[0]->EvalInt(v, slow);
    return slow ? indexOf(v) : int(x);
}

qint64 TfsArrayElem1Node::EvalInt(Variant& v, bool& slow)
{
    const int i = index();
    if (const Variant* e = var->Value.element1(i))
        return fsIntOf(*e, v, slow);
    return fsIntOf(var->Value.element(std::span<const int>(&i, 1)), v, slow);
}

TfsNum TfsArrayElem1Node::EvalNum(Variant& v)
{
    const int i = index();
    if (const Variant* e = var->Value.element1(i))
        return fsNumOf(*e, v);
    return fsNumOf(var->Value.element(std::span<const int>(&i, 1)), v);
}

Variant TfsArrayElem1Node::Eval()
{
    const int i = index();
    if (const Variant* e = var->Value.element1(i))
        return *e;
    return var->Value.element(std::span<const int>(&i, 1));
}

void TfsArrayElem1Node::Write(const Variant& value)
{
    const int i = index();
    if (!var->Value.setElement1(i, value))
        var->Value.setElement(std::span<const int>(&i, 1), value);
}

void TfsArrayElem1Node::Assign(TfsExprNode& value, const Variant* valueRef, TfsArrayElem1Node* from, bool numeric)
{
    const Variant* in = valueRef ? valueRef : from ? from->peek() : nullptr;
    if (in && indexRef && in->kind() < VarKind::String) {
        // The value and the index read in place, the value a plain one: nothing runs between reading the
        // value and storing it.
        const Variant x = *in;
        const int i = indexValue(*indexRef);
        if (!var->Value.setElement1(i, x))
            var->Value.setElement(std::span<const int>(&i, 1), x);
        return;
    }
    Variant v;
    if (numeric) {
        const TfsNum n = value.EvalNum(v);
        if (n.kind != VarKind::Empty)
            v = fsNumVariant(n);
    } else {
        v = value.Eval();
    }
    const int i = index();
    if (!var->Value.setElement1(i, v))
        var->Value.setElement(std::span<const int>(&i, 1), v);
}

void TfsArrayElemNode::Write(const Variant& value)
{
    const ElementIndex at(indexes);
    if (!at.valid)
        return;
    var->Value.setElement(at.span(), value);
}

// ---- the general chain ---------------------------------------------------------------------------------

Variant TfsDesignatorNode::evalStep(size_t& k, const Variant& cur)
{
    TfsDsgnStep& s = steps[k];
    const bool last = k + 1 == steps.size();
    switch (s.kind) {
    case TfsDsgnStep::Var: return s.item->GetValue();
    case TfsDsgnStep::ClassRef: return s.args.empty() ? Variant::null() : s.args[0]->Eval();
    case TfsDsgnStep::Proc: {
        auto* proc = static_cast<TfsProcVariable*>(s.item);
        ArgBuffer buf(s.args, false);
        Variant r = proc->Call(buf.span());
        writeBack(proc, s.args, buf);
        return r;
    }
    case TfsDsgnStep::Method: {
        auto* m = static_cast<TfsMethodHelper*>(s.item);
        TObject* instance = nullptr;
        if (k > 0 && steps[k - 1].kind != TfsDsgnStep::ClassRef) {
            instance = cur.toObject();
            if (!instance) {
                // The platform's Free does nothing on nil.
                if (m->UpperName() == QLatin1String("FREE") && m->Count() == 0)
                    return Variant::null();
                throw fsNilObjectError();
            }
        } else if (k > 0 && steps[k - 1].kind == TfsDsgnStep::ClassRef && !m->IsConstructor && !cur.isNull())
            instance = requireObject(cur);
        ArgBuffer buf(s.args, m->IsMacro);
        if (instance && !s.args.empty())
            instance = requireObject(cur); // an argument may have freed it
        Variant r = m->Call(instance, buf.span());
        writeBack(m, s.args, buf);
        return r;
    }
    case TfsDsgnStep::Property: return static_cast<TfsPropertyHelper*>(s.item)->Read(requireObject(cur));
    case TfsDsgnStep::IndexProp: {
        auto* m = static_cast<TfsMethodHelper*>(s.item);
        requireObject(cur);
        ArgBuffer buf(s.args, false);
        return m->Call(requireObject(cur), buf.span(), false); // after the indexes, which may free it
    }
    case TfsDsgnStep::Component: requireObject(cur); return s.item->Value;
    case TfsDsgnStep::Event: return Variant(QString());
    case TfsDsgnStep::ArrayIdx: {
        const ElementIndex at(s.args);
        if (!at.valid)
            return Variant::null();
        return deeperElement(prog, cur, at);
    }
    case TfsDsgnStep::StringIdx: return charAt(cur.toString(), indexOf(s.args[0]->Eval()));
    case TfsDsgnStep::OLE: {
        TfsAutomationObject* d = cur.dispatch();
        if (!d)
            throw fsNilObjectError();
        ArgBuffer buf(s.args, false);
        return d->invoke(s.name, buf.span(),
                         last && !resultNeeded ? TfsInvokeKind::Method : TfsInvokeKind::MethodOrGet);
    }
    case TfsDsgnStep::ConstValue: return s.item->Value;
    case TfsDsgnStep::Release:
        // Freeing nil does nothing (`sl := nil; try ... finally sl.Free end`).
        delete cur.toObject();
        return Variant::null();
    case TfsDsgnStep::Dynamic: return evalDynamic(k, cur);
    }
    return Variant::null();
}

// A member or index of a value that only the run knows: looked up from the value's kind and class, with
// the rules the builder applies to a chain it can resolve.
Variant TfsDesignatorNode::evalDynamic(size_t& k, const Variant& cur)
{
    TfsDsgnStep& s = steps[k];
    const bool last = k + 1 == steps.size();
    if (s.name == QLatin1String("[")) {
        if (cur.isArray()) {
            const ElementIndex at(s.args);
            return at.valid ? deeperElement(prog, cur, at) : Variant::null();
        }
        if (cur.isString())
            return charAt(cur.rawString(), indexOf(s.args[0]->Eval()));
        if (!cur.isObject() && cur.toObject() == nullptr)
            throw fsNilObjectError();
        TObject* o = requireObject(cur);
        TfsClassVariable* cls = classOfObject(prog, o);
        if (!cls->DefProperty)
            throw ScriptError(QStringLiteral("Class %1 does not have a default property").arg(cls->Name()));
        auto* m = static_cast<TfsMethodHelper*>(cls->DefProperty);
        std::vector<Variant> values = dynamicArgs(m, s.args);
        return m->Call(requireObject(cur), values, false);
    }
    if (TfsAutomationObject* d = cur.dispatch()) {
        ArgBuffer buf(s.args, false);
        return d->invoke(s.name, buf.span(),
                         last && !resultNeeded ? TfsInvokeKind::Method : TfsInvokeKind::MethodOrGet);
    }
    if (!cur.isObject() && !cur.isString() && cur.toObject() == nullptr) {
        if (s.name.compare(QLatin1String("Free"), Qt::CaseInsensitive) == 0)
            return Variant::null();
        throw fsNilObjectError();
    }
    TObject* o = dynamicInstance(cur);
    TfsClassVariable* cls = classOfObject(prog, o);
    TfsCustomHelper* m = cls->FindMember(s.name);
    if (!m) {
        auto* comp = dynamic_cast<TComponent*>(o);
        if (TComponent* owned = comp ? comp->findComponent(s.name) : nullptr)
            return Variant(static_cast<TObject*>(owned));
        if (s.name.compare(QLatin1String("Free"), Qt::CaseInsensitive) == 0) {
            delete o;
            return Variant::null();
        }
        throw undeclared(s.name);
    }
    switch (m->Kind()) {
    case TfsItemKind::Method: {
        auto* mh = static_cast<TfsMethodHelper*>(m);
        if (mh->IndexProperty) {
            // `obj.Items[i]`: the index is the bracket that follows.
            if (k + 1 >= steps.size() || steps[k + 1].kind != TfsDsgnStep::Dynamic
                || steps[k + 1].name != QLatin1String("["))
                throw ScriptError(QStringLiteral("Index required"));
            ++k;
            std::vector<Variant> values = dynamicArgs(mh, steps[k].args);
            return mh->Call(requireObject(cur), values, false);
        }
        std::vector<Variant> values = dynamicArgs(mh, s.args);
        Variant r = mh->Call(requireObject(cur), values);
        dynamicWriteBack(mh, s.args, values);
        return r;
    }
    case TfsItemKind::Property:
        if (!s.args.empty())
            throw ScriptError(QStringLiteral("Too many actual parameters"));
        return static_cast<TfsPropertyHelper*>(m)->Read(o);
    case TfsItemKind::Event: return Variant(QString());
    default: return m->Value;
    }
}

Variant TfsDesignatorNode::Eval()
{
    Variant cur = Variant::null();
    for (size_t k = 0; k < steps.size(); ++k)
        cur = evalStep(k, cur);
    return cur;
}

bool TfsDesignatorNode::IsWritable() const
{
    if (steps.empty())
        return false;
    const TfsDsgnStep& s = steps.back();
    switch (s.kind) {
    case TfsDsgnStep::Var:
    case TfsDsgnStep::Property:
    case TfsDsgnStep::IndexProp: return !s.item->IsReadOnly;
    case TfsDsgnStep::Event:
    case TfsDsgnStep::ArrayIdx:
    case TfsDsgnStep::StringIdx:
    case TfsDsgnStep::OLE:
    case TfsDsgnStep::Dynamic: return true;
    default: return false;
    }
}

void TfsDesignatorNode::writeStep(size_t k, const Variant& value, std::vector<Variant>& values)
{
    TfsDsgnStep& s = steps[k];
    const Variant prev = k > 0 ? values[k - 1] : Variant::null();
    switch (s.kind) {
    case TfsDsgnStep::Var: s.item->SetValue(value); return;
    case TfsDsgnStep::Property: static_cast<TfsPropertyHelper*>(s.item)->Write(requireObject(prev), value); return;
    case TfsDsgnStep::IndexProp: {
        auto* m = static_cast<TfsMethodHelper*>(s.item);
        requireObject(prev);
        ArgBuffer buf(s.args, false, 1);
        buf[s.args.size()] = value;
        m->Call(requireObject(prev), buf.span(), true); // after the indexes, which may free it
        return;
    }
    case TfsDsgnStep::Event: bindEvent(prog, static_cast<TfsEventHelper*>(s.item), requireObject(prev), value); return;
    case TfsDsgnStep::ArrayIdx: {
        const ElementIndex at(s.args);
        if (!at.valid)
            return;
        if (k > 0 && steps[k - 1].kind == TfsDsgnStep::Var && steps[k - 1].item->Kind() != TfsItemKind::Other
            && !steps[k - 1].item->OnGetVarValue) {
            steps[k - 1].item->Value.setElement(at.span(), value);
            return;
        }
        Variant container = prev;
        container.setElement(at.span(), value);
        if (k > 0)
            writeStep(k - 1, container, values);
        return;
    }
    case TfsDsgnStep::StringIdx: {
        QString text = prev.toString();
        const int i = indexOf(s.args[0]->Eval());
        if (i < 1 || i > text.size())
            throw fsIndexError();
        const QString c = value.toString();
        if (!c.isEmpty())
            text[i - 1] = c[0];
        if (k > 0)
            writeStep(k - 1, Variant(text), values);
        return;
    }
    case TfsDsgnStep::OLE: {
        TfsAutomationObject* d = prev.dispatch();
        if (!d)
            throw fsNilObjectError();
        ArgBuffer buf(s.args, false, 1);
        buf[s.args.size()] = value;
        d->invoke(s.name, buf.span(), TfsInvokeKind::PropertyPut);
        return;
    }
    case TfsDsgnStep::Dynamic: writeDynamic(k, value, values); return;
    default: throw ScriptError(QStringLiteral("Left side cannot be assigned to"));
    }
}

// Writes a member or index resolved at run time; a changed array or string goes back to the step before.
// `values[j]` is the value of step j (the last entry may be missing: see Write).
void TfsDesignatorNode::writeDynamic(size_t k, const Variant& value, std::vector<Variant>& values)
{
    TfsDsgnStep& s = steps[k];
    const Variant prev = k > 0 ? values[k - 1] : Variant::null();
    if (s.name == QLatin1String("[")) {
        if (prev.isArray() || prev.isString()) {
            Variant container = prev;
            if (prev.isArray()) {
                const ElementIndex at(s.args);
                if (!at.valid)
                    return;
                container.setElement(at.span(), value);
            } else {
                QString text = prev.rawString();
                const int i = indexOf(s.args[0]->Eval());
                if (i < 1 || i > text.size())
                    throw fsIndexError();
                const QString c = value.toString();
                if (!c.isEmpty())
                    text[i - 1] = c[0];
                container = Variant(text);
            }
            if (k > 0)
                writeStep(k - 1, container, values);
            return;
        }
        TObject* o = requireObject(prev);
        TfsClassVariable* cls = classOfObject(prog, o);
        if (!cls->DefProperty)
            throw ScriptError(QStringLiteral("Class %1 does not have a default property").arg(cls->Name()));
        auto* m = static_cast<TfsMethodHelper*>(cls->DefProperty);
        if (m->IsReadOnly)
            throw ScriptError(QStringLiteral("Left side cannot be assigned to"));
        std::vector<Variant> args = dynamicArgs(m, s.args);
        args.push_back(value);
        m->Call(requireObject(prev), args, true);
        return;
    }
    if (TfsAutomationObject* d = prev.dispatch()) {
        ArgBuffer buf(s.args, false, 1);
        buf[s.args.size()] = value;
        d->invoke(s.name, buf.span(), TfsInvokeKind::PropertyPut);
        return;
    }
    TObject* o = dynamicInstance(prev);
    TfsCustomHelper* m = classOfObject(prog, o)->FindMember(s.name);
    if (!m)
        throw undeclared(s.name);
    if (m->IsReadOnly)
        throw ScriptError(QStringLiteral("Left side cannot be assigned to"));
    if (m->Kind() == TfsItemKind::Property) {
        static_cast<TfsPropertyHelper*>(m)->Write(o, value);
        return;
    }
    if (m->Kind() == TfsItemKind::Event) {
        bindEvent(prog, static_cast<TfsEventHelper*>(m), o, value);
        return;
    }
    throw ScriptError(QStringLiteral("Left side cannot be assigned to"));
}

void TfsDesignatorNode::Write(const Variant& value)
{
    std::vector<Variant> values;
    values.reserve(steps.size());
    Variant cur = Variant::null();
    size_t n = steps.size();
    // `x.Items[i] := v` with x known only at run time: when Items is an indexed property, the write goes
    // to its setter with the bracket's index.
    if (n >= 2 && steps[n - 1].kind == TfsDsgnStep::Dynamic && steps[n - 1].name == QLatin1String("[")
        && steps[n - 2].kind == TfsDsgnStep::Dynamic && steps[n - 2].name != QLatin1String("[")) {
        for (size_t k = 0; k + 2 < n; ++k) {
            cur = evalStep(k, cur);
            values.push_back(cur);
        }
        TObject* o = cur.isObject() ? requireObject(cur) : nullptr;
        TfsCustomHelper* m = o ? classOfObject(prog, o)->FindMember(steps[n - 2].name) : nullptr;
        if (m && m->Kind() == TfsItemKind::Method && static_cast<TfsMethodHelper*>(m)->IndexProperty) {
            auto* mh = static_cast<TfsMethodHelper*>(m);
            if (mh->IsReadOnly)
                throw ScriptError(QStringLiteral("Left side cannot be assigned to"));
            std::vector<Variant> args = dynamicArgs(mh, steps[n - 1].args);
            args.push_back(value);
            mh->Call(requireObject(cur), args, true);
            return;
        }
        size_t k = n - 2;
        cur = evalStep(k, cur);
        values.push_back(cur);
        writeStep(n - 1, value, values);
        return;
    }
    for (size_t k = 0; k + 1 < n; ++k) {
        cur = evalStep(k, cur);
        values.push_back(cur);
    }
    writeStep(n - 1, value, values);
}

// ---- late binding --------------------------------------------------------------------------------------

TfsLateDesignatorNode::TfsLateDesignatorNode(TfsProgram* prog, SyntaxNodePtr element)
    : prog_(prog), element_(std::move(element))
{}

void TfsLateDesignatorNode::bind()
{
    bound_ = fsBuildLateDesignator(prog_, *element_);
    if (!resultNeeded_)
        bound_->SetResultNotNeeded();
    element_.reset();
}

Variant TfsLateDesignatorNode::Eval()
{
    if (!bound_)
        bind();
    return bound_->Eval();
}

bool TfsLateDesignatorNode::EvalBool()
{
    if (!bound_)
        bind();
    return bound_->EvalBool();
}

qint64 TfsLateDesignatorNode::EvalInt(Variant& v, bool& slow)
{
    if (!bound_)
        bind();
    return bound_->EvalInt(v, slow);
}

double TfsLateDesignatorNode::EvalFloat(Variant& v, bool& slow)
{
    if (!bound_)
        bind();
    return bound_->EvalFloat(v, slow);
}

TfsNum TfsLateDesignatorNode::EvalNum(Variant& v)
{
    if (!bound_)
        bind();
    return bound_->EvalNum(v);
}

void TfsLateDesignatorNode::Write(const Variant& v)
{
    if (!bound_)
        bind();
    bound_->Write(v);
}

} // namespace ormivex
