// The script value: a 16-byte tagged value with the old platform's variant rules (reference: the Free
// Pascal Variants unit). Numbers, booleans and dates live inline; strings, arrays, objects and automation
// objects are shared through a small reference-counted record, so copying a Variant never copies text.
//
// Kinds: Empty (unassigned), Null, Integer (32 bits), Int64, Double, Boolean (true converts to -1), String,
// Date (a day number as a double), Object (a TObject, checked for liveness on use), Array (one or more
// dimensions with bounds, copied on write) and Dispatch (an automation object).
//
// Conversions and arithmetic that fail throw ScriptError with the platform's message and class name.
// The inline members are the hot path of the interpreter; the rules for mixed kinds are out of line.
// Everything runs on the interpreter's one thread: the reference counts are plain integers.
#pragma once

#include <QString>
#include <QStringList>
#include <cstdint>
#include <span>
#include <utility>
#include <vector>

#include "engine/automation.h"
#include "engine/object.h"
#include "engine/script_error.h"

namespace ormivex {

// Kinds from String on hold a shared record (the copy and destroy paths test `kind >= String`).
enum class VarKind : std::uint8_t {
    Empty,
    Null,
    Integer,
    Int64,
    Double,
    Boolean,
    Date,
    String,
    Object,
    Array,
    Dispatch
};

class Variant;

// The shared record of a variant array: bounds per dimension and the elements in row-major order.
struct VarArrayData {
    int refs = 1;
    std::vector<std::pair<int, int>> bounds; // (low, high) per dimension
    std::vector<Variant> items;
    // No element holds a shared record (text, array, object): an inline value is then stored without
    // reading the element it replaces (a cache miss in a large array). Any write that may store a record
    // clears it.
    bool inlineOnly = true;
};

struct VarStringData {
    int refs = 1;
    QString text;
};

class Variant {
public:
    Variant() noexcept : kind_(VarKind::Empty) { u_.l = 0; }
    // Integers and booleans fill the whole 8-byte slot in one store (the low bytes on this little-endian
    // target), so a reader copying the slot right after does not stall on two partial stores.
    Variant(int v) noexcept : kind_(VarKind::Integer) { u_.l = qint64(quint32(v)); }
    Variant(qint64 v) noexcept : kind_(VarKind::Int64) { u_.l = v; }
    Variant(long v) noexcept : kind_(VarKind::Int64) { u_.l = v; }
    Variant(unsigned v) noexcept : kind_(VarKind::Int64) { u_.l = v; }
    Variant(double v) noexcept : kind_(VarKind::Double) { u_.d = v; }
    Variant(bool v) noexcept : kind_(VarKind::Boolean) { u_.l = v ? 1 : 0; }
    Variant(const QString& s) : kind_(VarKind::String) { u_.s = new VarStringData{1, s}; }
    Variant(QString&& s) : kind_(VarKind::String) { u_.s = new VarStringData{1, std::move(s)}; }
    Variant(const char16_t* s) : Variant(QString::fromUtf16(s)) {}
    Variant(const char* utf8) : Variant(QString::fromUtf8(utf8)) {}
    Variant(QLatin1StringView s) : Variant(QString(s)) {}
    // An object reference; a null pointer gives the integer 0 (nil).
    Variant(TObject* object);
    Variant(TfsAutomationObject* object);
    Variant(std::nullptr_t) = delete;

    static Variant null() noexcept
    {
        Variant v;
        v.kind_ = VarKind::Null;
        return v;
    }
    static Variant fromDate(double day) noexcept
    {
        Variant v(day);
        v.kind_ = VarKind::Date;
        return v;
    }
    // A new array of Empty elements; bounds are (low, high) per dimension.
    static Variant createArray(const std::vector<std::pair<int, int>>& bounds);
    // A one-dimensional array 0..n-1 holding the values.
    static Variant fromList(std::vector<Variant> items);

    Variant(const Variant& o) noexcept : kind_(o.kind_), u_(o.u_)
    {
        if (kind_ >= VarKind::String)
            retain();
    }
    Variant(Variant&& o) noexcept : kind_(o.kind_), u_(o.u_) { o.kind_ = VarKind::Empty; }
    Variant& operator=(const Variant& o) noexcept
    {
        if (o.kind_ >= VarKind::String)
            o.retain();
        if (kind_ >= VarKind::String)
            release();
        kind_ = o.kind_;
        u_ = o.u_;
        return *this;
    }
    Variant& operator=(Variant&& o) noexcept
    {
        if (this != &o) {
            if (kind_ >= VarKind::String)
                release();
            kind_ = o.kind_;
            u_ = o.u_;
            o.kind_ = VarKind::Empty;
        }
        return *this;
    }
    ~Variant()
    {
        if (kind_ >= VarKind::String)
            release();
    }
    // Moves `from` into this value, which must be Empty (the interpreter's saved locals): no release,
    // no self test.
    void relocateFrom(Variant& from) noexcept
    {
        kind_ = from.kind_;
        u_ = from.u_;
        from.kind_ = VarKind::Empty;
    }

