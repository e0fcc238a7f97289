// TfsSysFunctions: type names, constants and built-in functions, registered with their declaration
// strings in the order scripts have always seen them. Conversion failures of the platform functions
// (ConvertError) reach scripts as EConvertError.
#include "engine/sys_functions.h"

#include <QElapsedTimer>
#include <QHash>
#include <QThread>
#include <QRandomGenerator>
#include <QTime>
#include <cmath>

#include "engine/class_library.h"
#include "engine/class_names.h"
#include "engine/exec.h"
#include "engine/value_rules.h"
#include "engine/visual_classes.h"
#include "platform/date_time.h"
#include "platform/file_helpers.h"
#include "platform/sysutils_format.h"
#include "platform/text_helpers.h"
#include "platform/ui_services.h"

namespace ormivex {

namespace {

// Runs a platform call, turning its conversion errors into script errors.
template <typename F>
auto convert(F&& f) -> decltype(f())
{
    // Only ConvertError is translated here. Any other exception passes through unchanged. The
    // wrapped lambda's return type, including void, becomes convert's own.
    try {
        return f();
    } catch (const ConvertError& e) {
        // The platform's message becomes the script's message, and EConvertError is the class name
        // a script's except handler sees.
        throw ScriptError(e.message(), QStringLiteral("EConvertError"));
    }
}

// This registry of automation factories is keyed by the upper-cased program id. As a
// function-local static it is built on first use, so fsRegisterAutomationClass and
// fsCreateAutomationObject share it whichever runs first.
QHash<QString, TfsAutomationFactory>& automationClasses()
{
    static QHash<QString, TfsAutomationFactory> classes;
    return classes;
}

bool isBlank(QChar c)
{
    // Every code unit up to 32 counts as blank: space, tab, line breaks and the other control
    // characters. Non-ASCII spaces do not.
    return c.unicode() <= 32;
}

// Integer texts as the platform reads them: optional leading blanks and sign, then decimal digits or a
// hexadecimal number after "$" or "0x"; nothing may follow. Values outside the range are invalid.
// A variant's own text conversion (parseIntText in variant.cpp) reads by other rules and stays separate.
bool readInteger(const QString& text, qint64 min, qint64 max, qint64& out)
{
    qsizetype i = 0;
    const qsizetype n = text.size();
    // Only leading blanks are skipped. A trailing blank reaches the digit loop and makes the whole
    // text invalid.
    while (i < n && isBlank(text[i]))
        ++i;
    bool negative = false;
    // At most one sign is read, so "--5" fails in the digit loop.
    if (i < n && (text[i] == u'-' || text[i] == u'+')) {
        negative = text[i] == u'-';
        ++i;
    }
    int base = 10;
    // "$", "0x" or "0X" switches to base 16, and a sign may come before it: "-$10" gives -16.
    if (i < n && text[i] == u'$') {
        base = 16;
        ++i;
    } else if (i + 1 < n && text[i] == u'0' && (text[i + 1] == u'x' || text[i + 1] == u'X')) {
        base = 16;
        i += 2;
    }
    // A text with no digits fails here: empty text, only blanks, only a sign, or a bare "$" or
    // "0x".
    if (i >= n)
        return false;
    quint64 v = 0;
    for (; i < n; ++i) {
        // Only ASCII digits count, so other Unicode decimal digits that isDigit accepts are
        // rejected. In base 16, a to f in either case give 10 to 15. Anything else gives -1.
        const int d = text[i].isDigit() && text[i].unicode() < 128 ? text[i].unicode() - u'0'
                      : base == 16 && QStringLiteral("abcdef").contains(text[i].toLower())
                          ? text[i].toLower().unicode() - u'a' + 10
                          : -1;
        if (d < 0)
            return false;
        // A digit that would carry v past the largest quint64 is rejected before the multiply, so
        // the accumulation never wraps. Twenty-one nines fail here.
        if (v > (std::numeric_limits<quint64>::max() - quint64(d)) / quint64(base))
            return false;
        v = v * quint64(base) + quint64(d);
    }
    // The caller's max selects the width. Only strToInt(s, true) passes the qint64 maximum and so
    // sets wide.
    const bool wide = max == std::numeric_limits<qint64>::max();
    if (base == 16) {
        // Hexadecimal texts fill the whole width, sign bit included ($FFFFFFFF is -1).
        if (!wide && v > 0xFFFFFFFFu)
            return false;
        // For the 32-bit width the value is taken as a signed 32-bit pattern and sign-extended:
        // $7FFFFFFF stays 2147483647, $80000000 gives -2147483648, $FFFFFFFF gives -1. With wide,
        // the 64 bits are taken as they are. Neither case is checked against min and max.
        const quint64 bits = wide ? v : quint64(qint64(qint32(quint32(v))));
        // A leading minus negates the bit pattern, so "-$FFFFFFFF" gives 1.
        out = qint64(negative ? 0 - bits : bits);
        return true;
    }
    // A decimal magnitude may reach 2^63 only when negative. "-9223372036854775808" passes this
    // test and "9223372036854775808" does not.
    if (v > quint64(std::numeric_limits<qint64>::max()) + (negative ? 1u : 0u))
        return false;
    // For v equal to 2^63, the unsigned 0 - v is again 2^63, which converts to the qint64 minimum.
    const qint64 value = negative ? qint64(0 - v) : qint64(v);
    // The range test applies to decimal texts only. "2147483648" fails the 32-bit range, while
    // "$80000000" was accepted above.
    if (value < min || value > max)
        return false;
    out = value;
    return true;
}

// StrToInt uses this with the 32-bit range and StrToInt64 with the 64-bit range. The error message
// quotes the text as given, blanks included.
qint64 strToInt(const QString& s, bool wide)
{
    qint64 v = 0;
    const qint64 min = wide ? std::numeric_limits<qint64>::min() : std::numeric_limits<qint32>::min();
    const qint64 max = wide ? std::numeric_limits<qint64>::max() : std::numeric_limits<qint32>::max();
    if (!readInteger(s, min, max, v))
        throw ScriptError(QStringLiteral("\"%1\" is an invalid integer").arg(s), QStringLiteral("EConvertError"));
    return v;
}

double strToFloat(const QString& s)
{
    double v = 0;
    // Surrounding spaces are trimmed before parsing with the shared format settings. The error
    // message still shows the untrimmed text.
    if (!TryStrToFloat(Trim(s), v, formatSettings()))
        throw ScriptError(QStringLiteral("\"%1\" is an invalid float").arg(s), QStringLiteral("EConvertError"));
    return v;
}

// A variant as an argument of Format, by its kind.
FormatArg formatArg(const Variant& v)
{
    // Date values go to Format as floats, and objects and dispatch interfaces as their pointer
    // values. Any other kind is passed as its text form.
    switch (v.kind()) {
    case VarKind::Integer: return FormatArg::fromInt(v.rawInt());
    case VarKind::Int64: return FormatArg::fromInt64(v.rawInt64());
    case VarKind::Double:
    case VarKind::Date: return FormatArg::fromFloat(v.rawDouble());
    case VarKind::Boolean: return FormatArg::fromBool(v.rawBool());
    case VarKind::String: return FormatArg::fromString(v.rawString());
    case VarKind::Object: return FormatArg::fromPointer(qint64(quintptr(v.objectOrNull())));
    case VarKind::Dispatch: return FormatArg::fromPointer(qint64(quintptr(v.dispatch())));
    default: return FormatArg::fromString(v.toText());
    }
}

QList<FormatArg> formatArgs(const Variant& v)
{
    QList<FormatArg> args;
    // An array yields one Format argument per element, in order. A single value yields one
    // argument. Empty or Null yields none.
    if (v.isArray()) {
        for (const Variant& item : v.toList())
            args.append(formatArg(item));
    } else if (!v.isEmpty() && !v.isNull()) {
        args.append(formatArg(v));
    }
    return args;
}

Variant integerResult(double value)
{
    // 9.2233720368547758e18 is 2^63, the first magnitude qint64 cannot hold. That value and
    // anything above it, NaN and infinities raise the invalid-float-operation error instead of
    // being converted, so Round(1e19) fails.
    if (!std::isfinite(value) || std::fabs(value) >= 9.2233720368547758e18)
        throw invalidFloatOpError();
    Variant r;
    // The result is always of Int64 kind, even when the value would fit in 32 bits.
    r.setInt64(qint64(value));
    return r;
}

// The default element of a new variant array of the given type code.
Variant defaultElement(int typ)
{
    // Only the low 12 bits choose the element, the varTypeMask value registered below, so flags
    // such as varArray (8192) are ignored. Codes follow the varCodes table: 2, 3 and 16 to 19 give
    // integer 0, 20 an Int64 0, 4 to 6 a float 0, 7 a zero date, 8, 256 and 258 an empty string,
    // and 11 false. Every other code gives Empty, which VarArrayCreate leaves unfilled.
    switch (typ & 0xFFF) {
    case 2:
    case 3:
    case 16:
    case 17:
    case 18:
    case 19: return Variant(0);
    case 20: return Variant(qint64(0));
    case 4:
    case 5:
    case 6: return Variant(0.0);
    case 7: return Variant::fromDate(0);
    case 8:
    case 256:
    case 258: return Variant(QString());
    case 11: return Variant(false);
    default: return Variant();
    }
}

QString nameCase(const QString& s)
{
    // The whole text is lowered, then the first character and each one after a plain space is
    // upper-cased. "jOHN o'neil" becomes "John O'neil", because only a space starts a word.
    QString r = s.toLower();
    for (qsizetype i = 0; i < r.size(); ++i)
        if (i == 0 || r[i - 1] == u' ')
            r[i] = r[i].toUpper();
    return r;
}

int compareText(const QString& a, const QString& b)
{
    // Both texts are lowered first so case is ignored, then compared by the locale. The result is
    // clamped to -1, 0 or 1.
    const int c = QString::localeAwareCompare(a.toLower(), b.toLower());
    return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

// The accessors through which designators index strings and arrays: items of the global program with
// their index parameters (the executable nodes index values directly).
class TfsStringHelper : public TfsCustomHelper {
public:
    // A single integer Index parameter yields one character (fvtChar). The item kind StringHelper
    // marks it as the string accessor.
    TfsStringHelper() : TfsCustomHelper(QStringLiteral("__StringHelper"), fvtChar, QString())
    {
        kind_ = TfsItemKind::StringHelper;
        AddParam(std::make_unique<TfsParamItem>(QStringLiteral("Index"), fvtInt, QString(), false, false));
    }
};

class TfsArrayHelper : public TfsCustomHelper {
public:
    // Three integer parameters, Index1 to Index3, address an element of up to three dimensions and
    // yield a Variant. Index2 and Index3 are built with a different flag from Index1.
    TfsArrayHelper() : TfsCustomHelper(QStringLiteral("__ArrayHelper"), fvtVariant, QString())
    {
        kind_ = TfsItemKind::ArrayHelper;
        AddParam(std::make_unique<TfsParamItem>(QStringLiteral("Index1"), fvtInt, QString(), false, false));
        AddParam(std::make_unique<TfsParamItem>(QStringLiteral("Index2"), fvtInt, QString(), true, false));
        AddParam(std::make_unique<TfsParamItem>(QStringLiteral("Index3"), fvtInt, QString(), true, false));
    }
};

// The most characters or elements SetLength and VarArrayCreate make: beyond it the platform ran out of
// memory, and so do we, with a script error instead of ending the process.
constexpr qint64 maxChars = qint64(1) << 27;
// 1 << 27 is 134,217,728 characters and 1 << 24 is 16,777,216 elements. SetLength checks the
// requested length against one of these. VarArrayCreate checks the running product of all
// dimension extents.
constexpr qint64 maxElements = qint64(1) << 24;

ScriptError outOfMemory()
{
    // Raised as EOutOfMemory, so a script catches it like any other exception.
    return ScriptError(QStringLiteral("Out of memory"), QStringLiteral("EOutOfMemory"));
}

// The scripts' own generator: Randomize seeds it (the process-wide generators cannot be reseeded).
QRandomGenerator& randomGenerator()
{
    // The generator is a member of the object fsInterpreter() returns, so Randomize and Random act
    // on the same state.
    return fsInterpreter().Random;
}

using Args = TfsCallArgs;
using H = TfsCallMethod;

// A plain function handler from a lambda over the arguments.
template <typename F>
H fn(F f)
{
    // Adapts a lambda over the arguments to the handler signature, ignoring the object, the class
    // variable and the called name. The lambda is captured by copy into the handler.
    return [f](TObject*, TfsClassVariable*, const QString&, Args a) -> Variant { return f(a); };
}

} // namespace

void fsRegisterAutomationClass(const QString& progId, TfsAutomationFactory factory)
{
    // Keys are upper-cased so lookup ignores case. Registering the same id again replaces the
    // earlier factory, as QHash::insert does.
    automationClasses().insert(progId.toUpper(), std::move(factory));
}

TfsAutomationObject* fsCreateAutomationObject(const QString& progId)
{
    // The requested id is trimmed and upper-cased before lookup, so " some.class " finds a factory
    // registered as "Some.Class".
    const auto it = automationClasses().constFind(progId.trimmed().toUpper());
    if (it == automationClasses().constEnd())
        throw ScriptError(QStringLiteral("Invalid class string"), QStringLiteral("EOleSysError"));
    // The factory is called anew for each request, so each CreateOleObject gets the object that
    // call returns.
    return (*it)();
}

TfsSysFunctions::TfsSysFunctions(TfsScript* s) : TfsRTTIModule(s)
{
    // All these integer-like names map to the one type fvtInt, each registered as its own type
    // name.
    for (const char* name : {"Byte", "Word", "Integer", "Longint", "Cardinal", "TColor"})
        s->AddType(QString::fromLatin1(name), fvtInt);
    s->AddType(QStringLiteral("Boolean"), fvtBool);
    // Date and time type names map to fvtFloat as well, so declared dates are floating-point
    // values; Variant::fromDate marks values that are dates.
    for (const char* name : {"Real", "Single", "Double", "Extended", "Currency", "TDate", "TTime", "TDateTime"})
        s->AddType(QString::fromLatin1(name), fvtFloat);
    s->AddType(QStringLiteral("Char"), fvtChar);
    s->AddType(QStringLiteral("String"), fvtString);
    s->AddType(QStringLiteral("Variant"), fvtVariant);
    // Pointer is declared as a Variant, and nil below is simply the integer 0.
    s->AddType(QStringLiteral("Pointer"), fvtVariant);
    s->AddType(QStringLiteral("Array"), fvtArray);
    s->AddType(QStringLiteral("Constructor"), fvtConstructor);

    s->AddConst(QStringLiteral("True"), QStringLiteral("Boolean"), Variant(true));
    s->AddConst(QStringLiteral("False"), QStringLiteral("Boolean"), Variant(false));
    s->AddConst(QStringLiteral("nil"), QStringLiteral("Variant"), Variant(0));
    s->AddConst(QStringLiteral("Null"), QStringLiteral("Variant"), Variant::null());
    // These are the type codes VarType returns and VarArrayCreate accepts, each registered as an
    // Integer constant.
    const struct {
        const char* name;
        int code;
    } varCodes[] = {
        {"varEmpty", 0},    {"varNull", 1},     {"varSmallint", 2},    {"varInteger", 3},  {"varSingle", 4},
        {"varDouble", 5},   {"varCurrency", 6}, {"varDate", 7},        {"varOleStr", 8},   {"varDispatch", 9},
        {"varError", 10},   {"varBoolean", 11}, {"varVariant", 12},    {"varUnknown", 13}, {"varShortInt", 16},
        {"varByte", 17},    {"varWord", 18},    {"varLongWord", 19},   {"varInt64", 20},   {"varStrArg", 72},
        {"varString", 256}, {"varAny", 257},    {"varTypeMask", 4095}, {"varArray", 8192}, {"varByRef", 16384},
    };
    for (const auto& c : varCodes)
        s->AddConst(QString::fromLatin1(c.name), QStringLiteral("Integer"), Variant(c.code));

    // A helper is added only when FindInChain finds none by that name, so a script whose chain
    // already holds one does not get a second.
    if (!s->FindInChain(QStringLiteral("__StringHelper")))
        s->Add(new TfsStringHelper);
    if (!s->FindInChain(QStringLiteral("__ArrayHelper")))
        s->Add(new TfsArrayHelper);

    // Both variables are declared as String and start empty.
    s->AddVariable(QStringLiteral("ExceptionClassName"), QStringLiteral("String"), Variant(QString()));
    s->AddVariable(QStringLiteral("ExceptionMessage"), QStringLiteral("String"), Variant(QString()));

    const QString conv = QStringLiteral("ctConv");
    const QString format = QStringLiteral("ctFormat");
    const QString date = QStringLiteral("ctDate");
    const QString str = QStringLiteral("ctString");
    const QString math = QStringLiteral("ctMath");
    const QString other = QStringLiteral("ctOther");
    // Each built-in is registered from its declaration text, which gives the script-visible name,
    // parameters and result type. The handler receives the arguments in the declared order, and
    // the category groups it with related functions.
    auto add = [s](const char* syntax, H handler, const QString& category) {
        s->AddMethod(QString::fromLatin1(syntax), std::move(handler), category);
    };

    // The value goes through toInt64, so Int64 values print whole rather than truncated to 32
    // bits.
    add("function IntToStr(i: Integer): String", fn([](Args a) { return Variant(QString::number(a[0].toInt64())); }),
        conv);
    add("function FloatToStr(e: Extended): String", fn([](Args a) { return Variant(FloatToStr(a[0].toDouble())); }),
        conv);
    add("function DateToStr(e: Extended): String",
        fn([](Args a) { return Variant(convert([&] { return DateToStr(a[0].toDouble()); })); }), conv);
    add("function TimeToStr(e: Extended): String",
        fn([](Args a) { return Variant(convert([&] { return TimeToStr(a[0].toDouble()); })); }), conv);
    add("function DateTimeToStr(e: Extended): String",
        fn([](Args a) { return Variant(convert([&] { return DateTimeToStr(a[0].toDouble()); })); }), conv);
    // True gives "-1" and false gives "0".
    add("function BoolToStr(B: Boolean): string;",
        fn([](Args a) { return Variant(a[0].toBool() ? QStringLiteral("-1") : QStringLiteral("0")); }), conv);
    add("function VarToStr(v: Variant): String", fn([](Args a) { return Variant(a[0].toText()); }), conv);
    // The result fits an int, because strToInt checked it against the 32-bit range.
    add("function StrToInt(s: String): Integer",
        fn([](Args a) { return Variant(int(strToInt(a[0].toString(), false))); }), conv);
    // Uses the 64-bit range and stores an Int64-kind result, whatever the declared Integer result
    // says.
    add("function StrToInt64(s: String): Integer", fn([](Args a) {
            Variant r;
            r.setInt64(strToInt(a[0].toString(), true));
            return r;
        }),
        conv);
    add("function StrToFloat(s: String): Extended", fn([](Args a) { return Variant(strToFloat(a[0].toString())); }),
        conv);
    // The date parsers return date-kind variants, so VarType of the result is the date code rather
    // than a plain float.
    add("function StrToDate(s: String): Extended",
        fn([](Args a) { return Variant::fromDate(convert([&] { return StrToDate(a[0].toString()); })); }), conv);
    add("function StrToTime(s: String): Extended",
        fn([](Args a) { return Variant::fromDate(convert([&] { return StrToTime(a[0].toString()); })); }), conv);
    add("function StrToDateTime(s: String): Extended",
        fn([](Args a) { return Variant::fromDate(convert([&] { return StrToDateTime(a[0].toString()); })); }), conv);
    // Conversion uses the Variant's own string-to-boolean rules, not a platform parser, so
    // failures here are not mapped through convert.
    add("function StrToBool(const S: string): Boolean;",
        fn([](Args a) { return Variant(Variant(a[0].toString()).toBool()); }), conv);

    add("function Format(Fmt: String; Args: array): String", fn([](Args a) {
            // The arguments are built before convert, so only the Format call itself has its
            // ConvertError mapped to EConvertError.
            const QList<FormatArg> args = formatArgs(a[1]);
            return Variant(convert([&] { return Format(a[0].toString(), args); }));
        }),
        format);
    add("function FormatFloat(Fmt: String; Value: Extended): String",
        fn([](Args a) { return Variant(FormatFloat(a[0].toString(), a[1].toDouble())); }), format);
    add("function FormatDateTime(Fmt: String; DateTime: TDateTime): String",
        fn([](Args a) { return Variant(convert([&] { return FormatDateTime(a[0].toString(), a[1].toDouble()); })); }),
        format);
    add("function FormatMaskText(EditMask: string; Value: string): string",
        fn([](Args a) { return Variant(FormatMaskText(a[0].toString(), a[1].toString())); }), format);

    add("function EncodeDate(Year, Month, Day: Word): TDateTime", fn([](Args a) {
            return Variant::fromDate(convert([&] { return EncodeDate(a[0].toInt(), a[1].toInt(), a[2].toInt()); }));
        }),
        date);
    // DecodeDate runs inside convert before anything is written back. On a conversion error, Year,
    // Month and Day keep their old values.
    add("procedure DecodeDate(Date: TDateTime; var Year, Month, Day: Word)", fn([](Args a) {
            int y = 0, m = 0, d = 0;
            convert([&] { DecodeDate(a[0].toDouble(), y, m, d); });
            a[1] = Variant(y);
            a[2] = Variant(m);
            a[3] = Variant(d);
            return Variant();
        }),
        date);
    add("function EncodeTime(Hour, Min, Sec, MSec: Word): TDateTime", fn([](Args a) {
            return Variant::fromDate(
                convert([&] { return EncodeTime(a[0].toInt(), a[1].toInt(), a[2].toInt(), a[3].toInt()); }));
        }),
        date);
    // The same order applies as for DecodeDate: the four var parameters are written only after
    // decoding succeeds.
    add("procedure DecodeTime(Time: TDateTime; var Hour, Min, Sec, MSec: Word)", fn([](Args a) {
            int h = 0, n = 0, sec = 0, ms = 0;
            convert([&] { DecodeTime(a[0].toDouble(), h, n, sec, ms); });
            a[1] = Variant(h);
            a[2] = Variant(n);
            a[3] = Variant(sec);
            a[4] = Variant(ms);
            return Variant();
        }),
        date);
    add("function Date: TDateTime", fn([](Args) { return Variant::fromDate(Date()); }), date);
    add("function Time: TDateTime", fn([](Args) { return Variant::fromDate(Time()); }), date);
    add("function Now: TDateTime", fn([](Args) { return Variant::fromDate(Now()); }), date);
    add("function DayOfWeek(aDate: TDateTime): Integer",
        fn([](Args a) { return Variant(convert([&] { return DayOfWeek(a[0].toDouble()); })); }), date);
    add("function IsLeapYear(Year: Word): Boolean", fn([](Args a) { return Variant(IsLeapYear(a[0].toInt())); }), date);
    add("function DaysInMonth(nYear, nMonth: Integer): Integer",
        fn([](Args a) { return Variant(convert([&] { return DaysInMonth(a[0].toInt(), a[1].toInt()); })); }), date);

    // An array gives its element count. Any other value gives the length of its text form, so
    // Length(123) is 3.
    add("function Length(s: Variant): Integer",
        fn([](Args a) { return Variant(a[0].isArray() ? a[0].arrayLength() : int(a[0].toText().size())); }), str);
    add("function Copy(s: String; from, count: Integer): String", fn([](Args a) {
            const QString t = a[0].toString();
            // A start below 1 counts as 1. A start past the end or a count of 0 or less gives ''.
            // Copy('abcdef', 0, 3) gives 'abc', and Copy('abc', 3, 10) gives 'c' because mid stops
            // at the end.
            const qint64 from = std::max<qint64>(a[1].toInt64(), 1);
            const qint64 count = a[2].toInt64();
            if (from > t.size() || count <= 0)
                return Variant(QString());
            return Variant(t.mid(from - 1, std::min<qint64>(count, t.size())));
        }),
        str);
    add("function Pos(substr, s: String): Integer", fn([](Args a) {
            const QString sub = a[0].toString();
            // Positions are 1-based. A missing substring gives indexOf's -1 plus 1, which is 0. An
            // empty substring gives 0 as well.
            return Variant(sub.isEmpty() ? 0 : int(a[1].toString().indexOf(sub)) + 1);
        }),
        str);
    // Delete and DeleteStr share this handler. The count is clamped to the characters left, so
    // Delete('abcdef', 5, 10) removes two characters and leaves 'abcd'. A start outside 1 to the
    // length, or a count of 0 or less, removes nothing.
    auto deleteHandler = fn([](Args a) {
        QString t = a[0].toString();
        const qint64 from = a[1].toInt64();
        const qint64 count = a[2].toInt64();
        if (from >= 1 && from <= t.size() && count > 0)
            t.remove(from - 1, std::min<qint64>(count, t.size() - from + 1));
        // The text is written back even when nothing was removed, so a non-string var argument
        // ends up holding its string form.
        a[0] = Variant(t);
        return Variant();
    });
    add("procedure Delete(var s: String; from, count: Integer)", deleteHandler, str);
    add("procedure DeleteStr(var s: String; from, count: Integer)", deleteHandler, str);
    add("procedure Insert(s: String; var s2: String; pos: Integer)", fn([](Args a) {
            QString t = a[1].toString();
            // The position is clamped to 1 through length+1. Position 0 prepends, and position 100
            // on 'abc' appends.
            const qint64 pos = std::clamp<qint64>(a[2].toInt64(), 1, t.size() + 1);
            t.insert(pos - 1, a[0].toString());
            a[1] = Variant(t);
            return Variant();
        }),
        str);
    add("function Uppercase(s: String): String", fn([](Args a) { return Variant(a[0].toString().toUpper()); }), str);
    add("function Lowercase(s: String): String", fn([](Args a) { return Variant(a[0].toString().toLower()); }), str);
    add("function Trim(s: String): String", fn([](Args a) { return Variant(Trim(a[0].toString())); }), str);
    add("function NameCase(s: String): String", fn([](Args a) { return Variant(nameCase(a[0].toString())); }), str);
    add("function CompareText(s, s1: String): Integer",
        fn([](Args a) { return Variant(compareText(a[0].toString(), a[1].toString())); }), str);
    // Code points above 0x10FFFF or below 0 raise ERangeError. A code above 0xFFFF becomes a
    // two-unit surrogate pair.
    add("function Chr(i: Integer): Char", fn([](Args a) {
            const qint64 code = a[0].toInt64();
            if (code < 0 || code > 0x10FFFF)
                throw ScriptError(QStringLiteral("Range check error"), QStringLiteral("ERangeError"));
            return Variant(QString::fromUcs4(reinterpret_cast<const char32_t*>(&code), 1));
        }),
        str);
    add("function Ord(ch: Char): Integer", fn([](Args a) {
            // Booleans give 1 or 0, and integer-kind values are returned unchanged. Anything else
            // gives the first UTF-16 code unit of its text, and an empty text gives 0.
            if (a[0].isBool())
                return Variant(a[0].rawBool() ? 1 : 0);
            if (a[0].isInteger())
                return a[0];
            const QString t = a[0].toString();
            return Variant(t.isEmpty() ? 0 : int(t[0].unicode()));
        }),
        str);
    add("procedure SetLength(var S: Variant; L: Integer)", fn([](Args a) {
            // A negative length counts as 0. The limit is checked before any resize, so an
            // oversized request changes nothing.
            const int n = std::max(a[1].toInt(), 0);
            if (n > (a[0].isArray() ? maxElements : maxChars))
                throw outOfMemory();
            if (a[0].isArray()) {
                a[0].resizeArray(n);
            } else {
                // A non-array value is taken as text, then cut or padded with spaces to exactly n
                // characters. SetLength('ab', 4) gives 'ab  '.
                QString t = a[0].toText();
                if (t.size() > n)
                    t.truncate(n);
                else
                    t = t.leftJustified(n, u' ');
                a[0] = Variant(t);
            }
            return Variant();
        }),
        str);

    // nearbyint follows the current rounding mode, which by default rounds halves to even:
    // Round(2.5) is 2 and Round(3.5) is 4.
    add("function Round(e: Extended): Integer",
        fn([](Args a) { return integerResult(std::nearbyint(a[0].toDouble())); }), math);
    add("function Trunc(e: Extended): Integer", fn([](Args a) { return integerResult(std::trunc(a[0].toDouble())); }),
        math);
    // Int truncates but returns a floating-point Variant, so unlike Trunc it has no range check
    // and no Int64 result.
    add("function Int(e: Extended): Integer", fn([](Args a) { return Variant(std::trunc(a[0].toDouble())); }), math);
    add("function Frac(X: Extended): Extended", fn([](Args a) {
            const double x = a[0].toDouble();
            // The sign of the argument is kept: Frac(-2.75) is -0.75.
            return Variant(x - std::trunc(x));
        }),
        math);
    add("function Sqrt(e: Extended): Extended", fn([](Args a) {
            const double x = a[0].toDouble();
            if (x < 0)
                throw invalidFloatOpError();
            return Variant(std::sqrt(x));
        }),
        math);
    add("function Abs(e: Extended): Extended", fn([](Args a) {
            // Integer input stays integer. The int minimum has no positive int, so it goes through
            // double with every other kind: Abs(-2147483648) gives 2147483648.0.
            if (a[0].kind() == VarKind::Integer && a[0].rawInt() != std::numeric_limits<int>::min())
                return Variant(std::abs(a[0].rawInt()));
            return Variant(std::fabs(a[0].toDouble()));
        }),
        math);
    add("function Sin(e: Extended): Extended", fn([](Args a) { return Variant(std::sin(a[0].toDouble())); }), math);
    add("function Cos(e: Extended): Extended", fn([](Args a) { return Variant(std::cos(a[0].toDouble())); }), math);
    add("function ArcTan(X: Extended): Extended", fn([](Args a) { return Variant(std::atan(a[0].toDouble())); }), math);
    add("function Tan(X: Extended): Extended", fn([](Args a) {
            const double x = a[0].toDouble();
            // Tan is computed as sin over cos. Near odd multiples of pi/2 the result is a very
            // large value rather than an error.
            return Variant(std::sin(x) / std::cos(x));
        }),
        math);
    add("function Exp(X: Extended): Extended", fn([](Args a) {
            const double x = a[0].toDouble();
            return Variant(rules::floatOf(std::exp(x), x));
        }),
        math);
    add("function Ln(X: Extended): Extended", fn([](Args a) {
            const double x = a[0].toDouble();
            // Zero and negative arguments raise the invalid-float-operation error rather than
            // returning -inf or NaN.
            if (x <= 0)
                throw invalidFloatOpError();
            return Variant(std::log(x));
        }),
        math);
    add("function Pi: Extended", fn([](Args) { return Variant(3.1415926535897932385); }), math);

    add("procedure Inc(var i: Integer; incr: Integer = 1)", fn([](Args a) {
            // varAdd and varSub decide the result's kind. The step defaults to 1 through the
            // declaration's default value.
            a[0] = varAdd(a[0], a[1]);
            return Variant();
        }),
        other);
    add("procedure Dec(var i: Integer; decr: Integer = 1)", fn([](Args a) {
            a[0] = varSub(a[0], a[1]);
            return Variant();
        }),
        other);
    // Only a message is given, so the raised error carries no specific exception class name here.
    add("procedure RaiseException(Param: String)", fn([](Args a) -> Variant { throw ScriptError(a[0].toString()); }),
        other);
    add("procedure Sleep(Milliseconds: Integer)", fn([](Args a) {
            // In slices, so windows keep answering and a stop request ends the wait.
            QElapsedTimer clock;
            clock.start();
            // A negative count is treated as 0, so the loop is skipped. Events are still processed
            // once and event errors checked after it.
            const qint64 total = std::max(0, a[0].toInt());
            // The time left is recomputed from the clock each pass and each slice is at most 10
            // ms. A 25 ms wait sleeps 10, 10 and then about 5 ms, plus the time spent handling
            // events.
            for (qint64 left = total; left > 0; left = total - clock.elapsed()) {
                uiServices().processEvents();
                fsCheckStop();
                QThread::msleep(quint64(std::min<qint64>(left, 10)));
            }
            uiServices().processEvents();
            fsRaiseEventError();
            return Variant();
        }),
        other);
    add("procedure ShowMessage(Msg: Variant)", fn([](Args a) {
            uiServices().messageBox(a[0].toText());
            return Variant();
        }),
        other);
    add("procedure Randomize", fn([](Args) {
            // The seed is the milliseconds since midnight, so two Randomize calls within the same
            // millisecond give the same sequence.
            randomGenerator().seed(quint32(QTime::currentTime().msecsSinceStartOfDay()));
            return Variant();
        }),
        other);
    // generateDouble returns a value in [0, 1).
    add("function Random: Extended", fn([](Args) { return Variant(randomGenerator().generateDouble()); }), other);
    add("function ValidInt(cInt: String): Boolean", fn([](Args a) {
            qint64 v = 0;
            // The same 32-bit rules as StrToInt apply, so this is true exactly when StrToInt would
            // not raise.
            return Variant(readInteger(a[0].toString(), std::numeric_limits<qint32>::min(),
                                       std::numeric_limits<qint32>::max(), v));
        }),
        conv);
    add("function ValidFloat(cFlt: String): Boolean", fn([](Args a) {
            double v = 0;
            // The same trimming and settings as StrToFloat apply, so this is true exactly when
            // StrToFloat would succeed.
            return Variant(TryStrToFloat(Trim(a[0].toString()), v, formatSettings()));
        }),
        conv);
    add("function ValidDate(cDate: String): Boolean", fn([](Args a) {
            QString text;
            // A date or double argument is first formatted with DateToStr, and a value it cannot
            // format is simply invalid. The text is then checked with TryStrToDate.
            if (a[0].kind() == VarKind::Date || a[0].kind() == VarKind::Double) {
                try {
                    text = DateToStr(a[0].rawDouble());
                } catch (const ConvertError&) {
                    return Variant(false);
                }
            } else {
                text = a[0].toText();
            }
            double v = 0;
            return Variant(TryStrToDate(text, v, formatSettings()));
        }),
        conv);
    add("function ExtractFilePath(const FileName: string): string;",
        fn([](Args a) { return Variant(File_FolderPart(a[0].toString())); }), str);
    add("function CreateOleObject(ClassName: String): Variant",
        fn([](Args a) { return Variant(fsCreateAutomationObject(a[0].toString())); }), other);
    add("function VarArrayCreate(Bounds: Array; Typ: Integer): Variant", fn([](Args a) {
            // Bounds is a flat list of low and high pairs, one pair per dimension. A non-array, an
            // empty list or an odd count raises EVariantBoundsError.
            const std::vector<Variant> list = a[0].isArray() ? a[0].toList() : std::vector<Variant>{};
            if (list.empty() || list.size() % 2 != 0)
                throw ScriptError(QStringLiteral("Variant array bounds error"), QStringLiteral("EVariantBoundsError"));
            std::vector<std::pair<int, int>> bounds;
            qint64 total = 1;
            for (size_t i = 0; i < list.size(); i += 2) {
                const int lo = list[i].toInt();
                const int hi = list[i + 1].toInt();
                // High may equal low minus 1, giving an empty dimension. Anything lower is a
                // bounds error.
                if (qint64(hi) < qint64(lo) - 1)
                    throw ScriptError(QStringLiteral("Variant array bounds error"),
                                      QStringLiteral("EVariantBoundsError"));
                // The product is checked after each multiply. It was at most 2^24 before and an
                // extent is below 2^33, so it cannot overflow qint64 before the check.
                total *= qint64(hi) - lo + 1;
                if (total > maxElements)
                    throw outOfMemory();
                bounds.emplace_back(lo, hi);
            }
            Variant r = Variant::createArray(bounds);
            const Variant element = defaultElement(a[1].toInt());
            if (!element.isEmpty()) {
                const VarArrayData* data = r.arrayData();
                const size_t count = data ? data->items.size() : 0;
                std::vector<int> idx(bounds.size());
                // Each flat position k is decoded with the last dimension varying fastest, so
                // every element gets the default. With bounds 0..1 and 1..3 (extents 2 and 3), k =
                // 4 gives 4 % 3 = 1, so the second index is 2; the remainder is 1, so the first
                // index is 1.
                for (size_t k = 0; k < count; ++k) {
                    size_t rest = k;
                    for (size_t d = bounds.size(); d-- > 0;) {
                        const size_t extent = size_t(qint64(bounds[d].second) - bounds[d].first + 1);
                        idx[d] = int(bounds[d].first + qint64(rest % extent));
                        rest /= extent;
                    }
                    r.elementForWrite(std::span<const int>(idx.data(), idx.size())) = element;
                }
            }
            return r;
        }),
        other);
    // The code returned is one the varCodes constants above name, such as varInteger or varString.
    add("function VarType(V: Variant): Integer", fn([](Args a) { return Variant(a[0].varType()); }), other);
}

void fsRegisterBuiltinModules()
{
    // Each module is registered under its name with a factory that builds a fresh instance for the
    // script it is given.
    fsRegisterModule(QStringLiteral("TfsSysFunctions"),
                     [](TfsScript* s) { return std::make_unique<TfsSysFunctions>(s); });
    fsRegisterModule(QStringLiteral("TfsClassesRTTI"),
                     [](TfsScript* s) { return std::make_unique<TfsClassesFunctions>(s); });
    fsRegisterModule(QStringLiteral("TfsGraphicsRTTI"),
                     [](TfsScript* s) { return std::make_unique<TfsGraphicsNames>(s); });
    fsRegisterModule(QStringLiteral("TfsFormsRTTI"), [](TfsScript* s) { return std::make_unique<TfsFormsNames>(s); });
    fsRegisterModule(QStringLiteral("TfsExtCtrlsRTTI"),
                     [](TfsScript* s) { return std::make_unique<TfsExtCtrlsNames>(s); });
    fsRegisterModule(QStringLiteral("TfsDialogsRTTI"),
                     [](TfsScript* s) { return std::make_unique<TfsDialogsNames>(s); });
    fsRegisterModule(QStringLiteral("TfsVisualClasses"),
                     [](TfsScript* s) { return std::make_unique<TfsVisualClasses>(s); });
}

} // namespace ormivex
