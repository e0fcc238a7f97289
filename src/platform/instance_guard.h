// The single-instance guard: an exclusive lock (flock) on a lock file named after the executable's file
// name, in this user's private runtime folder (Dir_PrivateRuntime: $XDG_RUNTIME_DIR, else /tmp/ormivex-<uid>). The lock is held until the process ends, and the kernel releases
// it then, so a crash leaves no stale lock.
#pragma once

#include <QString>

namespace ormivex {

// name: trimmed; empty means the executable's path. Its file-name part names the lock. True when no
// other process holds it (this one holds it from now on). Otherwise false, after showing (when
// showMessages) "Одна копия приложения : "<file name>" - уже работает", or "Ошибка выделения памяти" when
// the lock file cannot be opened (a link, another user's file or an unsafe folder: the reason follows on
// a second line and goes to standard error).
bool Instance_Guard(bool showMessages, const QString& name = QString());

// The lock file used for a file name; empty (and the reason in error) when no safe folder is available.
QString Instance_LockPath(const QString& fileName, QString* error = nullptr);

} // namespace ormivex
