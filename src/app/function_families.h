// Start-up wiring of the host function families: every family adds its rows to the host's table here.
#pragma once

namespace ormivex {

class FunctionTable;

// Adds the rows of every function family to the table. Called once per process before the first run.
void registerAllFunctions(FunctionTable& table);

} // namespace ormivex
