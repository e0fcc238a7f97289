// Folder, file-name and document helpers that the whole system calls. Paths use "/" as the separator; a
// folder text ends with "/", and the folder part of a path runs up to and including its last "/". Every
// path and name argument is trimmed before use.
#pragma once

#include <QString>

namespace ormivex {

// The set of 17 characters replaced in new script and folder names: : ; , \ / ? * . " + { } < > ` № '
const QString& FileName_NewNameChars();
// The name of the writability probe file.
const QString& Dir_ProbeName();

// False for an empty path, else whether the folder exists.
bool Dir_Exists(const QString& path);
// The trimmed path with "/" appended when it is not empty and does not end in one.
QString Dir_WithSlash(const QString& path);
// The deepest existing folder on the path, with a trailing "/"; empty when not even the first component
// exists ("/" for an absolute path).
QString Dir_DeepestExisting(const QString& path);
// The writability probe: creates and deletes a probe file ("~!789!~.~~~", or the first free "-N" variant,
// so an existing file is never touched) in the deepest existing folder of the path's folder part. Never
// leaves a file behind and never raises.
bool Dir_IsWritable(const QString& path);
// Creates the folder with all missing parents (after the probe when probeFirst); whether it exists after.
bool Dir_Force(const QString& path, bool probeFirst = true);

// A folder only this user may use: name inside $XDG_RUNTIME_DIR when that is set and this user's own
// (owner, mode 0700, not a link), else "/tmp/ormivex-<uid>/" + name. Each folder on the way is made with
// mode 0700 when missing, and accepted only when it is a real folder (not a link) owned by this user that
// no one else may write; otherwise empty, with the reason in error. A trailing "/" is included.
QString Dir_PrivateRuntime(const QString& name, QString* error = nullptr);
// Whether path is a folder (not a link) owned by this user that no other user may write; the reason in
// error otherwise.
bool Dir_IsPrivate(const QString& path, QString* error = nullptr);

// The text up to and including the last "/" (empty when there is none).
QString File_FolderPart(const QString& path);
// Whether anything (file, folder, link) has this name.
bool File_NameTaken(const QString& path);
// The name itself when free, else folder + base + "-N" + extension for the first free N (1..999999);
// the input when every candidate exists, or when it is empty or names no file.
QString FileName_Unique(const QString& fullName);
// The trimmed text with every character of chars replaced by replacement; an empty set means ":\/?*".
QString FileName_Sanitize(const QString& text, const QString& chars, QChar replacement);

// Opens a document with the desktop's default application through the UI services. An empty path beeps
// and shows "НЕ указано имя файла документа"; a failure shows "Ошибка при открытии документа : " and the
// path; both only when showErrors. Whether the document was opened.
bool Document_Open(const QString& path, bool showErrors = true);

} // namespace ormivex
