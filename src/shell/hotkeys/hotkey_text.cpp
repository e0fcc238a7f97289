// The key text grammar and the fields of a hot key line (see hotkey_text.h).
#include "shell/hotkeys/hotkey_text.h"

#include "platform/text_helpers.h"

#include <QHash>
#include <QStringList>

namespace ormivex {

namespace {

// Names of keys that have no character of their own, for the stop key.
const QHash<QString, int>& namedKeys()
{
    // The table is built once, on the first call, by the lambda; later calls return the same map.
    static const QHash<QString, int> keys = [] {
        QHash<QString, int> k{
            {QStringLiteral("PAUSE"), 0x13},  {QStringLiteral("BREAK"), 0x13},     {QStringLiteral("ESC"), 0x1B},
            {QStringLiteral("ESCAPE"), 0x1B}, {QStringLiteral("SPACE"), 0x20},     {QStringLiteral("PGUP"), 0x21},
            {QStringLiteral("PAGEUP"), 0x21}, {QStringLiteral("PGDN"), 0x22},      {QStringLiteral("PAGEDOWN"), 0x22},
            {QStringLiteral("END"), 0x23},    {QStringLiteral("HOME"), 0x24},      {QStringLiteral("LEFT"), 0x25},
            {QStringLiteral("UP"), 0x26},     {QStringLiteral("RIGHT"), 0x27},     {QStringLiteral("DOWN"), 0x28},
            {QStringLiteral("INSERT"), 0x2D}, {QStringLiteral("INS"), 0x2D},       {QStringLiteral("DELETE"), 0x2E},
            {QStringLiteral("DEL"), 0x2E},    {QStringLiteral("TAB"), 0x09},       {QStringLiteral("ENTER"), 0x0D},
            {QStringLiteral("RETURN"), 0x0D}, {QStringLiteral("BACKSPACE"), 0x08},
        };
        // F1..F24 are filled in by rule rather than listed: F1 is 112 and F24 is 135. F13 and
        // above exist only in this table, so only the named grammar knows them.
        for (int i = 1; i <= 24; ++i)
            k.insert(QStringLiteral("F") + QString::number(i), 111 + i);
        return k;
    }();
    return keys;
}

// Both grammars share this path. The flag only decides whether the named-key table is tried before
// the F1..F12 rule and the first-character fallback.
HotKeyCombo parse(const QString& keyText, bool named)
{
    HotKeyCombo combo;
    QString keyName;
    // Only the first four parts count: in A+B+C+D+Ctrl the Ctrl is never seen.
    const QStringList parts = keyText.toUpper().split(u'+', Qt::SkipEmptyParts);
    for (qsizetype i = 0; i < parts.size() && i < 4; ++i) {
        const QString part = Trim(parts[i]);
        // A part made only of blanks, such as the middle one in "Ctrl+ +A", is empty after
        // trimming and is skipped without counting as a key.
        if (part.isEmpty())
            continue;
        if (part == u"SHIFT")
            combo.modifiers |= kModShift;
        else if (part == u"ALT")
            combo.modifiers |= kModAlt;
        else if (part == u"CTRL")
            combo.modifiers |= kModCtrl;
        else
            keyName = part; // the last key name wins
    }
    // A text of modifiers only, or an empty text, leaves keyCode at 0, so hasKey() is false.
    if (keyName.isEmpty())
        return combo;
    // A name missing from the table, such as "Q", falls through to the rules below. So the named
    // grammar still accepts single characters and F1..F12.
    if (named) {
        const auto it = namedKeys().constFind(keyName);
        if (it != namedKeys().constEnd()) {
            combo.keyCode = it.value();
            return combo;
        }
    }
    // Only F1..F12 are matched here: "F5" gives 111 + 5 = 116. Without the named table, "F13"
    // reaches the fallback and gives 'F', which is 70.
    for (int f = 1; f <= 12; ++f)
        if (keyName == QStringLiteral("F") + QString::number(f)) {
            combo.keyCode = 111 + f;
            return combo;
        }
    // Any other name yields the Unicode value of its first character: "SPACE" gives 'S' (83) and
    // "Q" gives 81.
    combo.keyCode = keyName.at(0).toUpper().unicode();
    return combo;
}

} // namespace

HotKeyCombo HotKey_Parse(const QString& keyText)
{
    return parse(keyText, false);
}

HotKeyCombo HotKey_ParseNamed(const QString& keyText)
{
    return parse(keyText, true);
}

QString HotKey_Field1(const QString& line)
{
    // A line without a TAB is taken whole as the key text.
    const qsizetype tab = line.indexOf(u'\t');
    return Trim(tab < 0 ? line : line.left(tab));
}

QString HotKey_Field2(const QString& line)
{
    qsizetype from = line.indexOf(u'\t');
    if (from < 0)
        return QString();
    // Skipping every TAB in the run makes "A\t\t/x" give "/x". The search for the field's end
    // starts after the run.
    while (from < line.size() && line.at(from) == u'\t')
        ++from;
    const qsizetype to = line.indexOf(u'\t', from);
    // When there is no later TAB, to is -1, and mid with length -1 takes the rest of the line.
    return Trim(line.mid(from, to < 0 ? -1 : to - from));
}

QString HotKey_MakeLine(const QString& keyText, const QString& scriptPath)
{
    // The blanks around the TAB are padding for the list's display. Field1 and Field2 trim them
    // away again when the line is read back.
    return keyText + QStringLiteral("  \t  ") + scriptPath;
}

long long HotKey_IdOf(const QString& text)
{
    bool ok = false;
    // For example, " 42 " gives 42, while "abc" or an empty text fails to convert and gives 0.
    const long long id = Trim(text).toLongLong(&ok);
    return ok ? id : 0;
}

} // namespace ormivex
