// Text files in the named encodings of string-list files, and the system's "ANSI" rule.
//
// Named encodings: WINDOWS-1251, DOS-866, KOI8R, UNICODE (UTF-16 little-endian), UTF-7 and UTF-8; names are
// trimmed and compared with ASCII letters upper-cased, and any other name means WINDOWS-1251. Saving writes
// the encoding's byte-order mark (UTF-8: EF BB BF, UNICODE: FF FE, none for the code pages and UTF-7), then
// every line followed by CR LF. Loading skips a byte-order mark of that same encoding and splits lines at
// CR LF, CR or LF.
//
// ANSI: text without a byte-order mark is read as UTF-8 when its bytes are valid UTF-8, otherwise as
// Windows-1251, so files brought from the old system still open; ANSI text is written as UTF-8 without a
// byte-order mark.
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace ormivex {

enum class TextEncoding { Windows1251, Utf8, Dos866, Koi8r, Unicode, Utf7 };

TextEncoding encodingFromName(const QString& name);
// The byte-order mark written before text in this encoding (empty when it has none).
QByteArray byteOrderMark(TextEncoding encoding);

// Conversions without any byte-order mark. Characters a code page lacks become "?"; bytes a code page
// leaves undefined become the character of the same code.
QByteArray encodeText(const QString& text, TextEncoding encoding);
QString decodeText(const QByteArray& bytes, TextEncoding encoding);

// Lines split at CR LF, CR or LF; a line end at the very end adds no empty line.
QStringList splitLines(const QString& text);
// Every line followed by CR LF (the last one too).
QString joinLines(const QStringList& lines);

// Loads a whole file in the encoding, skipping its own byte-order mark. False (and the reason in error)
// when the file cannot be read.
bool loadTextFile(const QString& path, TextEncoding encoding, QString& text, QString* error = nullptr);
bool loadTextFile(const QString& path, TextEncoding encoding, QStringList& lines, QString* error = nullptr);
// Replaces the file (atomically) with the byte-order mark and the text.
bool saveTextFile(const QString& path, const QString& text, TextEncoding encoding, QString* error = nullptr);
bool saveTextFile(const QString& path, const QStringList& lines, TextEncoding encoding, QString* error = nullptr);

bool isValidUtf8(const QByteArray& bytes);
// The ANSI rule for reading: a UTF-8 or UTF-16 byte-order mark decides; without one, UTF-8 when valid,
// else Windows-1251.
QString decodeAnsi(const QByteArray& bytes);
// ANSI writing: UTF-8 without byte-order mark.
QByteArray encodeAnsi(const QString& text);
bool loadAnsiTextFile(const QString& path, QString& text, QString* error = nullptr);
bool saveAnsiTextFile(const QString& path, const QString& text, QString* error = nullptr);

} // namespace ormivex
