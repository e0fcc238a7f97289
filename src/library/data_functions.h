// The database, table row and grid function families: registration into the host's function table.
#pragma once

namespace ormivex {

class FunctionTable;

// Adds the fbDB_, fbTable_ and Grid_ rows and makes CreateOleObject('Excel.Application') give the
// spreadsheet object model.
void registerDataFunctions(FunctionTable& table);

} // namespace ormivex
