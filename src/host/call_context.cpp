// Typed argument access for host function behaviours.
#include "host/function_table.h"

#include "engine/string_list.h"
#include "engine/variant.h"
#include "platform/text_helpers.h"

namespace ormivex {

namespace {

const Variant& emptyVariant()
{
    static const Variant empty;
    return empty;
}

} // namespace

const Variant& CallContext::arg(int i) const
{
    // Any index below 0 or at or past argCount_ reads as the shared empty Variant instead of
    // touching args_, so a behaviour may ask for an argument the call never passed.
    return i >= 0 && i < argCount_ ? args_[i] : emptyVariant();
}

QString CallContext::text(int i) const
{
    return Trim(arg(i).toText());
}

QString CallContext::rawText(int i) const
{
    return arg(i).toText();
}

int CallContext::integer(int i) const
{
    return arg(i).toInt();
}

qint64 CallContext::int64(int i) const
{
    return arg(i).toInt64();
}

bool CallContext::boolean(int i) const
{
    return arg(i).toBool();
}

double CallContext::floating(int i) const
{
    return arg(i).toDouble();
}

TObject* CallContext::object(int i) const
{
    return arg(i).toObject();
}

TStrings* CallContext::strings(int i) const
{
    // A nil argument gives nullptr. Any object that is not a TStrings raises EInvalidCast instead
    // of being returned.
    TObject* object = arg(i).toObject();
    if (!object)
        return nullptr;
    auto* list = dynamic_cast<TStrings*>(object);
    if (!list)
        throw ScriptError(QStringLiteral("Invalid class typecast"), QStringLiteral("EInvalidCast"));
    return list;
}

void CallContext::setArg(int i, const Variant& value)
{
    // A write to an index outside the passed arguments is dropped without an error.
    if (i >= 0 && i < argCount_)
        args_[i] = value;
}

void CallContext::setResult(const Variant& value)
{
    result_ = value;
}

} // namespace ormivex