    // Exchanges two values (no reference counts touched).
    void swapWith(Variant& o) noexcept
    {
        std::swap(kind_, o.kind_);
        std::swap(u_, o.u_);
    }

    VarKind kind() const noexcept { return kind_; }
    bool isEmpty() const noexcept { return kind_ == VarKind::Empty; }
    bool isNull() const noexcept { return kind_ == VarKind::Null; }
    bool isInteger() const noexcept { return kind_ == VarKind::Integer || kind_ == VarKind::Int64; }
    bool isNumber() const noexcept
    {
        return kind_ == VarKind::Integer || kind_ == VarKind::Int64 || kind_ == VarKind::Double
               || kind_ == VarKind::Date;
    }
    bool isString() const noexcept { return kind_ == VarKind::String; }
    bool isBool() const noexcept { return kind_ == VarKind::Boolean; }
    bool isObject() const noexcept { return kind_ == VarKind::Object; }
    bool isArray() const noexcept { return kind_ == VarKind::Array; }
    bool isDispatch() const noexcept { return kind_ == VarKind::Dispatch; }

    // Raw access for the interpreter's typed paths; valid only for the matching kind.
    int rawInt() const noexcept { return u_.i; }
    qint64 rawInt64() const noexcept { return u_.l; }
    double rawDouble() const noexcept { return u_.d; }
    bool rawBool() const noexcept { return u_.b; }
    const QString& rawString() const noexcept { return u_.s->text; }

    // Stores an integer without the general assignment (the fast path of typed Integer variables).
    void setInt(int v) noexcept
    {
        if (kind_ >= VarKind::String)
            release();
        kind_ = VarKind::Integer;
        u_.l = qint64(quint32(v));
    }
    void setInt64(qint64 v) noexcept
    {
        if (v >= INT32_MIN && v <= INT32_MAX) {
            setInt(int(v));
            return;
        }
        if (kind_ >= VarKind::String)
            release();
        kind_ = VarKind::Int64;
        u_.l = v;
    }
    void setDouble(double v) noexcept
    {
        if (kind_ >= VarKind::String)
            release();
        kind_ = VarKind::Double;
        u_.d = v;
    }
    void setBool(bool v) noexcept
    {
        if (kind_ >= VarKind::String)
            release();
        kind_ = VarKind::Boolean;
        u_.l = v ? 1 : 0;
    }
    // Appends to a string value in place when the text is not shared (s := s + x).
    void appendString(const QString& tail);
    // Both hold the very same text record (one was copied from the other and neither changed since).
    bool sharesText(const Variant& o) const noexcept
    {
        return kind_ == VarKind::String && o.kind_ == VarKind::String && u_.s == o.u_.s;
    }

    // Conversions with the platform's rules; they throw ScriptError when the value does not convert.
    int toInt() const { return kind_ == VarKind::Integer ? u_.i : int(toInt64Slow()); }
    qint64 toInt64() const { return kind_ == VarKind::Integer ? u_.i : kind_ == VarKind::Int64 ? u_.l : toInt64Slow(); }
    double toDouble() const
    {
        return kind_ == VarKind::Double ? u_.d : kind_ == VarKind::Integer ? double(u_.i) : toDoubleSlow();
    }
    bool toBool() const { return kind_ == VarKind::Boolean ? u_.b : toBoolSlow(); }
    QString toString() const { return kind_ == VarKind::String ? u_.s->text : toStringSlow(); }
    // The text of the value, with null giving the empty text (VarToStr).
    QString toText() const { return kind_ == VarKind::Null ? QString() : toString(); }

    // The object referred to: null for nil (the integer 0, Empty or Null); ScriptError when the object has
    // been freed or the value is not an object.
    TObject* toObject() const
    {
        if (kind_ == VarKind::Object && u_.o->object) [[likely]]
            return u_.o->object;
        return toObjectSlow();
    }
    // The object or null, without errors (a freed object gives null).
    TObject* objectOrNull() const noexcept { return kind_ == VarKind::Object ? u_.o->object : nullptr; }
    TfsAutomationObject* dispatch() const noexcept { return kind_ == VarKind::Dispatch ? u_.disp : nullptr; }

