// The grid text format: a common section with the grid's geometry and font, then one section per column
// with its cells, one per line. Written to files (UTF-8, the byte-order mark replaced by three blanks,
// replaced atomically) and to the clipboard (the same lines without the FileName line).
#pragma once

#include <QString>
#include <QStringList>

#include <functional>

namespace ormivex {

class ScriptGrid;

// Called after each column's section so that pending window messages can be handled; may be empty.
using GridPump = std::function<void()>;

// The grid as lines (without the FileName line); the list is emptied first. Returns the line count.
int StrGrid_ToStrings(const ScriptGrid& grid, QStringList& lines, const GridPump& pump = {});
// Reads the grid from lines (the clipboard form). False, grid unchanged, for a wrong signature or counts
// below 1; a fixed count not below its count raises GridError.
bool StrGrid_FromStrings(ScriptGrid& grid, const QStringList& lines, const GridPump& pump = {});
// Writes the file. False for an empty name or an existing file without rewrite; a file that cannot be
// written raises GridError.
bool StrGrid_SaveToFile(const ScriptGrid& grid, const QString& fileName, bool rewrite, const GridPump& pump = {});
bool StrGrid_LoadFromFile(ScriptGrid& grid, const QString& fileName, const GridPump& pump = {});
// Keeps the lines of the section "[name]" up to the next column section header. False when the section
// is missing or has no lines.
bool StrGrid_Section_Extract(const QString& name, QStringList& lines);

} // namespace ormivex
