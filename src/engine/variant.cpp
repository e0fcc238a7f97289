// The slow paths of the script value: conversions between kinds and the arithmetic and comparison of mixed
// kinds, following the reference runtime's variant rules (worked out with its Variants unit):
// - Empty (unassigned) acts as 0 in arithmetic and as '' beside a string under + (the old platform's rule;
//   the reference runtime gives Empty there); Null propagates (except `or`, which yields the other side);
//   comparisons order Empty < Null < any other value.
// - Two strings concatenate under `+`; a string with a number converts to a float.
// - Integers stay 32-bit while the result fits, else become 64-bit; 64-bit overflow gives a float.
// - `/` is always floating point; div and mod round float operands to integers (halves to even).
// - A boolean is -1 or 0 as a number.
#include "engine/variant.h"
#include "engine/value_rules.h"

#include <QDate>
#include <QDateTime>
#include <QTime>
#include <algorithm>
#include <cmath>
#include <limits>

#include "platform/date_time.h"
#include "platform/format_settings.h"
#include "platform/sysutils_format.h"

namespace ormivex {

// ---- records ---------------------------------------------------------------------------------------

Variant::Variant(TObject* object)
{
    // A nil object pointer is stored as the Integer 0, not as an Object, so toObjectSlow reads it
    // back as nil. A live object is held through its life record, retained here. That record
    // outlives the object, which lets a freed object be detected later instead of being
    // dereferenced.
    if (!object) {
        kind_ = VarKind::Integer;
        u_.l = 0;
        return;
    }
    kind_ = VarKind::Object;
    u_.o = object->life();
    u_.o->retain();
}

Variant::Variant(TfsAutomationObject* object)
{
    // As with objects, a nil automation object becomes the Integer 0. Otherwise the variant holds
    // the object itself and counts one more reference in refs_; releaseSlow deletes it when the
    // count drops to zero.
    if (!object) {
        kind_ = VarKind::Integer;
        u_.l = 0;
        return;
    }
    kind_ = VarKind::Dispatch;
    u_.disp = object;
    object->refs_++;
}

// Only the kinds backed by a shared record carry a count: String, Object, Array and Dispatch.
// Every other kind is stored in place and needs nothing.
void Variant::retainSlow() const noexcept
{
    switch (kind_) {
    case VarKind::String: u_.s->refs++; break;
    case VarKind::Object: u_.o->retain(); break;
    case VarKind::Array: u_.a->refs++; break;
    case VarKind::Dispatch: u_.disp->refs_++; break;
    default: break;
    }
}

// Each shared record is freed by the last owner to let go, and objects go through
// TObjectLife::release. Setting the kind to Empty afterwards makes a repeated release fall into
// the default case and do nothing.
void Variant::releaseSlow() noexcept
{
    switch (kind_) {
    case VarKind::String:
        if (--u_.s->refs == 0)
            delete u_.s;
        break;
    case VarKind::Object: TObjectLife::release(u_.o); break;
    case VarKind::Array:
        if (--u_.a->refs == 0)
            delete u_.a;
        break;
    case VarKind::Dispatch:
        if (--u_.disp->refs_ == 0)
            delete u_.disp;
        break;
    default: break;
    }
    kind_ = VarKind::Empty;
}

// When this variant is the only owner of its string record, the text is extended in place.
// Otherwise the value is converted through toString and replaced by a new string, which leaves a
// shared record unchanged for its other owners.
void Variant::appendString(const QString& tail)
{
    if (kind_ == VarKind::String && u_.s->refs == 1) {
        u_.s->text.append(tail);
        return;
    }
    *this = Variant(toString() + tail);
}

// ---- errors ----------------------------------------------------------------------------------------

ScriptError varCastError()
{
    return ScriptError(QStringLiteral("Invalid variant type cast"), QStringLiteral("EVariantError"));
}

// The message names both types, for example "Could not convert variant of type (Null) into type
// (Int64)".
ScriptError varConvertError(const Variant& from, const QString& toType)
{
    return ScriptError(
        QStringLiteral("Could not convert variant of type (%1) into type (%2)").arg(from.typeName(), toType),
        QStringLiteral("EVariantTypeCastError"));
}

ScriptError divByZeroError()
{
    return ScriptError(QStringLiteral("Division by zero"), QStringLiteral("EDivByZero"));
}

ScriptError floatDivByZeroError()
{
    return ScriptError(QStringLiteral("Floating point division by zero"), QStringLiteral("EZeroDivide"));
}

ScriptError floatOverflowError()
{
    return ScriptError(QStringLiteral("Floating point overflow"), QStringLiteral("EOverflow"));
}

void throwFloatOverflow()
{
    throw floatOverflowError();
}

ScriptError invalidFloatOpError()
{
    return ScriptError(QStringLiteral("Invalid floating point operation"), QStringLiteral("EInvalidOp"));
}

// Built from the operands' type names, for example "Invalid variant operation String + Array".
static ScriptError invalidOpError(const Variant& a, const QString& op, const Variant& b)
{
    return ScriptError(QStringLiteral("Invalid variant operation %1 %2 %3").arg(a.typeName(), op, b.typeName()),
                       QStringLiteral("EVariantInvalidOpError"));
}

static ScriptError freedObjectError()
{
    return ScriptError(QStringLiteral("Access violation: the object has been freed"),
                       QStringLiteral("EAccessViolation"));
}

static ScriptError boundsError()
{
    return ScriptError(QStringLiteral("Variant array bounds error"), QStringLiteral("EVariantBadIndexError"));
}

// ---- texts -----------------------------------------------------------------------------------------

// A variant's text as an integer: no blanks, optional sign, decimal digits within 64 bits or hexadecimal
// after "$" or "0x" (wrapping past 64 bits). Kept apart from StrToInt's readInteger (sys_functions.cpp),
// which skips leading blanks, checks a range and rejects hexadecimal overflow, and from Text_IsInteger
// (text_helpers.cpp), which trims and reads 32 bits: each follows the conversion it stands for.
bool parseIntText(const QString& s, qint64& out)
{
    // Any single sign is read first, then the hexadecimal prefix, so "-$FF" gives -255. An empty
    // text, a lone sign, or a prefix with no digits after it (such as "0x") reaches the i >= n
    // test and is rejected.
    const int n = int(s.size());
    int i = 0;
    bool neg = false;
    if (i < n && (s[i] == u'-' || s[i] == u'+')) {
        neg = s[i] == u'-';
        ++i;
    }
    int base = 10;
    if (i < n && s[i] == u'$') {
        base = 16;
        ++i;
    } else if (i + 1 < n && s[i] == u'0' && (s[i + 1] == u'x' || s[i + 1] == u'X')) {
        base = 16;
        i += 2;
    }
    if (i >= n)
        return false;
    quint64 v = 0;
    for (; i < n; ++i) {
        const char16_t c = s[i].unicode();
        int d;
        if (c >= u'0' && c <= u'9')
            d = c - u'0';
        else if (base == 16 && c >= u'a' && c <= u'f')
            d = c - u'a' + 10;
        else if (base == 16 && c >= u'A' && c <= u'F')
            d = c - u'A' + 10;
        else
            return false;
        v = v * quint64(base) + quint64(d);
        // The limit allows one more than INT64_MAX when the text is negative, so that
        // "-9223372036854775808" is accepted.
        if (base == 10 && v > quint64(INT64_MAX) + (neg ? 1u : 0u))
            return false;
    }
    // The negation is done in unsigned arithmetic: for 2^63, 0 - v stays 2^63 and casts to
    // INT64_MIN without any signed overflow.
    out = neg ? qint64(0 - v) : qint64(v);
    return true;
}

// The current decimal separator is mapped to '.', and only digits, signs and e/E are allowed
// through. Blanks, thousands separators and words such as "inf" are rejected. strtod must then
// consume the whole text. With ',' as the separator, "1,5" reads as 1.5, while "1.5" and "1e" are
// both rejected.
bool parseFloatText(const QString& s, double& out)
{
    if (s.isEmpty())
        return false;
    const QChar sep = formatSettings().decimalSeparator;
    QByteArray bytes;
    bytes.reserve(s.size());
    bool digits = false;
    for (QChar c : s) {
        const char16_t u = c.unicode();
        if (c == sep)
            bytes.append('.');
        else if (u >= u'0' && u <= u'9') {
            bytes.append(char(u));
            digits = true;
        } else if (u == u'+' || u == u'-' || u == u'e' || u == u'E')
            bytes.append(char(u));
        else
            return false;
    }
    if (!digits)
        return false;
    char* end = nullptr;
    out = std::strtod(bytes.constData(), &end);
    return end && *end == 0;
}

// A date is a count of days from 1899-12-30, with the time of day in the fraction. The fraction is
// taken as an absolute value, so -1.25 gives 1899-12-29 06:00.
static QDateTime dayToDateTime(double day)
{
    const double whole = std::trunc(day);
    const double frac = std::fabs(day - whole);
    qint64 ms = qint64(std::llround(frac * 86400000.0));
    QDate d = QDate(1899, 12, 30).addDays(qint64(whole));
    // Rounding to milliseconds can reach a whole day (0.9999999999 gives 86400000 ms). That case
    // is moved to midnight of the next day, since QTime accepts only values below one day.
    if (ms >= 86400000) {
        ms -= 86400000;
        d = d.addDays(1);
    }
    return QDateTime(d, QTime::fromMSecsSinceStartOfDay(int(ms)));
}

// A value without a day part (a time of day) shows the time alone, as the old platform's variants do.
QString dateToText(double day)
{
    // A zero whole part with a non-zero fraction counts as a time of day; -0.5 qualifies because
    // trunc gives -0, which equals 0. The value 0 itself is printed as the full date of the epoch.
    if (std::trunc(day) == 0 && day != 0)
        return TimeToStr(day);
    return dateTimeText(dayToDateTime(day));
}

// ---- conversions -----------------------------------------------------------------------------------

static qint64 roundToInt64(double d)
{
    // NaN and infinities raise EInvalidOp. The two limits become -2^63 and 2^63 as doubles, so the
    // accepted range is exactly that of qint64. For example, 2.5 rounds to 2 and 3.5 rounds to 4.
    if (std::isnan(d) || std::isinf(d))
        throw invalidFloatOpError();
    const double r = std::nearbyint(d); // the default rounding mode: halves to even
    if (r >= 9223372036854775807.0 || r < -9223372036854775807.0)
        throw ScriptError(QStringLiteral("Arithmetic overflow"), QStringLiteral("EVariantOverflowError"));
    return qint64(r);
}

qint64 Variant::toInt64Slow() const
{
    switch (kind_) {
    case VarKind::Empty: return 0;
    case VarKind::Integer: return u_.i;
    case VarKind::Int64: return u_.l;
    case VarKind::Double:
    case VarKind::Date: return roundToInt64(u_.d);
    case VarKind::Boolean: return u_.b ? -1 : 0;
    case VarKind::String: {
        qint64 v;
        if (parseIntText(u_.s->text, v))
            return v;
        throw varCastError();
    }
    case VarKind::Object: return qint64(reinterpret_cast<quintptr>(u_.o));
    case VarKind::Null: throw varConvertError(*this, QStringLiteral("Int64"));
    default: throw varCastError();
    }
}

// Unlike toInt64Slow, this has no case for Object, so an object meeting a float raises the invalid
// cast error.
double Variant::toDoubleSlow() const
{
    switch (kind_) {
    case VarKind::Empty: return 0;
    case VarKind::Integer: return u_.i;
    case VarKind::Int64: return double(u_.l);
    case VarKind::Double:
    case VarKind::Date: return u_.d;
    case VarKind::Boolean: return u_.b ? -1 : 0;
    case VarKind::String: {
        double v;
        if (parseFloatText(u_.s->text, v))
            return v;
        throw varCastError();
    }
    case VarKind::Null: throw varConvertError(*this, QStringLiteral("Double"));
    default: throw varCastError();
    }
}

// A text is true or false by the words "true" and "false" in any case, and otherwise by its
// numeric value ("0" is false, "2.5" is true). Any other text raises an error. An Object is true
// while its object is alive; a Dispatch is always true.
bool Variant::toBoolSlow() const
{
    switch (kind_) {
    case VarKind::Empty: return false;
    case VarKind::Integer: return u_.i != 0;
    case VarKind::Int64: return u_.l != 0;
    case VarKind::Double:
    case VarKind::Date: return u_.d != 0;
    case VarKind::Boolean: return u_.b;
    case VarKind::String: {
        const QString& t = u_.s->text;
        if (t.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0)
            return true;
        if (t.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0)
            return false;
        double v;
        if (parseFloatText(t, v))
            return v != 0;
        throw varCastError();
    }
    case VarKind::Object: return u_.o->object != nullptr;
    case VarKind::Dispatch: return true;
    case VarKind::Null: throw varConvertError(*this, QStringLiteral("Boolean"));
    default: throw varCastError();
    }
}

// Empty gives the empty text, and an Object gives its life record's address, the same number that
// toInt64Slow returns. Null cannot become text and raises the conversion error naming OleStr.
QString Variant::toStringSlow() const
{
    switch (kind_) {
    case VarKind::Empty: return QString();
    case VarKind::Integer: return QString::number(u_.i);
    case VarKind::Int64: return QString::number(u_.l);
    case VarKind::Double: return FloatToStr(u_.d);
    case VarKind::Date: return dateToText(u_.d);
    case VarKind::Boolean: return u_.b ? QStringLiteral("True") : QStringLiteral("False");
    case VarKind::String: return u_.s->text;
    case VarKind::Object: return QString::number(qint64(reinterpret_cast<quintptr>(u_.o)));
    case VarKind::Null: throw varConvertError(*this, QStringLiteral("OleStr"));
    default: throw varCastError();
    }
}

// Everything but a live object: nil, a freed object or a value that is no object.
TObject* Variant::toObjectSlow() const
{
    switch (kind_) {
    // The life record stays after its object is freed and then holds a null pointer, which is
    // reported as EAccessViolation.
    case VarKind::Object:
        if (!u_.o->object)
            throw freedObjectError();
        return u_.o->object;
    case VarKind::Empty:
    case VarKind::Null: return nullptr;
    // Only a zero integer stands for nil; any other number raises the invalid cast error below.
    case VarKind::Integer:
        if (u_.i == 0)
            return nullptr;
        break;
    case VarKind::Int64:
        if (u_.l == 0)
            return nullptr;
        break;
    default: break;
    }
    throw varCastError();
}

// Each kind maps to a fixed type code. An Object reports 3, the same code as Integer, so callers
// that compare these codes cannot tell an object from an Integer.
int Variant::varType() const noexcept
{
    switch (kind_) {
    case VarKind::Empty: return 0;
    case VarKind::Null: return 1;
    case VarKind::Integer: return 3;
    case VarKind::Int64: return 20;
    case VarKind::Double: return 5;
    case VarKind::Boolean: return 11;
    case VarKind::Date: return 7;
    case VarKind::String: return 256;
    case VarKind::Object: return 3;
    case VarKind::Array: return 0x2000 | 12;
    case VarKind::Dispatch: return 9;
    }
    return 0;
}

QString Variant::typeName() const
{
    switch (kind_) {
    case VarKind::Empty: return QStringLiteral("Empty");
    case VarKind::Null: return QStringLiteral("Null");
    case VarKind::Integer: return QStringLiteral("Integer");
    case VarKind::Int64: return QStringLiteral("Int64");
    case VarKind::Double: return QStringLiteral("Double");
    case VarKind::Boolean: return QStringLiteral("Boolean");
    case VarKind::Date: return QStringLiteral("Date");
    case VarKind::String: return QStringLiteral("String");
    case VarKind::Object: return QStringLiteral("Object");
    case VarKind::Array: return QStringLiteral("Array of Variant");
    case VarKind::Dispatch: return QStringLiteral("Dispatch");
    }
    return QString();
}

// This is strict identity, not script equality: the kinds must match, so Integer 1 and Int64 1
// differ here while varEquals treats them as equal. Objects match by life record and dispatches by
// pointer. Arrays match when their bounds are equal and each element is the same in turn; equal
// bounds imply equal item counts, so the loop stays in range.
bool Variant::same(const Variant& o) const
{
    if (kind_ != o.kind_)
        return false;
    switch (kind_) {
    case VarKind::Empty:
    case VarKind::Null: return true;
    case VarKind::Integer: return u_.i == o.u_.i;
    case VarKind::Int64: return u_.l == o.u_.l;
    case VarKind::Double:
    case VarKind::Date: return u_.d == o.u_.d;
    case VarKind::Boolean: return u_.b == o.u_.b;
    case VarKind::String: return u_.s->text == o.u_.s->text;
    case VarKind::Object: return u_.o == o.u_.o;
    case VarKind::Dispatch: return u_.disp == o.u_.disp;
    case VarKind::Array: {
        if (u_.a->bounds != o.u_.a->bounds)
            return false;
        for (size_t i = 0; i < u_.a->items.size(); ++i)
            if (!u_.a->items[i].same(o.u_.a->items[i]))
                return false;
        return true;
    }
    }
    return false;
}

// ---- arrays ----------------------------------------------------------------------------------------

// Arrays are limited so that a script cannot make the process allocate gigabytes by one call.
constexpr qint64 kMaxArrayItems = 100000000;

static ScriptError outOfMemoryError()
{
    return ScriptError(QStringLiteral("Out of memory"), QStringLiteral("EOutOfMemory"));
}

// Bounds are (low, high) pairs, one per dimension. With {{1,3},{0,4}} the total is 3*5 = 15
// elements; {{5,4}} gives none, and an empty list of bounds also gives none.
Variant Variant::createArray(const std::vector<std::pair<int, int>>& bounds)
{
    // Every product is checked, so no count wraps around; a dimension without elements empties the array.
    qint64 total = bounds.empty() ? 0 : 1;
    for (const auto& b : bounds)
        if (qint64(b.second) < b.first) {
            total = 0;
            break;
        }
    if (total != 0)
        for (const auto& b : bounds) {
            // Each factor is at most about 2^32, and the running total is at most kMaxArrayItems
            // before each multiplication, so the product cannot overflow 64 bits before it is
            // checked.
            total *= qint64(b.second) - b.first + 1;
            if (total > kMaxArrayItems)
                throw outOfMemoryError();
        }
    auto* data = new VarArrayData;
    data->bounds = bounds;
    data->items.resize(size_t(total));
    Variant v;
    v.kind_ = VarKind::Array;
    v.u_.a = data;
    return v;
}

Variant Variant::fromList(std::vector<Variant> items)
{
    // The bounds are 0..n-1, so an empty list gives {0,-1} with no elements.
    Variant v = createArray({{0, int(items.size()) - 1}});
    v.u_.a->items = std::move(items);
    // inlineOnly stays true only when every item's kind comes before String. setElement may copy
    // such kinds by their raw bits without counting references.
    for (const Variant& item : v.u_.a->items)
        if (item.kind_ >= VarKind::String) {
            v.u_.a->inlineOnly = false;
            break;
        }
    return v;
}

// Dimensions are numbered from 1. Asking a value that is not an array, or a dimension outside the
// array, raises the bounds error.
int Variant::arrayLowBound(int dim) const
{
    if (kind_ != VarKind::Array || dim < 1 || dim > int(u_.a->bounds.size()))
        throw boundsError();
    return u_.a->bounds[size_t(dim - 1)].first;
}

int Variant::arrayHighBound(int dim) const
{
    if (kind_ != VarKind::Array || dim < 1 || dim > int(u_.a->bounds.size()))
        throw boundsError();
    return u_.a->bounds[size_t(dim - 1)].second;
}

// Only the first dimension counts. A value that is not an array, or an array with no bounds, has
// length 0. An empty dimension such as {0,-1} computes 0, and the clamp keeps the result within
// int.
int Variant::arrayLength() const
{
    if (kind_ != VarKind::Array || u_.a->bounds.empty())
        return 0;
    const qint64 n = qint64(u_.a->bounds[0].second) - u_.a->bounds[0].first + 1;
    return int(std::clamp<qint64>(n, 0, std::numeric_limits<int>::max()));
}

// The offset is row-major, with the last index varying fastest. For bounds {{1,3},{0,4}} and
// indexes (2,3), the first step gives 1 and the second gives 1*5 + 3 = 8.
static size_t elementOffset(const VarArrayData* a, std::span<const int> indexes)
{
    if (indexes.size() != a->bounds.size())
        throw boundsError();
    // Extents are taken in 64 bits: a dimension may span the whole integer range when another one is
    // empty (the array then has no elements, and every index fails).
    size_t off = 0;
    for (size_t d = 0; d < indexes.size(); ++d) {
        const auto& b = a->bounds[d];
        if (indexes[d] < b.first || indexes[d] > b.second)
            throw boundsError();
        off = off * size_t(qint64(b.second) - b.first + 1) + size_t(qint64(indexes[d]) - b.first);
    }
    if (off >= a->items.size())
        throw boundsError();
    return off;
}

// The element is read without unsharing, so the reference points into a record that other variants
// may share. It stays valid only while this array keeps that record.
const Variant& Variant::element(std::span<const int> indexes) const
{
    if (kind_ != VarKind::Array)
        throw varCastError();
    return u_.a->items[elementOffset(u_.a, indexes)];
}

// Copy on write: an array record that other variants share is copied before this one changes it.
static void unshare(VarArrayData*& a)
{
    if (a->refs > 1) {
        // The copy starts with a count of 1 and belongs to this variant alone; the old record
        // loses one owner and keeps the rest.
        auto* copy = new VarArrayData{1, a->bounds, a->items, a->inlineOnly};
        a->refs--;
        a = copy;
    }
}

Variant& Variant::elementForWrite(std::span<const int> indexes)
{
    if (kind_ != VarKind::Array)
        throw varCastError();
    // The offset is checked before unsharing, so a bounds error leaves the array shared.
    // inlineOnly is cleared because the caller may store any kind through the returned reference.
    const size_t off = elementOffset(u_.a, indexes);
    unshare(u_.a);
    u_.a->inlineOnly = false;
    return u_.a->items[off];
}

void Variant::setElement(std::span<const int> indexes, const Variant& value)
{
    if (kind_ != VarKind::Array)
        throw varCastError();
    const size_t off = elementOffset(u_.a, indexes);
    unshare(u_.a);
    Variant& e = u_.a->items[off];
    // The raw copy skips reference counting. This holds up because, while inlineOnly is true, the
    // element being overwritten is also an inline kind and owns nothing. Once any other kind is
    // stored, the flag stays false.
    if (u_.a->inlineOnly && value.kind_ < VarKind::String) {
        e.kind_ = value.kind_;
        e.u_ = value.u_;
        return;
    }
    u_.a->inlineOnly = false;
    e = value;
}

// Only one-dimensional arrays resize. A negative count becomes 0, and the low bound is kept. For
// example, low bound 1 with n = 3 gives bounds 1..3; the new high bound must still fit in an int.
void Variant::resizeArray(int n)
{
    if (kind_ != VarKind::Array || u_.a->bounds.size() != 1)
        throw varCastError();
    if (n < 0)
        n = 0;
    if (n > kMaxArrayItems || qint64(u_.a->bounds[0].first) + n - 1 > std::numeric_limits<int>::max())
        throw outOfMemoryError();
    unshare(u_.a);
    u_.a->items.resize(size_t(n));
    u_.a->bounds[0].second = u_.a->bounds[0].first + n - 1;
}

// A value that is not an array becomes a list holding just that value.
std::vector<Variant> Variant::toList() const
{
    if (kind_ != VarKind::Array)
        return {*this};
    return u_.a->items;
}

// ---- arithmetic ------------------------------------------------------------------------------------

namespace {

enum class Num { Int, Int64, Float };

// How a value takes part in arithmetic: as a 32-bit or 64-bit integer or as a float.
Num numClass(const Variant& v)
{
    switch (v.kind()) {
    case VarKind::Integer:
    case VarKind::Boolean: return Num::Int;
    case VarKind::Int64: return Num::Int64;
    case VarKind::Double:
    case VarKind::Date:
    case VarKind::String: return Num::Float;
    case VarKind::Object: return Num::Int64;
    default: throw varCastError();
    }
}

// When wide is set, the result is Int64 even if it fits in 32 bits, so Int64 2 + Integer 3 gives
// Int64 5.
Variant fromInt64(qint64 v, bool wide)
{
    if (!wide && rules::intFits(v))
        return Variant(int(v));
    return Variant(v);
}

// An empty operand stands for 0, or for '' when the other operand is a string and the operator is +.
const Variant& emptyOperand(const Variant& v, const Variant& other, bool add)
{
    static const Variant zero(0);
    static const Variant noText{QString()};
    if (!v.isEmpty())
        return v;
    return add && other.isString() ? noText : zero;
}

// The start of most binary operators: a null operand gives null. True when that decided the result.
// Empty operands are replaced before (emptyOperand).
static bool emptyOrNullOperand(const Variant& a, const Variant& b, Variant& result)
{
    if (a.isNull() || b.isNull()) {
        result = Variant::null();
        return true;
    }
    return false;
}

enum class Op { Add, Sub, Mul };

// The order matters: empties are replaced first, two strings concatenate, Null propagates, arrays
// and dispatches are rejected, and only then do the numbers combine. A string counts as a float,
// so '3' + 2 gives the Double 5.0.
Variant arith(const Variant& a0, const Variant& b0, Op op)
{
    const Variant& a = emptyOperand(a0, b0, op == Op::Add);
    const Variant& b = emptyOperand(b0, a0, op == Op::Add);
    if (op == Op::Add && a.isString() && b.isString())
        return Variant(a.rawString() + b.rawString());
    if (Variant early; emptyOrNullOperand(a, b, early))
        return early;
    if (a.isArray() || b.isArray() || a.isDispatch() || b.isDispatch())
        throw invalidOpError(a,
                             op == Op::Add   ? QStringLiteral("+")
                             : op == Op::Sub ? QStringLiteral("-")
                                             : QStringLiteral("*"),
                             b);
    const Num na = numClass(a), nb = numClass(b);
    if (na == Num::Float || nb == Num::Float) {
        const double x = a.toDouble(), y = b.toDouble();
        const double r = op == Op::Add   ? rules::floatAdd(x, y)
                         : op == Op::Sub ? rules::floatSub(x, y)
                                         : rules::floatMul(x, y);
        // When exactly one operand is a Date, + and - keep the Date kind (Date + 1 is the next
        // day). Date - Date gives a Double number of days, and * never yields a Date.
        if (op != Op::Mul && ((a.kind() == VarKind::Date) != (b.kind() == VarKind::Date)))
            return Variant::fromDate(r);
        return Variant(r);
    }
    const qint64 x = a.toInt64(), y = b.toInt64();
    qint64 r;
    // These builtins store the wrapped result and report whether it overflowed. On overflow, the
    // operation is redone in floating point, so Int64 INT64_MAX + 1 gives the Double
    // 9.223372036854775808e18.
    bool overflow = op == Op::Add   ? __builtin_add_overflow(x, y, &r)
                    : op == Op::Sub ? __builtin_sub_overflow(x, y, &r)
                                    : __builtin_mul_overflow(x, y, &r);
    if (overflow) {
        const double dx = double(x), dy = double(y);
        return Variant(op == Op::Add ? dx + dy : op == Op::Sub ? dx - dy : dx * dy);
    }
    return fromInt64(r, na == Num::Int64 || nb == Num::Int64);
}

// Integer operands of div, mod, shifts and bitwise operators; floats round, strings must be integers.
qint64 intOperand(const Variant& v)
{
    return v.toInt64();
}

// Only the Int64 kind counts as wide here; an Object, which arith treats as a 64-bit integer, does
// not.
bool bothWide(const Variant& a, const Variant& b)
{
    return a.kind() == VarKind::Int64 || b.kind() == VarKind::Int64;
}

// and/or/xor work on booleans when a boolean meets a boolean or a text, or when an integer or a text
// on the left meets a boolean on the right; otherwise bitwise on integers.
bool logicalPair(const Variant& a, const Variant& b)
{
    // This test is not symmetric. True and 5 is bitwise, giving -1 & 5 = 5, while 5 and True is
    // logical and gives True. Likewise, True and 'false' gives False.
    if (a.isBool())
        return b.isBool() || b.isString();
    if (b.isBool())
        return a.kind() == VarKind::Integer || a.isString();
    return false;
}

} // namespace

Variant varAdd(const Variant& a, const Variant& b)
{
    // Two Integers add in 64 bits and narrow again when the result fits, so 2147483647 + 1 gives
    // the Int64 2147483648.
    if (a.kind() == VarKind::Integer && b.kind() == VarKind::Integer)
        return rules::intPairResult(qint64(a.rawInt()) + b.rawInt());
    if (a.isString() && b.isString())
        return Variant(a.rawString() + b.rawString());
    return arith(a, b, Op::Add);
}

Variant varSub(const Variant& a, const Variant& b)
{
    if (a.kind() == VarKind::Integer && b.kind() == VarKind::Integer)
        return rules::intPairResult(qint64(a.rawInt()) - b.rawInt());
    return arith(a, b, Op::Sub);
}

Variant varMul(const Variant& a, const Variant& b)
{
    if (a.kind() == VarKind::Integer && b.kind() == VarKind::Integer)
        return rules::intPairResult(qint64(a.rawInt()) * b.rawInt());
    return arith(a, b, Op::Mul);
}

// Division always gives a Double, so 6 / 3 is 2.0, and Boolean operands are rejected. Division by
// zero raises EInvalidOp for 0/0 or NaN/0, and EZeroDivide otherwise. Empty / Empty becomes 0/0,
// which raises the invalid operation error.
Variant varDiv(const Variant& a0, const Variant& b0)
{
    const Variant& a = emptyOperand(a0, b0, false);
    const Variant& b = emptyOperand(b0, a0, false);
    if (Variant early; emptyOrNullOperand(a, b, early))
        return early;
    if (a.isBool() || b.isBool())
        throw invalidOpError(a, QStringLiteral("/"), b);
    const double x = a.toDouble(), y = b.toDouble();
    if (y == 0)
        throw x == 0 || std::isnan(x) ? invalidFloatOpError() : floatDivByZeroError();
    return Variant(rules::floatDiv(x, y));
}

// Float operands round first, so 7.5 div 2 is 8 div 2, which is 4. The quotient truncates toward
// zero, so -7 div 2 is -3. INT64_MIN div -1 does not fit in 64 bits and is returned as the Double
// 2^63.
Variant varIntDiv(const Variant& a0, const Variant& b0)
{
    const Variant& a = emptyOperand(a0, b0, false);
    const Variant& b = emptyOperand(b0, a0, false);
    if (Variant early; emptyOrNullOperand(a, b, early))
        return early;
    const qint64 x = intOperand(a), y = intOperand(b);
    if (y == 0)
        throw divByZeroError();
    if (x == INT64_MIN && y == -1)
        return Variant(double(x) * -1.0);
    return fromInt64(x / y, bothWide(a, b));
}

// The remainder takes the sign of the dividend, so -7 mod 2 is -1. A divisor of -1 always leaves 0
// and is answered directly, since INT64_MIN % -1 is undefined in C++.
Variant varMod(const Variant& a0, const Variant& b0)
{
    const Variant& a = emptyOperand(a0, b0, false);
    const Variant& b = emptyOperand(b0, a0, false);
    if (Variant early; emptyOrNullOperand(a, b, early))
        return early;
    const qint64 x = intOperand(a), y = intOperand(b);
    if (y == 0)
        throw divByZeroError();
    if (y == -1)
        return fromInt64(0, bothWide(a, b));
    return fromInt64(x % y, bothWide(a, b));
}

Variant varAnd(const Variant& a0, const Variant& b0)
{
    const Variant& a = emptyOperand(a0, b0, false);
    const Variant& b = emptyOperand(b0, a0, false);
    // When Null meets an integer zero, that zero is the result. When Null meets a string, the
    // string is still tested with toBool, so a text that is neither boolean nor numeric raises an
    // error; otherwise the result is Null. Null and Null gives Null.
    if (a.isNull() || b.isNull()) {
        const Variant& other = a.isNull() ? b : a;
        if (other.isInteger() && other.toInt64() == 0)
            return other;
        if (other.isString() && !other.isNull())
            other.toBool();
        return Variant::null();
    }
    if (logicalPair(a, b))
        return Variant(a.toBool() && b.toBool());
    return fromInt64(intOperand(a) & intOperand(b), bothWide(a, b));
}

Variant varOr(const Variant& a0, const Variant& b0)
{
    const Variant& a = emptyOperand(a0, b0, false);
    const Variant& b = emptyOperand(b0, a0, false);
    // Null or X gives X, and a string X is still checked through toBool first. X or Null gives X
    // without a check. Because empties are replaced first, Null or Empty gives the Integer 0.
    if (a.isNull())
        return b.isString() ? (b.toBool(), b) : b;
    if (b.isNull())
        return a;
    if (logicalPair(a, b))
        return Variant(a.toBool() || b.toBool());
    return fromInt64(intOperand(a) | intOperand(b), bothWide(a, b));
}

Variant varXor(const Variant& a0, const Variant& b0)
{
    const Variant& a = emptyOperand(a0, b0, false);
    const Variant& b = emptyOperand(b0, a0, false);
    if (Variant early; emptyOrNullOperand(a, b, early))
        return early;
    if (logicalPair(a, b))
        return Variant(a.toBool() != b.toBool());
    return fromInt64(intOperand(a) ^ intOperand(b), bothWide(a, b));
}

Variant varShl(const Variant& a0, const Variant& b0)
{
    const Variant& a = emptyOperand(a0, b0, false);
    const Variant& b = emptyOperand(b0, a0, false);
    if (Variant early; emptyOrNullOperand(a, b, early))
        return early;
    const qint64 x = intOperand(a), n = intOperand(b);
    // The shift count is masked, so on Integers 1 shl 33 is 1 shl 1 = 2. The shift is done in
    // unsigned arithmetic and cast back, so 1 shl 31 gives -2147483648.
    if (bothWide(a, b))
        return Variant(qint64(quint64(x) << (n & 63)));
    return Variant(int(quint32(x) << (n & 31)));
}

Variant varShr(const Variant& a0, const Variant& b0)
{
    const Variant& a = emptyOperand(a0, b0, false);
    const Variant& b = emptyOperand(b0, a0, false);
    if (Variant early; emptyOrNullOperand(a, b, early))
        return early;
    const qint64 x = intOperand(a), n = intOperand(b);
    // The shift is logical, not arithmetic: on Integers, -1 shr 28 gives 15, because the sign bits
    // are not copied in.
    if (bothWide(a, b))
        return Variant(qint64(quint64(x) >> (n & 63)));
    return Variant(int(quint32(x) >> (n & 31)));
}

Variant varNeg(const Variant& a)
{
    switch (a.kind()) {
    case VarKind::Empty: return Variant(0);
    case VarKind::Null: return a;
    // Negating Integer -2147483648 gives the Int64 2147483648 through fromInt64. For Int64,
    // INT64_MIN has no 64-bit negation and becomes a Double.
    case VarKind::Integer: return fromInt64(-qint64(a.rawInt()), false);
    case VarKind::Int64: return a.rawInt64() == INT64_MIN ? Variant(-double(a.rawInt64())) : Variant(-a.rawInt64());
    case VarKind::Double: return Variant(-a.rawDouble());
    case VarKind::Date: return Variant::fromDate(-a.rawDouble());
    case VarKind::Boolean: return Variant(a.rawBool() ? -1 : 0);
    case VarKind::String: return Variant(-a.toDouble());
    default: throw varCastError();
    }
}

Variant varNot(const Variant& a)
{
    switch (a.kind()) {
    // Empty is read as the integer 0, so not Empty is -1 rather than a Boolean.
    case VarKind::Empty: return Variant(-1);
    case VarKind::Null: return a;
    case VarKind::Boolean: return Variant(!a.rawBool());
    case VarKind::Integer: return Variant(~a.rawInt());
    case VarKind::Int64: return Variant(~a.rawInt64());
    case VarKind::Double:
    // Floats round before the complement: not 2.5 is not 2, which is -3.
    case VarKind::Date: return fromInt64(~a.toInt64(), false);
    // Integer text is complemented as a number ('5' gives -6). 'true' and 'false' negate as
    // booleans. Other numeric text gives a Boolean that is true only for zero ('1.5' gives False).
    // Any other text raises an error.
    case VarKind::String: {
        qint64 v;
        if (parseIntText(a.rawString(), v))
            return fromInt64(~v, false);
        if (a.rawString().compare(QLatin1String("true"), Qt::CaseInsensitive) == 0
            || a.rawString().compare(QLatin1String("false"), Qt::CaseInsensitive) == 0)
            return Variant(!a.toBool());
        double d;
        if (parseFloatText(a.rawString(), d))
            return Variant(d == 0);
        throw ScriptError(QStringLiteral("Invalid variant operation not String"),
                          QStringLiteral("EVariantInvalidOpError"));
    }
    default: throw varCastError();
    }
}

// ---- comparison ------------------------------------------------------------------------------------

namespace {

// This is the comparison rank: Empty is 0, Null is 1 and every other value is 2.
int rank(const Variant& v)
{
    return v.isEmpty() ? 0 : v.isNull() ? 1 : 2;
}

template <typename T>
VarCompare cmp(T x, T y)
{
    return x < y ? VarCompare::Less : x > y ? VarCompare::Greater : VarCompare::Equal;
}

} // namespace

// The checks run in this order: the Integer fast path, rank when either side is Empty or Null,
// string comparison, rejection of arrays, dispatches, boolean meeting text, integer meeting
// boolean, and finally numbers. Because rank comes first, Empty = 0 is false and Empty < 0 is
// true, while two Nulls are equal.
VarCompare varCompare(const Variant& a, const Variant& b)
{
    if (a.kind() == VarKind::Integer && b.kind() == VarKind::Integer)
        return cmp(a.rawInt(), b.rawInt());
    const int ra = rank(a), rb = rank(b);
    if (ra < 2 || rb < 2)
        return cmp(ra, rb);
    if (a.isString() && b.isString()) {
        // A case-sensitive comparison of UTF-16 code units, so 'B' < 'a'.
        const int c = a.rawString().compare(b.rawString(), Qt::CaseSensitive);
        return cmp(c, 0);
    }
    if (a.isArray() || b.isArray())
        throw invalidOpError(a, QStringLiteral("="), b);
    if (a.isDispatch() || b.isDispatch()) {
        if (a.isDispatch() && b.isDispatch())
            return a.dispatch() == b.dispatch() ? VarCompare::Equal : VarCompare::Less;
        throw invalidOpError(a, QStringLiteral("="), b);
    }
    // A boolean meets a text: compare the texts.
    if ((a.isBool() && b.isString()) || (a.isString() && b.isBool()))
        return cmp(a.toString().compare(b.toString(), Qt::CaseSensitive), 0);
    // An integer on the left of a boolean turns into a boolean.
    if (a.kind() == VarKind::Integer && b.isBool())
        return cmp(int(a.toBool()), int(b.rawBool()));
    const Num na = numClass(a), nb = numClass(b);
    // A string counts as a float here, so '10' > 9 compares 10.0 with 9.0.
    if (na == Num::Float || nb == Num::Float)
        return cmp(a.toDouble(), b.toDouble());
    return cmp(a.toInt64(), b.toInt64());
}

bool varEquals(const Variant& a, const Variant& b)
{
    // These fast paths give the same answers as varCompare for two Integers and for two strings,
    // and skip its other checks.
    if (a.kind() == VarKind::Integer && b.kind() == VarKind::Integer)
        return a.rawInt() == b.rawInt();
    if (a.isString() && b.isString())
        return a.rawString() == b.rawString();
    return varCompare(a, b) == VarCompare::Equal;
}

bool varLess(const Variant& a, const Variant& b)
{
    return varCompare(a, b) == VarCompare::Less;
}
// Defined as "not Greater" rather than Less or Equal. For two distinct dispatches, which always
// compare as Less, a <= b and b <= a are therefore both true.
bool varLessEq(const Variant& a, const Variant& b)
{
    return varCompare(a, b) != VarCompare::Greater;
}
bool varGreater(const Variant& a, const Variant& b)
{
    return varCompare(a, b) == VarCompare::Greater;
}
bool varGreaterEq(const Variant& a, const Variant& b)
{
    return varCompare(a, b) != VarCompare::Less;
}

} // namespace ormivex
