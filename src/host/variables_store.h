// The global and group variables files ("qxFS_LVG.txt", "qxFS_LVGrp.txt"): lines of
//     name=KIND<TAB>|Type<TAB>|value
// read before every compile and written back after a completed run. The text rules live here; declaring
// the entries into a program and reading the values back is the host's (host.cpp).
//
// Two processes (the desktop program and the runner) may save the same file. Saving locks the file,
// re-reads it and writes each declared VAR entry back, except where the file's value changed since this run
// loaded it while the run left the variable unchanged: then the newer value in the file stays. The file
// is replaced atomically. Where both runs changed a variable, this run's value wins and the save says so.
#pragma once

#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

namespace ormivex {

enum class VarType { Unknown, String, Boolean, Integer, Extended, Real };

// One entry as read from a line: kind and type trimmed, value text as the third field stands.
struct VarEntry {
    QString name;
    QString kind;
    QString type;
    QString value;

    bool isVar() const { return kind.compare(QLatin1String("VAR"), Qt::CaseInsensitive) == 0; }
    bool isConst() const { return kind.compare(QLatin1String("CONST"), Qt::CaseInsensitive) == 0; }
};

// Reads the entry of line i: nothing for lines without a (trimmed) name, disabled names ("*..."), an
// empty value or an empty type.
std::optional<VarEntry> readVarEntry(const QStringList& lines, int i);

// A variable name as a key that ignores letter case.
QString varNameKey(QStringView name);

// "String", "Boolean", "Integer", "Extended", "Real" in any letter case.
VarType varTypeOf(const QString& typeText);

// Conversions of value texts: booleans (Y, YE, YES, TRUE, Д, ДА, ИСТИНА or an integer above 0), decimal
// integers (0 when not a number), floats read with "." or "," (0 when not a number).
bool varTextToBool(const QString& text);
int varTextToInt(const QString& text);
double varTextToFloat(const QString& text);
// Float texts are written in the general format with the format settings' decimal separator.
QString varFloatToText(double value);

// Reads a text file as UTF-8 lines (a leading byte-order mark skipped; CR LF, LF or CR end a line).
// A missing file gives an empty list and false.
bool readVarsFile(const QString& path, QStringList& lines);

// What the host tells about a declared entry when saving: the value text to store and whether the run
// changed the variable. Returns false when the program holds no item of that name.
using VarValueLookup = std::function<bool(const VarEntry& entry, VarType type, QString& text, bool& changed)>;

// Receives the notices of a save (also printed to standard error): a variable whose value, written by
// another run since this one loaded it, is overwritten; a save that failed.
using VarsNotice = std::function<void(const QString& text)>;

// Saves the lines loaded from path (loaded) after re-reading the file under a lock, as described above;
// writes UTF-8 with a byte-order mark and CR LF after every line. Returns false (after a notice) when it
// could not write. Reading, declaring and saving cost time in proportion to the number of lines.
bool saveVarsFile(const QString& path, const QStringList& loaded, const VarValueLookup& lookup,
                  const VarsNotice& notice = {});

} // namespace ormivex
