// Time-of-day texts: parts are the words between runs of separator characters; part 1 is the hour,
// part 2 the minute, part 3 the second, further parts are ignored.
#include "library/time_functions.h"

#include "engine/variant.h"
#include "host/function_table.h"
#include "platform/text_helpers.h"

namespace ormivex {

// The separator set is built in code rather than as a plain literal. partValue and readWholeTime
// both split by it through timePart, so the two read a time the same way.
const QString timeSeparators = QStringLiteral("\t .:/\\-,") + QChar(0x044E);

namespace {

QString timePart(const QString& sTime, int k)
{
    // Parts are numbered from 1. The text is trimmed before it is split, so blanks at either end
    // cannot count as an empty part.
    return Text_Word(Trim(sTime), k, timeSeparators, true);
}

// Part k as an integer within 0..limit, else def.
int partValue(const QString& sTime, int k, int limit, int def)
{
    const QString t = Trim(sTime);
    if (t.isEmpty())
        return def;
    const QString w = timePart(t, k);
    // A part that is not a whole integer, such as "5a", gives def rather than any number read from
    // its start.
    const int v = Text_IsInteger(w) ? Text_ToIntDef(w, def) : def;
    // The range check is per part. For "25:10" the hour 25 is above 23, so Time_Hour_Extract gives
    // DefValue, yet Time_Minutes_Extract still gives 10.
    return (v < 0 || v > limit) ? def : v;
}

struct WholeTime {
    bool ok = false;
    int h = 0, m = 0, s = 0;
};

// A whole time: at least two of the three parts read as numbers, and each value is in range.
WholeTime readWholeTime(const QString& sTime)
{
    WholeTime t;
    const QString text = Trim(sTime);
    if (text.isEmpty())
        return t;
    // Only the count of parts that read as numbers decides acceptance. A missing third part gives
    // an empty word, which is not counted.
    int numeric = 0;
    int value[3];
    for (int k = 0; k < 3; ++k) {
        const QString w = timePart(text, k + 1);
        if (!w.isEmpty() && Text_IsNumber(w))
            ++numeric;
        value[k] = Text_ToIntDef(w, 0);
    }
    // One numeric part is not enough: "9" alone is no time, while "9:05" is accepted with its
    // seconds taken from the empty third part.
    if (numeric < 2)
        return t;
    // All three values are range-checked, including one taken from a part that was not numeric.
    if (value[0] < 0 || value[0] > 23 || value[1] < 0 || value[1] > 59 || value[2] < 0 || value[2] > 59)
        return t;
    t = {true, value[0], value[1], value[2]};
    return t;
}

QString twoDigits(int v)
{
    // Pads to at least two digits, so 5 becomes "05". rightJustified does not cut longer numbers,
    // but the callers here pass only 0..59.
    return QString::number(v).rightJustified(2, u'0');
}

QString separatorOrColon(const QString& sSep)
{
    const QString sep = Trim(sSep);
    // A separator made only of blanks trims to empty and so becomes ":". A blank can therefore
    // never be the separator.
    return sep.isEmpty() ? QStringLiteral(":") : sep;
}

} // namespace

int Time_Hour_Extract(const QString& sTime, int DefValue)
{
    return partValue(sTime, 1, 23, DefValue);
}

int Time_Minutes_Extract(const QString& sTime, int DefValue)
{
    return partValue(sTime, 2, 59, DefValue);
}

int Time_Seconds_Extract(const QString& sTime, int DefValue)
{
    return partValue(sTime, 3, 59, DefValue);
}

int Time_ID_Get(const QString& sTime)
{
    if (Trim(sTime).isEmpty())
        return 0;
    // Each part falls back to 0 on its own. "9:xx:30" gives 90030, and 9:05:30 gives 90530, which
    // is below 10:00's 100000, so the IDs order times.
    return Time_Hour_Extract(sTime) * 10000 + Time_Minutes_Extract(sTime) * 100 + Time_Seconds_Extract(sTime);
}

int Time_Compare(const QString& sTime1, const QString& sTime2)
{
    // Texts that are no time still compare, by whatever parts they yield. An empty text counts as
    // 0, the same as midnight.
    const int a = Time_ID_Get(sTime1);
    const int b = Time_ID_Get(sTime2);
    return a > b ? 1 : (a < b ? -1 : 0);
}

QString Time_HMS_to_String(int Ho, int Mi, int Se, const QString& sSep)
{
    // A negative Se means "no seconds". It is treated as 0 only for the range check, and the
    // seconds are then left out below.
    const int s = Se < 0 ? 0 : Se;
    if (Ho < 0 || Ho > 23 || Mi < 0 || Mi > 59 || s > 59)
        return QString();
    const QString sep = separatorOrColon(sSep);
    QString result = twoDigits(Ho) + sep + twoDigits(Mi);
    if (Se >= 0)
        result += sep + twoDigits(Se);
    return result;
}

QString Time_Normalize(const QString& sTime, const QString& sSep)
{
    const WholeTime t = readWholeTime(sTime);
    // The seconds always appear, so "9.05" gives "09:05:00".
    return t.ok ? Time_HMS_to_String(t.h, t.m, t.s, sSep) : QString();
}

bool String_IsTime(const QString& sTime)
{
    return readWholeTime(sTime).ok;
}

bool Time_String_to_HMS(const QString& sTime, int& Ho, int& Mi, int& Se)
{
    const WholeTime t = readWholeTime(sTime);
    if (!t.ok)
        return false;
    Ho = t.h;
    Mi = t.m;
    Se = t.s;
    return true;
}

int Time2_Minus_Time1(const QString& sTime1, const QString& sTime2)
{
    if (Trim(sTime1).isEmpty() || Trim(sTime2).isEmpty())
        return 0;
    if (Time_ID_Get(sTime1) >= Time_ID_Get(sTime2))
        return 0;
    // Seconds count for the later-than test above but not for the difference. 9:00:50 to 9:01:10
    // gives 541 − 540 = 1.
    return (Time_Hour_Extract(sTime2) * 60 + Time_Minutes_Extract(sTime2))
           - (Time_Hour_Extract(sTime1) * 60 + Time_Minutes_Extract(sTime1));
}

QString Time_Plus_Minutes(const QString& sTime, int DT, bool YesFull)
{
    // An empty text yields midnight rather than an empty result.
    if (Trim(sTime).isEmpty())
        return YesFull ? QStringLiteral("00:00:00") : QStringLiteral("00:00");
    qint64 h = Time_Hour_Extract(sTime);
    // qint64 keeps minute + DT from overflowing int for a very large DT.
    qint64 m = qint64(Time_Minutes_Extract(sTime)) + DT;
    const int s = YesFull ? Time_Seconds_Extract(sTime) : 0;
    // Only a carry upwards is done. 9:50 + 25 gives m = 75, then d = 1, so the result is 10:15. A
    // negative m is not borrowed from the hour, so 9:05 + −10 reaches the check below with m = −5.
    if (m >= 60) {
        const qint64 d = m / 60;
        m -= 60 * d;
        h += d;
    }
    // 23:50 + 15 becomes hour 24, minute 5, which is out of range and gives an empty text.
    if (h > 23 || m < 0)
        return QString();
    // Without YesFull the −1 makes the result "HH:MM". The separator here is always ":".
    return Time_HMS_to_String(int(h), int(m), YesFull ? s : -1, QStringLiteral(":"));
}

void registerTimeFunctions(FunctionTable& table)
{
    // The parameter name is written with the Cyrillic "е" in fifth place, as the library always had it.
    const QString t = QStringLiteral("sTim") + QChar(0x0435);
    const QString fn = QStringLiteral("function");
    const QString integer = QStringLiteral("integer");
    const QString string = QStringLiteral("string");

    // Each row gives the kind, the result type, the parameter list in script syntax, and the two
    // names joined by ";". The lambda reads the arguments by position from CallContext.
    table.addAliases(fn, integer, t + QStringLiteral(":string"), QStringLiteral("Время_ID_Получить;Time_ID_Get"),
                     [](CallContext& c) { c.setResult(Time_ID_Get(c.text(0))); });
    table.addAliases(fn, integer, t + QStringLiteral("1:string;") + t + QStringLiteral("2:string"),
                     QStringLiteral("Время_Сравнить;Time_Compare"),
                     [](CallContext& c) { c.setResult(Time_Compare(c.text(0), c.text(1))); });
    table.addAliases(fn, string, QStringLiteral("Ho:integer;Mi:integer;Se:integer;sSep:string = ':'"),
                     QStringLiteral("Время_HMS_в_Строку;Time_HMS_to_String"), [](CallContext& c) {
                         c.setResult(Time_HMS_to_String(c.integer(0), c.integer(1), c.integer(2), c.text(3)));
                     });
    table.addAliases(fn, string, t + QStringLiteral(":string;sSep:string = ':'"),
                     QStringLiteral("Время_Нормализовать;Time_Normalize"),
                     [](CallContext& c) { c.setResult(Time_Normalize(c.text(0), c.text(1))); });
    table.addAliases(fn, QStringLiteral("boolean"), t + QStringLiteral(":string"),
                     QStringLiteral("Строка_ЭтоВремя;String_IsTime"),
                     [](CallContext& c) { c.setResult(String_IsTime(c.text(0))); });
    table.addAliases(fn, QStringLiteral("boolean"), t + QStringLiteral(":string;Var Ho,Mi,Se : integer"),
                     QStringLiteral("Время_Строку_в_HMS;Time_String_to_HMS"), [](CallContext& c) {
                         int h = 0, m = 0, s = 0;
                         const bool ok = Time_String_to_HMS(c.text(0), h, m, s);
                         // The by-reference arguments 1 to 3 are written back only on success. A
                         // failed parse leaves the script's variables as they were.
                         if (ok) {
                             c.setArg(1, h);
                             c.setArg(2, m);
                             c.setArg(3, s);
                         }
                         c.setResult(ok);
                     });
    table.addAliases(fn, integer, t + QStringLiteral("1:string;") + t + QStringLiteral("2:string"),
                     QStringLiteral("Время2_Минус_Время1;Time2_Minus_Time1"),
                     [](CallContext& c) { c.setResult(Time2_Minus_Time1(c.text(0), c.text(1))); });
    table.addAliases(fn, string, t + QStringLiteral(":string;DT:integer;YesFull:boolean=false"),
                     QStringLiteral("Время_Плюс_Минуты;Time_Plus_Minutes"),
                     [](CallContext& c) { c.setResult(Time_Plus_Minutes(c.text(0), c.integer(1), c.boolean(2))); });
    table.addAliases(fn, integer, t + QStringLiteral(":string;DefValue:integer=0"),
                     QStringLiteral("Время_Часы_Выделить;Time_Hour_Extract"),
                     [](CallContext& c) { c.setResult(Time_Hour_Extract(c.text(0), c.integer(1))); });
    table.addAliases(fn, integer, t + QStringLiteral(":string;DefValue:integer=0"),
                     QStringLiteral("Время_Минуты_Выделить;Time_Minutes_Extract"),
                     [](CallContext& c) { c.setResult(Time_Minutes_Extract(c.text(0), c.integer(1))); });
    table.addAliases(fn, integer, t + QStringLiteral(":string;DefValue:integer=0"),
                     QStringLiteral("Время_Секунды_Выделить;Time_Seconds_Extract"),
                     [](CallContext& c) { c.setResult(Time_Seconds_Extract(c.text(0), c.integer(1))); });
}

} // namespace ormivex
