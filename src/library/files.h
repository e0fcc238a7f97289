// The files and folders functions of scripts: testing, creating, listing, copying and deleting files and
// folders. Paths use "/" (a folder text ends with "/"), masks follow the old rules (`*` and `?` without
// regard to case, `*.*` matches every name), hidden means the name begins with ".", read-only means no
// write bit in the file's mode. Nothing here raises: failures show in the results.
//
// The listing functions fill a QStringList; the script-facing entry points put those lines into the
// script's string list. `pump` is called where the functions let pending window messages be handled.
#pragma once

#include <QString>
#include <QStringList>
#include <functional>

namespace ormivex {

using PumpMessages = std::function<void()>;

// Whether `name` matches the file mask (`*`, `?`, no regard to case; "*.*" and "*" match every name).
bool fileMaskMatches(QStringView mask, QStringView name);

// The folder part of a path: up to and including its last "/"; empty when there is none.
QString pathFolderPart(const QString& path);

// The sort of listed paths: by the text upper-cased (full Unicode mapping), code by code, with "/"
// weighing as the backslash did (92) so "A=1" stays before "A/X=2"; equal keys keep their order.
void sortPathTexts(QStringList& lines);

// Whether the file's mode carries no write permission bit (the read-only attribute here).
bool fileIsReadOnly(const QString& fn);

class FunctionTable;

// Whether the folder exists; false for an empty text.
bool Dir_Exist(const QString& sDir);
// Creates the folder with all missing parents (after the writability probe when yesControl); whether it
// exists afterwards.
bool Dir_Create(const QString& sDir, bool yesControl = true);
bool File_Exist(const QString& fn);
bool File_Delete(const QString& fn);
int Files_Delete(const QString& mask);
bool File_Copy(const QString& fnFrom, const QString& fnTo, bool yesRewrite = true);
int Files_Copy(const QString& fullNameMaskFrom, const QString& dirTo, bool yesRewrite = true);

// The files (not folders, hidden ones included) of `dir` that `mask` matches, in file-system order:
// bare names or full names. Empty when `dir` is empty or no folder.
QStringList filesListGet(const QString& dir, const QString& mask, bool fileNamesOnly, const PumpMessages& pump = {});

// The folders of `dir` whose name does not begin with ".": bare or full names (without a trailing "/"),
// sorted on request. Empty when `dir` is empty or no folder; `ok` tells whether it was a folder.
QStringList dirsListGet(const QString& dir, bool fullName, bool sort, const PumpMessages& pump = {},
                        bool* ok = nullptr);

// All folders below `dir` at every depth, sorted; relative to `dir` with `withoutStartDir`, with their
// depth after "=" with `levels` (1 for the start folder's own sub-folders). Without `fullName` the lines
// are relative to the start folder as well.
QStringList dirsTreeGet(const QString& dir, bool withoutStartDir, bool levels, bool fullName,
                        const PumpMessages& pump = {});

// Adds the rows of the files and folders functions (every name of each) to the host's table.
void registerFileFunctions(FunctionTable& table);

} // namespace ormivex
