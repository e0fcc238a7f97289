// The settings-file helpers over Windows INI files: "[Section]" lines and "key=value" lines, CR LF line
// ends, UTF-8 text. Reading accepts a byte-order mark, blanks around "=" and the other line ends, and
// reads a file from the old system (not valid UTF-8) as Windows-1251; section and key names compare
// without regard to case, and ";" starts a comment line. Every call opens the file, does one operation and
// closes it; nothing is kept open. Writing runs the writability probe first, keeps every other line of the
// file and replaces the file atomically. Every file, section and key argument is trimmed.
#pragma once

#include <QString>

namespace ormivex {

// The default when file, section or key is empty or the key is missing; an integer value (as
// Text_ToIntDef reads it) otherwise, non-zero being true; the default when it is no integer.
bool Ini_ReadBool(const QString& file, const QString& section, const QString& key, bool def);
int Ini_ReadInt(const QString& file, const QString& section, const QString& key, int def);
// The stored value (a present key with an empty value gives the empty text), trimmed when trimResult.
QString Ini_ReadText(const QString& file, const QString& section, const QString& key, const QString& def,
                     bool trimResult = true);

// Nothing when file, section or key is empty, or when the probe fails; the value is trimmed.
void Ini_WriteText(const QString& file, const QString& section, const QString& key, const QString& value);
// As Ini_WriteText, writing 1 or 0.
void Ini_WriteBool(const QString& file, const QString& section, const QString& key, bool value);
void Ini_WriteInt(const QString& file, const QString& section, const QString& key, int value);

} // namespace ormivex
