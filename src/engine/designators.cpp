// Evaluating designators: reading walks the chain from the first item, each item reading from the value
// of the one before (the instance); writing evaluates the chain up to the last item and writes there,
// passing changed strings and array elements back to the item before.
#include "engine/designators.h"

namespace ormivex {

ScriptError fsNilObjectError() {
    return ScriptError(QStringLiteral("Access violation: the object is nil"), QStringLiteral("EAccessViolation"));
}

ScriptError fsIndexError() {
    return ScriptError(QStringLiteral("Range check error"), QStringLiteral("ERangeError"));
}

namespace {

constexpr size_t kInlineArgs = 8;

// Argument values for one call, evaluated straight into their slots: on the stack for the usual few, on
// the heap beyond. `extra` empty slots follow the arguments (the value of a property write).
struct ArgBuffer {
    ArgBuffer(std::vector<TfsExprPtr>& args, bool macro, size_t extra = 0) : n(args.size() + extra) {
        if (n > kInlineArgs) {
            heap.reserve(n);
            for (auto& a : args)
                heap.push_back(macro ? Variant(a->SourceText) : a->Eval());
            heap.resize(n);
            ptr = heap.data();
            return;
        }
        ptr = reinterpret_cast<Variant*>(raw);
        size_t i = 0;
        try {
            for (; i < args.size(); ++i)
                new (ptr + i) Variant(macro ? Variant(args[i]->SourceText) : args[i]->Eval());
        } catch (...) {
            while (i > 0)
                ptr[--i].~Variant();
            throw;
        }
        for (; i < n; ++i)
            new (ptr + i) Variant();
    }
    ~ArgBuffer() {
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

bool hasVarParams(TfsCustomVariable* target) {
    for (int i = 0; i < target->Count(); ++i)
        if (target->Params(i)->IsVarParam)
            return true;
    return false;
}

void writeBack(TfsCustomVariable* target, std::vector<TfsExprPtr>& args, ArgBuffer& buf) {
    const size_t n = std::min(args.size(), size_t(target->Count()));
    for (size_t i = 0; i < n; ++i)
        if (target->Params(int(i))->IsVarParam && args[i]->IsWritable())
            args[i]->Write(buf[i]);
}

// writeBack for a call node: whether the target has any by-reference parameter is found at the first call
// and kept in `known` (-1 until then).
void writeBackIfAny(TfsCustomVariable* target, std::vector<TfsExprPtr>& args, ArgBuffer& buf, int& known) {
    if (known < 0)
        known = hasVarParams(target) ? 1 : 0;
    if (known)
        writeBack(target, args, buf);
}

TObject* requireObject(const Variant& v) {
    TObject* o = v.toObject();
    if (!o)
        throw fsNilObjectError();
    return o;
}

int indexOf(const Variant& v) {
    return v.toInt();
}

Variant charAt(const QString& s, int i) {
    if (i < 1 || i > s.size())
        throw fsIndexError();
    return Variant(QString(s[i - 1]));
}

// The indexes of an array element, evaluated in order. More than three name no element; the first three
// are still evaluated.
struct ElementIndex {
    explicit ElementIndex(std::vector<TfsExprPtr>& args)
        : n(std::min<size_t>(args.size(), 3)), valid(args.size() <= 3) {
        for (size_t i = 0; i < n; ++i)
            idx[i] = indexOf(args[i]->Eval());
    }
    std::span<const int> span() const { return {idx, n}; }
    int idx[3];
    size_t n;
    bool valid;
};

} // namespace

Variant TfsProcCallNode::Eval() {
    ArgBuffer buf(args, false);
    Variant r = proc->Call(buf.span());
    writeBackIfAny(proc, args, buf, varParams_);
    return r;
}

Variant TfsMethodCallNode::Eval() {
    ArgBuffer buf(args, method->IsMacro);
    Variant r = method->Call(nullptr, buf.span());
    writeBackIfAny(method, args, buf, varParams_);
    return r;
}

Variant TfsStringCharNode::Eval() {
    const int i = indexOf(index->Eval());
    const Variant& v = var->Value;
    if (v.isString())
        return charAt(v.rawString(), i);
    return charAt(var->GetValue().toString(), i);
}

void TfsStringCharNode::Write(const Variant& value) {
    const int i = indexOf(index->Eval());
    const QString c = value.toString();
    QString s = var->Value.toString();
    if (i < 1 || i > s.size())
        throw fsIndexError();
    var->Value = Variant();   // drop the shared reference so the text is changed in place
    if (!c.isEmpty())
        s[i - 1] = c[0];
    var->Value = Variant(std::move(s));
}

Variant TfsArrayElemNode::Eval() {
    const ElementIndex at(indexes);
    if (!at.valid)
        return Variant::null();
    return var->Value.element(at.span());
}

void TfsArrayElemNode::Write(const Variant& value) {
    const ElementIndex at(indexes);
    if (!at.valid)
        return;
    var->Value.setElement(at.span(), value);
}

// ---- the general chain ---------------------------------------------------------------------------------

Variant TfsDesignatorNode::evalStep(size_t k, const Variant& cur) {
    TfsDsgnStep& s = steps[k];
    const bool last = k + 1 == steps.size();
    switch (s.kind) {
    case TfsDsgnStep::Var:
        return s.item->GetValue();
    case TfsDsgnStep::ClassRef:
        return s.args.empty() ? Variant::null() : s.args[0]->Eval();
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
        if (k > 0 && steps[k - 1].kind != TfsDsgnStep::ClassRef)
            instance = requireObject(cur);
        else if (k > 0 && steps[k - 1].kind == TfsDsgnStep::ClassRef && !m->IsConstructor && !cur.isNull())
            instance = requireObject(cur);
        ArgBuffer buf(s.args, m->IsMacro);
        Variant r = m->Call(instance, buf.span());
        writeBack(m, s.args, buf);
        return r;
    }
    case TfsDsgnStep::Property:
        return static_cast<TfsPropertyHelper*>(s.item)->Read(requireObject(cur));
    case TfsDsgnStep::IndexProp: {
        auto* m = static_cast<TfsMethodHelper*>(s.item);
        TObject* instance = requireObject(cur);
        ArgBuffer buf(s.args, false);
        return m->Call(instance, buf.span(), false);
    }
    case TfsDsgnStep::Component:
        requireObject(cur);
        return s.item->Value;
    case TfsDsgnStep::Event:
        return Variant(QString());
    case TfsDsgnStep::ArrayIdx: {
        const ElementIndex at(s.args);
        if (!at.valid)
            return Variant::null();
        return cur.element(at.span());
    }
    case TfsDsgnStep::StringIdx:
        return charAt(cur.toString(), indexOf(s.args[0]->Eval()));
    case TfsDsgnStep::OLE: {
        TfsAutomationObject* d = cur.dispatch();
        if (!d)
            throw fsNilObjectError();
        ArgBuffer buf(s.args, false);
        return d->invoke(s.name, buf.span(), last && !resultNeeded ? TfsInvokeKind::Method : TfsInvokeKind::MethodOrGet);
    }
    case TfsDsgnStep::ConstValue:
        return s.item->Value;
    case TfsDsgnStep::Release: {
        TObject* o = requireObject(cur);
        delete o;
        return Variant::null();
    }
    }
    return Variant::null();
}

Variant TfsDesignatorNode::Eval() {
    Variant cur = Variant::null();
    for (size_t k = 0; k < steps.size(); ++k)
        cur = evalStep(k, cur);
    return cur;
}

bool TfsDesignatorNode::IsWritable() const {
    if (steps.empty())
        return false;
    const TfsDsgnStep& s = steps.back();
    switch (s.kind) {
    case TfsDsgnStep::Var:
    case TfsDsgnStep::Property:
    case TfsDsgnStep::IndexProp:
        return !s.item->IsReadOnly;
    case TfsDsgnStep::Event:
    case TfsDsgnStep::ArrayIdx:
    case TfsDsgnStep::StringIdx:
    case TfsDsgnStep::OLE:
        return true;
    default:
        return false;
    }
}

void TfsDesignatorNode::writeStep(size_t k, const Variant& value, std::vector<Variant>& values) {
    TfsDsgnStep& s = steps[k];
    const Variant prev = k > 0 ? values[k - 1] : Variant::null();
    switch (s.kind) {
    case TfsDsgnStep::Var:
        s.item->SetValue(value);
        return;
    case TfsDsgnStep::Property:
        static_cast<TfsPropertyHelper*>(s.item)->Write(requireObject(prev), value);
        return;
    case TfsDsgnStep::IndexProp: {
        auto* m = static_cast<TfsMethodHelper*>(s.item);
        TObject* instance = requireObject(prev);
        ArgBuffer buf(s.args, false, 1);
        buf[s.args.size()] = value;
        m->Call(instance, buf.span(), true);
        return;
    }
    case TfsDsgnStep::Event: {
        TObject* instance = requireObject(prev);
        auto* e = static_cast<TfsEventHelper*>(s.item);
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
        return;
    }
    case TfsDsgnStep::ArrayIdx: {
        const ElementIndex at(s.args);
        if (!at.valid)
            return;
        if (k > 0 && steps[k - 1].kind == TfsDsgnStep::Var && steps[k - 1].item->Kind() != TfsItemKind::Other &&
            !steps[k - 1].item->OnGetVarValue) {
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
    default:
        throw ScriptError(QStringLiteral("Left side cannot be assigned to"));
    }
}

void TfsDesignatorNode::Write(const Variant& value) {
    std::vector<Variant> values;
    values.reserve(steps.size());
    Variant cur = Variant::null();
    for (size_t k = 0; k + 1 < steps.size(); ++k) {
        cur = evalStep(k, cur);
        values.push_back(cur);
    }
    writeStep(steps.size() - 1, value, values);
}

// ---- late binding --------------------------------------------------------------------------------------

TfsLateDesignatorNode::TfsLateDesignatorNode(TfsScript* prog, const TfsXMLItem& element) : prog_(prog) {
    element_.Assign(element);
}

void TfsLateDesignatorNode::bind() {
    bound_ = fsBuildLateDesignator(prog_, element_);
    if (!resultNeeded_)
        bound_->SetResultNotNeeded();
    element_.Clear();
}

Variant TfsLateDesignatorNode::Eval() {
    if (!bound_)
        bind();
    return bound_->Eval();
}

void TfsLateDesignatorNode::Write(const Variant& v) {
    if (!bound_)
        bind();
    bound_->Write(v);
}

} // namespace ormivex