    // Arrays.
    const VarArrayData* arrayData() const noexcept { return kind_ == VarKind::Array ? u_.a : nullptr; }
    int arrayDimCount() const noexcept { return kind_ == VarKind::Array ? int(u_.a->bounds.size()) : 0; }
    int arrayLowBound(int dim = 1) const;
    int arrayHighBound(int dim = 1) const;
    // Number of elements of the first dimension.
    int arrayLength() const;
    // Element access by indexes (one per dimension); "Variant array bounds error" when out of range.
    const Variant& element(std::span<const int> indexes) const;
    Variant& elementForWrite(std::span<const int> indexes);
    // Stores one element (what `elementForWrite(indexes) = value` does).
    void setElement(std::span<const int> indexes, const Variant& value);
    const Variant& element(int index) const { return element(std::span<const int>(&index, 1)); }
    Variant& elementForWrite(int index) { return elementForWrite(std::span<const int>(&index, 1)); }
    // The fast path of a one-dimensional array: the element at `index`, or null when the value is not a
    // one-dimensional array or the index is outside its bounds (the general path then raises the error).
    const Variant* element1(int index) const noexcept
    {
        if (kind_ != VarKind::Array || u_.a->bounds.size() != 1)
            return nullptr;
        const size_t off = size_t(unsigned(index - u_.a->bounds[0].first));
        return off < u_.a->items.size() ? &u_.a->items[off] : nullptr;
    }
    // Stores an element of a one-dimensional array that no other value shares; false (nothing stored)
    // when the general path must decide.
    bool setElement1(int index, const Variant& value) noexcept
    {
        if (kind_ != VarKind::Array || u_.a->refs != 1 || u_.a->bounds.size() != 1)
            return false;
        const size_t off = size_t(unsigned(index - u_.a->bounds[0].first));
        if (off >= u_.a->items.size())
            return false;
        Variant& e = u_.a->items[off];
        if (u_.a->inlineOnly && value.kind_ < VarKind::String) {
            e.kind_ = value.kind_;
            e.u_ = value.u_;
            return true;
        }
        u_.a->inlineOnly = false;
        e = value;
        return true;
    }
    // Resizes a one-dimensional array to n elements (upper bound low + n - 1).
    void resizeArray(int n);
    // The elements in order (one dimension), for host functions that take set constructors and arrays.
    std::vector<Variant> toList() const;

    // The variant type code (varInteger 3, varDouble 5, varString 256...) and its name.
    int varType() const noexcept;
    QString typeName() const;

    // Identity comparison used by tests: same kind and same value (strings by text).
    bool same(const Variant& o) const;

private:
    // Shared records: a text or object reference held by more values than this one is counted inline; the
    // rest (the last reference, arrays, automation objects) out of line.
    void retain() const noexcept
    {
        if (kind_ == VarKind::String)
            ++u_.s->refs;
        else if (kind_ == VarKind::Object)
            ++u_.o->refs;
        else
            retainSlow();
    }
    void release() noexcept
    {
        if (kind_ == VarKind::String && u_.s->refs > 1)
            --u_.s->refs;
        else if (kind_ == VarKind::Object && u_.o->refs > 1)
            --u_.o->refs;
        else
            return releaseSlow();
        kind_ = VarKind::Empty;
    }
    void retainSlow() const noexcept;
    void releaseSlow() noexcept;
    qint64 toInt64Slow() const;
    double toDoubleSlow() const;
    bool toBoolSlow() const;
    QString toStringSlow() const;
    TObject* toObjectSlow() const;

    VarKind kind_;
    union {
        int i;
        qint64 l;
        double d;
        bool b;
        VarStringData* s;
        TObjectLife* o;
        VarArrayData* a;
        TfsAutomationObject* disp;
    } u_;
};

static_assert(sizeof(Variant) == 16, "Variant must stay 16 bytes");
static_assert(Q_BYTE_ORDER == Q_LITTLE_ENDIAN, "integers and booleans are stored in the low bytes of the slot");

// Variant arithmetic and comparison (the platform's rules for mixed kinds; Null propagates).
Variant varAdd(const Variant& a, const Variant& b);
Variant varSub(const Variant& a, const Variant& b);
Variant varMul(const Variant& a, const Variant& b);
Variant varDiv(const Variant& a, const Variant& b);    // '/', always floating point
Variant varIntDiv(const Variant& a, const Variant& b); // div
Variant varMod(const Variant& a, const Variant& b);
Variant varAnd(const Variant& a, const Variant& b);
Variant varOr(const Variant& a, const Variant& b);
Variant varXor(const Variant& a, const Variant& b);
Variant varShl(const Variant& a, const Variant& b);
Variant varShr(const Variant& a, const Variant& b);
Variant varNeg(const Variant& a);
Variant varNot(const Variant& a);

enum class VarCompare { Less = -1, Equal = 0, Greater = 1 };
VarCompare varCompare(const Variant& a, const Variant& b);
bool varEquals(const Variant& a, const Variant& b);
bool varLess(const Variant& a, const Variant& b);
bool varLessEq(const Variant& a, const Variant& b);
bool varGreater(const Variant& a, const Variant& b);
bool varGreaterEq(const Variant& a, const Variant& b);

// The errors of the variant rules, with the platform's texts.
ScriptError varCastError(); // "Invalid variant type cast"
ScriptError varConvertError(const Variant& from, const QString& toType);
ScriptError divByZeroError();      // "Division by zero"
ScriptError floatDivByZeroError(); // "Floating point division by zero"
ScriptError invalidFloatOpError(); // "Invalid floating point operation"

// Integer text to number: decimal, or hexadecimal with "$" or "0x". False when the text is not one.
bool parseIntText(const QString& s, qint64& out);
// Float text with the format settings' decimal separator. False when the text is not one.
bool parseFloatText(const QString& s, double& out);

// Day numbers (days since 30 December 1899, the fraction the time of day) to and from text.
QString dateToText(double day);

} // namespace ormivex
