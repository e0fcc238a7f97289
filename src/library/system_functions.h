// The system and variant functions that need no window of their own: Application_ProcessMessages,
// Application_Memory_Usage, Screen_Cursor, FreeAndNil, UnAssigned, VariantOk, VarArray_Val_Get and
// InputQuery (the last two through the UI services).
#pragma once

#include <QString>

namespace ormivex {

class FunctionTable;

void registerSystemFunctions(FunctionTable& table);

// The private memory of the process in KiB (Private_Clean + Private_Dirty + Swap), or -1.
double processMemoryKiB();
// The cursor value of a cursor name ("crHourGlass", any letter case); the default cursor for other names.
int cursorFromName(const QString& name);

} // namespace ormivex
